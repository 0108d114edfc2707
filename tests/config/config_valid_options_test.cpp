// The list of option names that clients read to tell library options apart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QuorvixLog.h"

namespace {

// Calls QX_LOG_GetValidOptions and checks the two parallel arrays it hands out, names and their
// lengths. listOptions wraps the call for the tests, which compare the contents with a fixed list
// and the array addresses between threads and between calls. Clients may rely on the order as well
// as on the names, so a new option belongs at the end of both expected lists, and the count of 13
// changes with it.
struct Listing {
  size_t count = 0;
  const char* const* names = nullptr;
  const size_t* lengths = nullptr;
};

// Uses EXPECT because ASSERT returns without a value and so does not compile in a function that
// returns one.
Listing listOptions() {
  Listing listing;
  EXPECT_EQ(QX_LOG_GetValidOptions(&listing.count, &listing.names, &listing.lengths), QX_LOG_RESULT_OK);
  return listing;
}

// Extensions come after the names of interface 2.8.1, which keep their positions.
TEST(ValidOptions, ListsTheNamesInTableOrderWithTheirLengths) {
  const Listing listing = listOptions();
  const std::vector<std::string> expected{"log-auto-config-file",
                                          "log-config-file",
                                          "log-console",
                                          "log-enforce-init",
                                          "log-file",
                                          "log-level",
                                          "log-name",
                                          "log-important-file",
                                          "log-console-color",
                                          "log-format",
                                          "log-crash-handler",
                                          "log-journald",
                                          "log-syslog"};
  // Stops the test on a mismatch, since the loop below indexes expected by listing.count.
  ASSERT_EQ(listing.count, expected.size());
  for (size_t i = 0; i < listing.count; ++i) {
    EXPECT_EQ(std::string(listing.names[i], listing.lengths[i]), expected[i]);
    EXPECT_EQ(std::strlen(listing.names[i]), listing.lengths[i]) << "NUL after the name";
  }
  const std::vector<size_t> lengths(listing.lengths, listing.lengths + listing.count);
  EXPECT_EQ(lengths, (std::vector<size_t>{20, 15, 11, 16, 8, 9, 8, 18, 17, 10, 17, 12, 10}));
}

// Every test runs in a process of its own, so these calls are the first.
TEST(ValidOptions, ConcurrentFirstCallsSeeTheSameArrays) {
  std::vector<Listing> listings(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and the vector keeps its size, so the references stay
  // valid until the join.
  for (Listing& listing : listings) threads.emplace_back([&listing] { listing = listOptions(); });
  for (std::thread& thread : threads) thread.join();
  const Listing later = listOptions();
  for (const Listing& listing : listings) {
    EXPECT_EQ(listing.count, 13u);
    // Compares addresses, not text: every thread must have been given the same array.
    EXPECT_EQ(listing.names, later.names);
    EXPECT_EQ(listing.lengths, later.lengths);
    EXPECT_EQ(std::string(listing.names[0], listing.lengths[0]), "log-auto-config-file");
  }
}

TEST(ValidOptions, SkipsNullOutPointers) {
  size_t count = 0;
  EXPECT_EQ(QX_LOG_GetValidOptions(&count, nullptr, nullptr), QX_LOG_RESULT_OK);
  EXPECT_EQ(count, 13u);
  // Passing null for the other two must not keep the remaining pointer from being filled.
  const size_t* lengths = nullptr;
  EXPECT_EQ(QX_LOG_GetValidOptions(nullptr, nullptr, &lengths), QX_LOG_RESULT_OK);
  EXPECT_EQ(lengths, listOptions().lengths);
}

}  // namespace
