// The library unloaded while a syslog output's sender runs, with
// QX_LOG_Deinit first and without: the sender writes what is queued and
// stops before the code goes, and the library is gone after.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/LoadedLibrary.h"

namespace {

using InitWithVersionCheck = int (*)(std::uint32_t, std::uint32_t, std::uint32_t, const char*, std::size_t);
using Deinit = int (*)();
using GetOrCreate = int (*)(const char*, std::size_t, void**);
using SetSyslogOutput = int (*)(void*, const char*, std::size_t, const char*, std::size_t, bool);
using Log = int (*)(void*, std::int32_t, const char*, std::size_t);
using Free = int (*)(void*);

// The cast checks nothing: the function types above must match the library's C exports in
// arguments and result. A null symbol stays null and is caught by the caller's check.
template <typename Function>
Function exported(void* library, const char* name) {
  return reinterpret_cast<Function>(qxtest::symbol(library, name));
}

TEST(RemoteUnload, TheSenderDrainsAndStopsBeforeTheCodeGoes) {
  // The receiver lives outside the library and outside the rounds, so datagrams sent during an
  // unload wait in its buffer until they are counted.
  const int receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The address was bound with port 0, which lets the system choose a free one; getsockname reads
  // it back for the target.
  socklen_t length = sizeof address;
  ::getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string target = "udp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  for (int round = 0; round < 4; ++round) {
    // Rounds 0 and 2 deinitialise first, 1 and 3 do not. Alternating also loads the library again
    // after each way of leaving.
    const bool deinit = round % 2 == 0;
    SCOPED_TRACE("round " + std::to_string(round) + (deinit ? " with" : " without") + " QX_LOG_Deinit");
    void* library = qxtest::load();
    ASSERT_NE(library, nullptr) << QX_TEST_LIBRARY;
    const auto init = exported<InitWithVersionCheck>(library, "QX_LOG_InitWithVersionCheck");
    const auto getOrCreate = exported<GetOrCreate>(library, "QX_LOG_Logger_GetOrCreate");
    const auto setSyslog = exported<SetSyslogOutput>(library, "QX_LOG_Logger_SetSyslogOutput");
    const auto log = exported<Log>(library, "QX_LOG_Logger_Log");
    const auto release = exported<Free>(library, "QX_LOG_Logger_Free");
    const auto deinitialize = exported<Deinit>(library, "QX_LOG_Deinit");
    // Must come before the first call, which would otherwise go through a null pointer.
    ASSERT_TRUE(init && getOrCreate && setSyslog && log && release && deinitialize);
    const std::string options = "log-auto-config-file off";
    ASSERT_EQ(init(2, 0, 0, options.data(), options.size()), 0);
    void* logger = nullptr;
    ASSERT_EQ(getOrCreate("unload", 6, &logger), 0);
    ASSERT_EQ(setSyslog(logger, target.data(), target.size(), nullptr, 0, false), 0);
    const std::string message = "queued at unload " + std::to_string(round);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(log(logger, 3, message.data(), message.size()), 0);
    ASSERT_EQ(release(logger), 0);
    if (deinit) {
      ASSERT_EQ(deinitialize(), 0);
    }
    // From here on the function pointers of this round are dangling; the next round looks them up
    // anew.
    ASSERT_TRUE(qxtest::unload(library));
    EXPECT_FALSE(qxtest::stillLoaded()) << "the library stayed loaded after its last unload";
    int arrived = 0;
    for (;;) {
      pollfd entry{receiver, POLLIN, 0};
      // Half a second without a datagram ends the count, so the loop needs no knowledge of how
      // many will come.
      if (::poll(&entry, 1, 500) <= 0) break;
      char buffer[9000];
      const ssize_t size = ::recv(receiver, buffer, sizeof buffer, 0);
      // The round number is part of the text, so a late datagram from an earlier round is not
      // counted here.
      if (size > 0 && std::string(buffer, static_cast<std::size_t>(size)).find(message) != std::string::npos) ++arrived;
    }
    EXPECT_EQ(arrived, 50) << "what was queued at the unload";
  }
  ::close(receiver);
}

}  // namespace
