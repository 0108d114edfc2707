/*
 * Takes one loader reference on the module that contains this code, so that it stays mapped until
 * the reference is given back; pinnedModule records whether it is held, so repeated pins take one.
 */
#include "platform/ModulePin.h"

#include <windows.h>

namespace QuorvixLog::Platform {
namespace {

// Any address inside this module names it.
HMODULE pinnedModule = nullptr;

}  // namespace

bool pinOwnModule() noexcept {
  if (pinnedModule != nullptr) return true;
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&pinOwnModule), &module))
    return false;
  pinnedModule = module;
  return true;
}

void unpinOwnModule() noexcept {
  if (pinnedModule == nullptr) return;
  FreeLibrary(pinnedModule);
  pinnedModule = nullptr;
}

}  // namespace QuorvixLog::Platform
