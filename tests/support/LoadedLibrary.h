// Loading and unloading the library under test (its file name in
// QX_TEST_LIBRARY, set by the test's target) the way a plug-in host does.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace qxtest {

#ifdef _WIN32
inline void* load() { return LoadLibraryA(QX_TEST_LIBRARY); }
inline void* symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
inline bool unload(void* library) { return FreeLibrary(static_cast<HMODULE>(library)) != 0; }
inline bool stillLoaded() { return GetModuleHandleA(QX_TEST_LIBRARY) != nullptr; }
#else
inline void* load() { return dlopen(QX_TEST_LIBRARY, RTLD_NOW | RTLD_LOCAL); }
inline void* symbol(void* library, const char* name) { return dlsym(library, name); }
inline bool unload(void* library) { return dlclose(library) == 0; }
inline bool stillLoaded() {
  void* handle = dlopen(QX_TEST_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}
#endif

}  // namespace qxtest
