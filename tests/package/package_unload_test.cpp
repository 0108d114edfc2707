// Loading the library at run time, calling an export, and unloading it: the
// library must really leave the process (no exported unique symbol may pin it).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using LevelToString = int (*)(std::int32_t, const char**, std::size_t*);
using TreeCallback = void (*)(void*, const char*, std::size_t);
using Subscribe = int (*)(void*, TreeCallback, TreeCallback, void*, bool, std::uint32_t*);
using GetOrCreate = int (*)(const char*, std::size_t, void**);

#ifdef _WIN32
void* load() { return LoadLibraryA(QX_TEST_LIBRARY); }
void* symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
bool unload(void* library) { return FreeLibrary(static_cast<HMODULE>(library)) != 0; }
bool stillLoaded() { return GetModuleHandleA(QX_TEST_LIBRARY) != nullptr; }
#else
void* load() { return dlopen(QX_TEST_LIBRARY, RTLD_NOW | RTLD_LOCAL); }
void* symbol(void* library, const char* name) { return dlsym(library, name); }
bool unload(void* library) { return dlclose(library) == 0; }
bool stillLoaded() {
  void* handle = dlopen(QX_TEST_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}
#endif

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

}  // namespace
