// The library unloaded while its files are open and its flusher runs: with
// QX_LOG_Deinit first and (Linux) without. The unload must stop the flusher
// before the code goes, and the buffered line must be in the file after.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "support/LoadedLibrary.h"
#include "support/TempDir.h"

namespace {

using InitWithVersionCheck = int (*)(std::uint32_t, std::uint32_t, std::uint32_t, const char*, std::size_t);
using Deinit = int (*)();
using GetOrCreate = int (*)(const char*, std::size_t, void**);
using SetOutputFilename = int (*)(void*, const char*, std::size_t, bool);
using Log = int (*)(void*, std::int32_t, const char*, std::size_t);
using Free = int (*)(void*);

using qxtest::load;
using qxtest::stillLoaded;
using qxtest::symbol;
using qxtest::unload;
#ifdef _WIN32
constexpr bool unloadsWithoutDeinit = false;  // the running flusher keeps the DLL
#else
constexpr bool unloadsWithoutDeinit = true;
#endif

// The cast is unchecked: Function must match the export's real signature, and the pointer it
// yields is valid only while the library stays loaded.
template <typename Function>
Function exported(void* library, const char* name) {
  return reinterpret_cast<Function>(symbol(library, name));
}

// Binary mode keeps the line ends as written. A file that cannot be opened reads as an empty
// string, so the caller's search fails instead of throwing.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FilesUnload, FlusherStopsAndBuffersReachTheFile) {
  qxtest::TempDir dir;
  for (int round = 0; round < 6; ++round) {
    // Where unloading without deinit is possible, rounds 0, 2 and 4 call it and rounds 1, 3 and 5
    // do not; elsewhere all six do.
    const bool deinit = !unloadsWithoutDeinit || round % 2 == 0;
    SCOPED_TRACE("round " + std::to_string(round) + (deinit ? " with" : " without") + " QX_LOG_Deinit");
    void* library = load();
    ASSERT_NE(library, nullptr) << QX_TEST_LIBRARY;
    const auto init = exported<InitWithVersionCheck>(library, "QX_LOG_InitWithVersionCheck");
    const auto getOrCreate = exported<GetOrCreate>(library, "QX_LOG_Logger_GetOrCreate");
    const auto setOutput = exported<SetOutputFilename>(library, "QX_LOG_Logger_SetOutputFilename");
    const auto log = exported<Log>(library, "QX_LOG_Logger_Log");
    const auto release = exported<Free>(library, "QX_LOG_Logger_Free");
    const auto deinitialize = exported<Deinit>(library, "QX_LOG_Deinit");
    // A null among the looked-up pointers ends the test here, before any of them is called.
    ASSERT_TRUE(init && getOrCreate && setOutput && log && release && deinitialize);
    const std::string options = "log-auto-config-file off";
    ASSERT_EQ(init(2, 0, 0, options.data(), options.size()), 0);
    void* logger = nullptr;
    // 6 is the length of "unload"; the name's length is passed beside the pointer.
    ASSERT_EQ(getOrCreate("unload", 6, &logger), 0);
    // A file of its own for each round, so a line left by an earlier round cannot satisfy the
    // check at the end.
    const std::string path = dir.file("round" + std::to_string(round) + ".log");
    ASSERT_EQ(setOutput(logger, path.data(), path.size(), false), 0);
    const std::string message = "buffered line";
    ASSERT_EQ(log(logger, 3, message.data(), message.size()), 0);  // info: waits for the flusher
    // Must come before the unload, since the function's code goes with the library.
    ASSERT_EQ(release(logger), 0);
    if (deinit) {
      ASSERT_EQ(deinitialize(), 0);
    }
    ASSERT_TRUE(unload(library));
    // An expectation, not an assertion, so the file is still checked when this fails.
    EXPECT_FALSE(stillLoaded()) << "the library stayed loaded after its last unload";
    EXPECT_NE(contents(path).find(message), std::string::npos);
  }
}

}  // namespace
