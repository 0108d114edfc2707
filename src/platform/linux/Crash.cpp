#include "platform/Crash.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace QuorvixLog::Platform {
namespace {

struct CaughtSignal {
  int number;
  const char* name;
  // Caught only while the action is the default: requests to end, which a
  // program that handles or ignores them has decided about already.
  bool onlyOverDefault;
  // From the kernel for an instruction: returning runs it again, and it
  // faults again under the restored action, with the true fault state.
  bool faultsAgain;
};

constexpr CaughtSignal caughtSignals[] = {
    {SIGSEGV, "SIGSEGV", false, true},  {SIGBUS, "SIGBUS", false, true},    {SIGFPE, "SIGFPE", false, true},
    {SIGILL, "SIGILL", false, true},    {SIGABRT, "SIGABRT", false, false}, {SIGSYS, "SIGSYS", false, false},
    {SIGTRAP, "SIGTRAP", false, false}, {SIGTERM, "SIGTERM", true, false},  {SIGINT, "SIGINT", true, false},
    {SIGHUP, "SIGHUP", true, false},    {SIGQUIT, "SIGQUIT", true, false},
};
constexpr std::size_t caughtSignalCount = sizeof caughtSignals / sizeof caughtSignals[0];

struct SignalSlot {
  std::atomic<bool> ours{false};
  struct sigaction previous {};
};

SignalSlot signalSlots[caughtSignalCount];
std::atomic<CrashRecorder> crashRecorder{nullptr};
bool crashHandlersInPlace = false;

// Enough for the recorder's work and the unwinder; static, so it stays valid
// however the handlers come and go.
alignas(16) char alternateStack[64 * 1024];
bool alternateStackGiven = false;
pid_t alternateStackThread = 0;

struct CodeName {
  int signal;  // 0: any signal
  int code;
  const char* name;
};

constexpr CodeName codeNames[] = {
    {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"},
    {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
    {SIGBUS, BUS_ADRALN, "BUS_ADRALN"},
    {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},
    {SIGBUS, BUS_OBJERR, "BUS_OBJERR"},
    {SIGFPE, FPE_INTDIV, "FPE_INTDIV"},
    {SIGFPE, FPE_INTOVF, "FPE_INTOVF"},
    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"},
    {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF"},
    {SIGFPE, FPE_FLTUND, "FPE_FLTUND"},
    {SIGFPE, FPE_FLTRES, "FPE_FLTRES"},
    {SIGFPE, FPE_FLTINV, "FPE_FLTINV"},
    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"},
    {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},
    {SIGILL, ILL_ILLADR, "ILL_ILLADR"},
    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC"},
    {SIGTRAP, TRAP_BRKPT, "TRAP_BRKPT"},
    {SIGTRAP, TRAP_TRACE, "TRAP_TRACE"},
    {0, SI_USER, "SI_USER"},
    {0, SI_KERNEL, "SI_KERNEL"},
    {0, SI_QUEUE, "SI_QUEUE"},
    {0, SI_TKILL, "SI_TKILL"},
};

const char* codeName(int signal, int code) noexcept {
  for (const CodeName& entry : codeNames)
    if ((entry.signal == signal || entry.signal == 0) && entry.code == code) return entry.name;
  return nullptr;
}

int slotOf(int number) noexcept {
  for (std::size_t i = 0; i < caughtSignalCount; ++i)
    if (caughtSignals[i].number == number) return static_cast<int>(i);
  return -1;
}

// "SIGSEGV (11), si_code 1 (SEGV_MAPERR), fault address 0x0"; for a signal
// that a process sent, the sender instead of the address.
void describeSignal(const CaughtSignal& caught, const siginfo_t& info, FixedText& out) noexcept {
  out.append(caught.name).append(" (").decimal(static_cast<std::uint64_t>(caught.number)).append("), si_code ");
  out.signedDecimal(info.si_code);
  if (const char* name = codeName(caught.number, info.si_code)) out.append(" (").append(name).append(")");
  if (info.si_code == SI_USER || info.si_code == SI_QUEUE || info.si_code == SI_TKILL) {
    out.append(", sent by process ").decimal(static_cast<std::uint64_t>(info.si_pid));
    out.append(" (user ").decimal(static_cast<std::uint64_t>(info.si_uid)).append(")");
  } else if (info.si_code > 0 && caught.faultsAgain) {
    out.append(", fault address ").hex(reinterpret_cast<std::uintptr_t>(info.si_addr));
  }
}

// Where the thread was when the signal came, from the saved registers.
const void* interruptedAt(const void* context) noexcept {
  const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(machine->gregs[REG_RIP]);
#elif defined(__i386__)
  return reinterpret_cast<const void*>(machine->gregs[REG_EIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<const void*>(machine->pc);
#else
  (void)machine;
  return nullptr;
#endif
}

// The frames from the interrupted instruction outwards: the handler's own
// frames and the signal trampoline are left out when the interrupted
// instruction is found among them; when it is not, it comes first.
std::size_t interruptedStack(const void* context, const void** frames, std::size_t capacity) noexcept {
  const std::size_t count = captureStack(frames, capacity);
  const void* at = interruptedAt(context);
  for (std::size_t i = 0; i < count; ++i) {
    if (frames[i] != at) continue;
    for (std::size_t j = i; j < count; ++j) frames[j - i] = frames[j];
    return count - i;
  }
  if (at == nullptr || count == 0) return count;
  frames[0] = at;
  return count;
}

void onFatalSignal(int number, siginfo_t* info, void* context);

bool isOurs(const struct sigaction& action) noexcept {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == &onFatalSignal;
}

void onFatalSignal(int number, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const int slot = slotOf(number);
  if (slot < 0) return;
  const CaughtSignal& caught = caughtSignals[slot];
  if (CrashRecorder recorder = crashRecorder.load(std::memory_order_acquire)) {
    char causeText[256];
    const void* frames[64];
    FixedText cause(causeText, sizeof causeText);
    describeSignal(caught, *info, cause);
    CrashEvent event;
    event.cause = cause.view();
    event.frames = frames;
    event.frameCount = interruptedStack(context, frames, sizeof frames / sizeof frames[0]);
    recorder(event);
  }
  // The event takes its course as if the library had not been there. A
  // handler that the program set after ours and that called ours decides
  // itself once we return.
  struct sigaction current {};
  if (::sigaction(number, nullptr, &current) == 0 && isOurs(current)) {
    ::sigaction(number, &signalSlots[slot].previous, nullptr);
    signalSlots[slot].ours.store(false, std::memory_order_release);
    if (!(caught.faultsAgain && info->si_code > 0)) ::raise(number);  // delivered when the handler returns
  }
  errno = savedErrno;
}

void giveAlternateStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0) throw std::system_error(errno, std::system_category(), "sigaltstack");
  if ((current.ss_flags & SS_DISABLE) == 0) return;  // the thread has one already
  stack_t ours{};
  ours.ss_sp = alternateStack;
  ours.ss_size = sizeof alternateStack;
  if (::sigaltstack(&ours, nullptr) != 0) throw std::system_error(errno, std::system_category(), "sigaltstack");
  alternateStackGiven = true;
  alternateStackThread = static_cast<pid_t>(::syscall(SYS_gettid));
}

void takeBackAlternateStack() noexcept {
  if (!alternateStackGiven || alternateStackThread != static_cast<pid_t>(::syscall(SYS_gettid))) return;
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || current.ss_sp != alternateStack || (current.ss_flags & SS_ONSTACK))
    return;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  if (::sigaltstack(&off, nullptr) == 0) alternateStackGiven = false;
}

}  // namespace

void installCrashHandlers(CrashRecorder recorder) {
  crashRecorder.store(recorder, std::memory_order_release);
  if (crashHandlersInPlace) return;
  // The first walk loads the unwinder (libgcc_s), which must not happen in a
  // signal handler.
  const void* warmUp[4];
  captureStack(warmUp, 4);
  // From here removeCrashHandlers undoes what a failure leaves half done.
  crashHandlersInPlace = true;
  giveAlternateStack();
  struct sigaction action {};
  action.sa_sigaction = &onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // A second fault inside the handler then ends the process at once.
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < caughtSignalCount; ++i) {
    SignalSlot& slot = signalSlots[i];
    struct sigaction previous {};
    if (::sigaction(caughtSignals[i].number, nullptr, &previous) != 0)
      throw std::system_error(errno, std::system_category(), "sigaction");
    if (isOurs(previous)) continue;
    if (caughtSignals[i].onlyOverDefault && previous.sa_handler != SIG_DFL) continue;
    // An ignored signal ends nothing: catching it would report a crash that
    // does not happen, and the process would go on.
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) continue;
    slot.previous = previous;
    if (::sigaction(caughtSignals[i].number, &action, nullptr) != 0)
      throw std::system_error(errno, std::system_category(), "sigaction");
    slot.ours.store(true, std::memory_order_release);
  }
}

