// The README's first C++ program: no Free calls, no string lengths.
#include <QuorvixLog.hpp>

#include <cstdio>
#include <string>

int main() {
  try {
    // Declared before net and so destroyed after it: the library refuses its last shut-down while
    // logger handles are still held.
    qxlog::Session session("log-console split\nlog-level /app debug");

    qxlog::Logger net = qxlog::Logger::getOrCreate("app/net");
    net.setOutputFile("logs/app.log");
    net.info("connected");
    net.setMessageCallback([](const qxlog::Record& record) {
      if (record.level >= qxlog::Level::Error) std::fprintf(stderr, "alarm: %.*s\n",
                                                           static_cast<int>(record.message.size()),
                                                           record.message.data());
    });
    // Meets the callback's threshold, so the alarm line is printed as well; "connected" was logged
    // before the callback was set and does not reach it.
    net.error(std::string("lost the link to ") + "10.0.0.7");
  } catch (const qxlog::Error& e) {
    std::fprintf(stderr, "QuorvixLog error %d: %s\n", e.code(), e.what());
    return 1;
  }
  return 0;
}
