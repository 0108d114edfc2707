// Loading the library at run time, calling an export, and unloading it: the
// library must really leave the process (no exported unique symbol may pin it).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>

#include "support/TempDir.h"
#endif

#include "support/LoadedLibrary.h"

namespace {

using LevelToString = int (*)(std::int32_t, const char**, std::size_t*);
using TreeCallback = void (*)(void*, const char*, std::size_t);
using Subscribe = int (*)(void*, TreeCallback, TreeCallback, void*, bool, std::uint32_t*);
using GetOrCreate = int (*)(const char*, std::size_t, void**);

using qxtest::load;
using qxtest::stillLoaded;
using qxtest::symbol;
using qxtest::unload;

TEST(LibraryUnload, LoadsCallsAndLeavesTheProcessAgain) {
  for (int round = 0; round < 2; ++round) {
    void* library = load();
    ASSERT_NE(library, nullptr) << QX_TEST_LIBRARY;
    auto toString = reinterpret_cast<LevelToString>(symbol(library, "QX_LOG_LogLevel_ToString"));
    ASSERT_NE(toString, nullptr);
    const char* name = nullptr;
    std::size_t length = 0;
    ASSERT_EQ(toString(5, &name, &length), 0);
    EXPECT_EQ(std::string(name, length), "error");
    ASSERT_TRUE(stillLoaded());
    ASSERT_TRUE(unload(library));
    EXPECT_FALSE(stillLoaded()) << "the library stayed loaded after its last unload";
  }
}

void countCreation(void* userData, const char*, std::size_t) { ++*static_cast<int*>(userData); }

// A library unloaded with a subscription and a logger handle still registered
// tears them down without calling back into the client, leaves nothing
// allocated behind (the sanitizer build checks for leaks at exit), and comes
// back fresh when loaded again: the first subscription gets id 1 once more.
TEST(LibraryUnload, UnloadsWithSubscriptionsAndLoggersStillRegistered) {
  for (int round = 0; round < 2; ++round) {
    void* library = load();
    ASSERT_NE(library, nullptr) << QX_TEST_LIBRARY;
    auto subscribe = reinterpret_cast<Subscribe>(symbol(library, "QX_LOG_SubscribeToLoggerTreeChanges"));
    auto getOrCreate = reinterpret_cast<GetOrCreate>(symbol(library, "QX_LOG_Logger_GetOrCreate"));
    ASSERT_NE(subscribe, nullptr);
    ASSERT_NE(getOrCreate, nullptr);
    int created = 0;
    std::uint32_t id = 0;
    ASSERT_EQ(subscribe(&created, countCreation, countCreation, nullptr, false, &id), 0);
    EXPECT_EQ(id, 1u);
    void* logger = nullptr;
    ASSERT_EQ(getOrCreate("a/b", 3, &logger), 0);
    EXPECT_EQ(created, 2);
    ASSERT_TRUE(unload(library));
    EXPECT_FALSE(stillLoaded()) << "the library stayed loaded after its last unload";
    EXPECT_EQ(created, 2) << "a tree change callback ran during the unload";
  }
}

#ifdef _WIN32
using InitWithVersionCheck = int (*)(std::uint32_t, std::uint32_t, std::uint32_t, const char*, std::size_t);
using Deinit = int (*)();
using SetOutputFilename = int (*)(void*, const char*, std::size_t, bool);
using Log = int (*)(void*, std::int32_t, const char*, std::size_t);
using Free = int (*)(void*);

// What a load and unload could leave behind in the process. Wine reports no
// handle count, so the value of a fresh handle stands beside it: handles take
// the lowest free slot, so it climbs with every handle left open.
struct ProcessResources {
  DWORD handleCount = 0;
  std::uintptr_t freshHandle = 0;
  DWORD freshTlsSlot = 0;
  std::size_t committedBytes = 0;
};

ProcessResources processResources() {
  ProcessResources resources;
  GetProcessHandleCount(GetCurrentProcess(), &resources.handleCount);
  const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  resources.freshHandle = reinterpret_cast<std::uintptr_t>(event) / 4;
  CloseHandle(event);
  resources.freshTlsSlot = TlsAlloc();
  TlsFree(resources.freshTlsSlot);
  PROCESS_MEMORY_COUNTERS memory{};
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  resources.committedBytes = memory.PagefileUsage;
  return resources;
}

// A plug-in host loads the library, logs to a file and unloads it, over and
// over: nothing may pile up. Each cycle used to leave four handles, a TLS
// slot (the process died when they ran out) and about 12 KiB. The last
// QX_LOG_Deinit stops the file flusher, which otherwise keeps the DLL loaded.
TEST(LibraryUnload, LoadAndUnloadCyclesLeaveNothingBehind) {
  constexpr int warmUp = 20;
  constexpr int cycles = 2000;
  qxtest::TempDir dir;
  const std::string file = dir.file("cycle.log");
  ProcessResources before;
  for (int cycle = 0; cycle < warmUp + cycles; ++cycle) {
    if (cycle == warmUp) before = processResources();
    void* library = load();
    ASSERT_NE(library, nullptr) << QX_TEST_LIBRARY;
    auto init = reinterpret_cast<InitWithVersionCheck>(symbol(library, "QX_LOG_InitWithVersionCheck"));
    auto deinit = reinterpret_cast<Deinit>(symbol(library, "QX_LOG_Deinit"));
    auto getOrCreate = reinterpret_cast<GetOrCreate>(symbol(library, "QX_LOG_Logger_GetOrCreate"));
    auto setOutput = reinterpret_cast<SetOutputFilename>(symbol(library, "QX_LOG_Logger_SetOutputFilename"));
    auto log = reinterpret_cast<Log>(symbol(library, "QX_LOG_Logger_Log"));
    auto release = reinterpret_cast<Free>(symbol(library, "QX_LOG_Logger_Free"));
    ASSERT_EQ(init(2, 8, 1, nullptr, 0), 0);
    void* logger = nullptr;
    ASSERT_EQ(getOrCreate("plug-in", 7, &logger), 0);
    ASSERT_EQ(setOutput(logger, file.data(), file.size(), false), 0);
    ASSERT_EQ(log(logger, 5, "cycle", 5), 0);
    ASSERT_EQ(release(logger), 0);
    ASSERT_EQ(deinit(), 0);
    ASSERT_TRUE(unload(library));
    ASSERT_FALSE(stillLoaded()) << "cycle " << cycle;
  }
  const ProcessResources after = processResources();
  EXPECT_LE(after.handleCount, before.handleCount + 4);
  EXPECT_LE(after.freshHandle, before.freshHandle + 4);
  EXPECT_LE(after.freshTlsSlot, before.freshTlsSlot + 2);
  // About a kilobyte a cycle stays, inside the thread runtime where nothing
  // outside it can reach: the lock of its key table, and the parked state of
  // the ended flusher thread. The emergency exception pool alone, left
  // behind, showed as 4 KiB a cycle.
  EXPECT_LT(after.committedBytes, before.committedBytes + cycles * std::size_t{3072})
      << (static_cast<double>(after.committedBytes) - static_cast<double>(before.committedBytes)) / cycles
      << " bytes a cycle";
}
#endif

}  // namespace