void removeCrashHandlers() noexcept {
  if (!crashHandlersInPlace) return;
  for (std::size_t i = 0; i < caughtSignalCount; ++i) {
    SignalSlot& slot = signalSlots[i];
    if (!slot.ours.exchange(false, std::memory_order_acq_rel)) continue;
    struct sigaction current {};
    if (::sigaction(caughtSignals[i].number, nullptr, &current) == 0 && isOurs(current))
      ::sigaction(caughtSignals[i].number, &slot.previous, nullptr);
  }
  takeBackAlternateStack();
  crashRecorder.store(nullptr, std::memory_order_release);
  crashHandlersInPlace = false;
}

std::size_t captureStack(const void** frames, std::size_t capacity) noexcept {
  const int count = ::backtrace(const_cast<void**>(frames), static_cast<int>(capacity));
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void describeFrame(const void* address, FixedText& out) noexcept {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
    out.append('?');
    return;
  }
  out.append(info.dli_fname).append('+');
  out.hex(reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
  if (info.dli_sname == nullptr || info.dli_saddr == nullptr) return;
  out.append(" (").append(info.dli_sname).append('+');
  out.hex(reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_saddr)).append(')');
}

std::uint64_t threadIdAtCrash() noexcept { return static_cast<std::uint64_t>(::syscall(SYS_gettid)); }

void appendSystemThreadName(FixedText& out) noexcept {
  char name[17] = {};
  if (::prctl(PR_GET_NAME, name, 0, 0, 0) != 0) return;
  out.append(std::string_view(name));
}

}  // namespace QuorvixLog::Platform
