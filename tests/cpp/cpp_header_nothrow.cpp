// A client built without exceptions and without fmt: the Status forms.
#include <QuorvixLog.hpp>

#include <cstdio>
#include <memory>

// Walks through the Status forms once, using a hand-written check in place of a test framework:
// init, a logger with a message callback, a refused name, a refused deinit and a final one that
// succeeds. A failed check prints and counts but does not stop the run, so later steps still
// execute and the exit code reports the total.
static_assert(!QX_LOG_HAS_FMT && !QX_LOG_HAS_EXCEPTIONS, "built without fmt and exceptions");

namespace {

int failures = 0;

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  qxlog::Status status;
  qxlog::init("log-level /plain debug", status);
  check(status.ok(), "init");
  {
    qxlog::Logger logger = qxlog::Logger::getOrCreate("plain", status);
    check(status.ok() && logger, "getOrCreate");
    check(logger.level(status) == qxlog::Level::Debug, "configured level");

    auto token = std::make_shared<int>(0);
    int delivered = 0;
    // The lambda's copy of token is the second owner, so a count of 2 means that the library holds
    // exactly one copy of the callable.
    logger.setMessageCallback(
        [token, &delivered](const qxlog::Record& r) { delivered += r.message == "text {}" ? 1 : 0; },
        qxlog::Recursive::No, status);
    check(status.ok() && token.use_count() == 2, "callback registered");
    logger.info("text {}");  // no formatting without fmt
    logger.trace("below the threshold");
    check(delivered == 1, "plain text delivered once");
    QX_LOG_INFO(logger, qxlog::Fields{{"k", 1}}, "text {}");
    QX_LOG_TRACE(logger, "below the threshold");
    check(delivered == 2, "the macros without fmt log the text as it is");

    qxlog::Logger bad = qxlog::Logger::create("a//b", status);
    check(!bad && status.code() == QX_LOG_RESULT_INVALID_NAME, "invalid name code");
    check(status.message() == "The logger name \"a//b\" contains consecutive hierarchy separators",
          "invalid name message");

    qxlog::deinit(status);
    check(status.code() == QX_LOG_RESULT_LOGGERS_STILL_ACTIVE, "refused while a logger is held");
    // The last handle has to go before the final deinit, which would otherwise be refused like the
    // one above.
    logger.reset();
    check(token.use_count() == 1, "callable destroyed with its logger");
  }
  qxlog::deinit(status);
  check(status.ok(), "deinit");
  if (failures == 0) std::puts("ok");
  return failures == 0 ? 0 : 1;
}
