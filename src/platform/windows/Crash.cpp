/*
 * Turns unhandled exceptions and console control events into a CrashEvent and hands it to one
 * recorder callback. Installation stores the recorder and registers two system callbacks, which
 * load that shared atomic pointer when they run; a null pointer means nothing is recorded. The
 * exception path builds its text and frames in stack buffers, then passes the exception on to the
 * filter that was there before. Install and remove share plain flags without a lock, so they must
 * not run at the same time.
 */
#include "platform/Crash.h"

#include <windows.h>

#include <atomic>
#include <system_error>

namespace QuorvixLog::Platform {
namespace {

// Atomic because a crash or console event may arrive on another thread while install or remove
// changes it.
std::atomic<CrashRecorder> windowsCrashRecorder{nullptr};
bool windowsHandlersInPlace = false;
LPTOP_LEVEL_EXCEPTION_FILTER previousExceptionFilter = nullptr;
bool consoleHandlerAdded = false;

struct ExceptionName {
  DWORD code;
  const char* name;
};

// The codes are distinct, so the lookup, which does not stop at a hit, appends at most one name.
constexpr ExceptionName exceptionNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {EXCEPTION_BREAKPOINT, "EXCEPTION_BREAKPOINT"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {EXCEPTION_FLT_INVALID_OPERATION, "EXCEPTION_FLT_INVALID_OPERATION"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {EXCEPTION_IN_PAGE_ERROR, "EXCEPTION_IN_PAGE_ERROR"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {EXCEPTION_INT_OVERFLOW, "EXCEPTION_INT_OVERFLOW"},
    {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION"},
    {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW"},
    {0xC0000374, "STATUS_HEAP_CORRUPTION"},
    {0xC0000409, "STATUS_STACK_BUFFER_OVERRUN"},
};

// "exception 0xc0000005 (EXCEPTION_ACCESS_VIOLATION) at 0x..., writing
// address 0x...".
void describeException(const EXCEPTION_RECORD& record, FixedText& out) noexcept {
  out.append("exception ").hex(record.ExceptionCode);
  for (const ExceptionName& entry : exceptionNames)
    if (entry.code == record.ExceptionCode) out.append(" (").append(entry.name).append(')');
  out.append(" at ").hex(reinterpret_cast<std::uintptr_t>(record.ExceptionAddress));
  // Only these two codes carry an access kind and an address; the count is checked before either
  // element is read.
  if ((record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
      record.NumberParameters >= 2) {
    const ULONG_PTR kind = record.ExceptionInformation[0];
    out.append(kind == 0 ? ", reading" : kind == 1 ? ", writing" : kind == 8 ? ", executing" : ", at");
    out.append(" address ").hex(record.ExceptionInformation[1]);
  }
}

// The frames from the faulting instruction outwards, unwound from the
// exception's own registers with each module's unwind data.
std::size_t stackOfContext(const CONTEXT& faulting, const void** frames, std::size_t capacity) noexcept {
#if defined(_M_X64) || defined(__x86_64__)
  // Unwinding overwrites the registers, so it works on a copy and the next filter still sees the
  // original context.
  CONTEXT context = faulting;
  std::size_t count = 0;
  while (count < capacity && context.Rip != 0) {
    frames[count++] = reinterpret_cast<const void*>(context.Rip);
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
    if (function == nullptr) {
      // A leaf function: the return address is on top of the stack.
      if (context.Rsp == 0) break;
      // With the stack pointer at 0x1000, the caller's address is read from 0x1000 and the pointer
      // moves to 0x1008, as a return instruction would do.
      context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
      context.Rsp += 8;
      continue;
    }
    PVOID handlerData = nullptr;
    DWORD64 establisher = 0;
    // Rewrites context to the caller's registers, so the next turn of the loop records the caller.
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisher,
                     nullptr);
  }
  return count;
#else
  (void)faulting;
  return captureStack(frames, capacity);
#endif
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
  if (CrashRecorder recorder = windowsCrashRecorder.load(std::memory_order_acquire)) {
    char causeText[256];
    const void* frames[64];
    FixedText cause(causeText, sizeof causeText);
    describeException(*pointers->ExceptionRecord, cause);
    CrashEvent event;
    event.cause = cause.view();
    // The event points at a local array, so its frames are valid only until this function returns.
    event.frames = frames;
    event.frameCount = stackOfContext(*pointers->ContextRecord, frames, sizeof frames / sizeof frames[0]);
    recorder(event);
  }
  // As if no filter of the library had been there.
  if (previousExceptionFilter != nullptr) return previousExceptionFilter(pointers);
  return EXCEPTION_CONTINUE_SEARCH;
}

const char* consoleEventName(DWORD type) noexcept {
  switch (type) {
    case CTRL_C_EVENT:
      return "CTRL_C_EVENT";
    case CTRL_BREAK_EVENT:
      return "CTRL_BREAK_EVENT";
    case CTRL_CLOSE_EVENT:
      return "CTRL_CLOSE_EVENT";
    case CTRL_LOGOFF_EVENT:
      return "CTRL_LOGOFF_EVENT";
    case CTRL_SHUTDOWN_EVENT:
      return "CTRL_SHUTDOWN_EVENT";
    default:
      // Makes onConsoleControl pass an unknown event on unrecorded.
      return nullptr;
  }
}

// Runs on a thread the system starts for the event; FALSE hands the event on
// to the handlers registered before (the system's default ends the process).
BOOL WINAPI onConsoleControl(DWORD type) {
  const char* name = consoleEventName(type);
  // Loaded once, so the null check and the call use the same pointer even if removal clears it in
  // between.
  CrashRecorder recorder = windowsCrashRecorder.load(std::memory_order_acquire);
  if (name == nullptr || recorder == nullptr) return FALSE;
  char causeText[96];
  FixedText cause(causeText, sizeof causeText);
  // Ctrl+C, type 0, gives "console control event CTRL_C_EVENT (0)".
  cause.append("console control event ").append(name).append(" (").decimal(type).append(')');
  CrashEvent event;
  event.cause = cause.view();
  recorder(event);
  return FALSE;
}

}  // namespace

void installCrashHandlers(CrashRecorder recorder) {
  // Stored before the handlers are registered, so that an event arriving at once finds the
  // recorder.
  windowsCrashRecorder.store(recorder, std::memory_order_release);
  // A repeated call only replaces the recorder. Registering again would return our own filter as
  // the previous one, and it would then call itself without end.
  if (windowsHandlersInPlace) return;
  previousExceptionFilter = SetUnhandledExceptionFilter(&onUnhandledException);
  consoleHandlerAdded = SetConsoleCtrlHandler(&onConsoleControl, TRUE) != 0;
  windowsHandlersInPlace = true;
}

void removeCrashHandlers() noexcept {
  if (!windowsHandlersInPlace) return;
  // A filter set after ours stays; it may call ours, which stays valid while
  // the library is loaded.
  const LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(previousExceptionFilter);
  // Setting a filter is also how the current one is learned, so a foreign filter is taken out for
  // a moment and put back here.
  if (current != &onUnhandledException) SetUnhandledExceptionFilter(current);
  if (consoleHandlerAdded) SetConsoleCtrlHandler(&onConsoleControl, FALSE);
  consoleHandlerAdded = false;
  // If a later filter still calls ours, the null recorder makes ours only forward the exception.
  windowsCrashRecorder.store(nullptr, std::memory_order_release);
  windowsHandlersInPlace = false;
}

std::size_t captureStack(const void** frames, std::size_t capacity) noexcept {
  // A capacity of 64 asks for 62 frames, one of 10 asks for 10.
  const DWORD limit = capacity > 62 ? 62 : static_cast<DWORD>(capacity);  // the limit before Windows Server 2003
  // Skips one frame, that of captureStack itself.
  return CaptureStackBackTrace(1, limit, const_cast<PVOID*>(frames), nullptr);
}

// Writes module name and offset, since the offset stays the same wherever the module is loaded:
// address 0x10005678 in a module at 0x10000000 gives offset 0x5678.
void describeFrame(const void* address, FixedText& out) noexcept {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module)) {
    out.append('?');
    return;
  }
  char name[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, name, MAX_PATH);
  // A failed call returns 0 and a cut name returns MAX_PATH; both leave the name empty but keep
  // the offset.
  out.append(std::string_view(name, length < MAX_PATH ? length : 0)).append('+');
  out.hex(reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(module));
}

std::uint64_t threadIdAtCrash() noexcept { return GetCurrentThreadId(); }

// GetThreadDescription allocates: a crash record shows no system name here.
void appendSystemThreadName(FixedText&) noexcept {}

}  // namespace QuorvixLog::Platform
