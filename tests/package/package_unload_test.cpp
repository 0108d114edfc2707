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

}  // namespace
