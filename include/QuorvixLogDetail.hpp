/*
 * The machinery of QuorvixLog.hpp, which includes it: how failures become a
 * Status or an Error, and how a C++ callable becomes a C callback with user
 * data. Nothing here is meant to be called by clients.
 */
#ifndef QUORVIXLOG_DETAIL_HPP
#define QUORVIXLOG_DETAIL_HPP

#ifndef QUORVIXLOG_HPP
#  error "include QuorvixLog.hpp, not QuorvixLogDetail.hpp"
#endif

namespace qxlog {

namespace detail {

// The codes that the library returns without storing a message leave an
// older, unrelated text in the slot; for them this header describes the code.
inline const char* describeCodeWithoutMessage(int code) noexcept {
  switch (code) {
    case QX_LOG_RESULT_VERSION_MISMATCH:
      return "The library's major interface version differs from this header's";
    case QX_LOG_RESULT_LOGGERS_STILL_ACTIVE:
      return "Logger handles are still held; the library stays initialised (they are listed in a "
             "warning on the root logger)";
    case QX_LOG_RESULT_UNKNOWN_LOG_LEVEL:
      return "Unknown log level";
    default:
      return nullptr;
  }
}

inline std::string messageFor(int code) {
  const char* fixed = describeCodeWithoutMessage(code);
  return fixed != nullptr ? std::string(fixed) : lastErrorMessage();
}

}  // namespace detail

// A Status keeps the code even when reading the message runs out of memory.
inline void Status::assign(int code) noexcept {
  code_ = code;
  message_.clear();
  if (code == QX_LOG_RESULT_OK) return;
#if QX_LOG_HAS_EXCEPTIONS
  try {
    message_ = detail::messageFor(code);
  } catch (...) {
  }
#else
  message_ = detail::messageFor(code);
#endif
}

namespace detail {

#if QX_LOG_HAS_EXCEPTIONS
inline void throwIfFailed(const Status& status) {
  if (!status) throw Error(status.code(), status.message());
}

// Runs the Status form of a call and turns a failure into an Error.
template <class StatusForm>
auto orThrow(StatusForm&& form) {
  Status status;
  if constexpr (std::is_void_v<decltype(form(status))>) {
    form(status);
    throwIfFailed(status);
  } else {
    auto result = form(status);
    throwIfFailed(status);
    return result;
  }
}
#endif

}  // namespace detail

namespace detail {

// The library calls a record callback through a C function pointer with a
// user-data pointer, and later releases that pointer through a free
// function. Here the user data is a heap copy of the client's callable; the
// free function deletes it.
//
// The library calls the free function itself when a registration fails after
// it took the user data, and not when it refused earlier (inside a tree
// change callback, before initialisation with enforcement). Which of the two
// happened is seen by watching for the free call on this thread during the
// registration call, so the callable is deleted exactly once either way.
struct RegistrationWatch {
  const void* box = nullptr;
  bool freed = false;
};
inline thread_local RegistrationWatch* currentRegistration = nullptr;

template <class F>
void freeCallable(void* box) noexcept {
  RegistrationWatch* watch = currentRegistration;
  if (watch != nullptr && watch->box == box) watch->freed = true;
  delete static_cast<F*>(box);
}

template <class F>
void callRecordCallable(void* box, const char* loggerName, int level, long long time, unsigned long long threadId,
                        const char* message, const char* formattedMessage) noexcept {
  auto text = [](const char* c) { return c != nullptr ? std::string_view(c) : std::string_view(); };
  // The whole texts, also of a message with a NUL inside.
  std::size_t messageLength = 0;
  std::size_t formattedLength = 0;
  const bool whole = QX_LOG_GetCallbackRecordLengths(&messageLength, &formattedLength) == QX_LOG_RESULT_OK;
  const Record record{text(loggerName),
                      static_cast<Level>(level),
                      static_cast<std::int64_t>(time),
                      static_cast<std::uint64_t>(threadId),
                      whole ? std::string_view(message, messageLength) : text(message),
                      whole ? std::string_view(formattedMessage, formattedLength) : text(formattedMessage)};
#if QX_LOG_HAS_EXCEPTIONS
  // An exception must not travel into the library, which called us from C.
  try {
    std::invoke(*static_cast<F*>(box), record);
  } catch (...) {
  }
#else
  std::invoke(*static_cast<F*>(box), record);
#endif
}

// An empty std::function or a null function pointer stands for "no
// callback", as a null C callback does: calling it would only throw or crash.
template <class F>
struct IsStdFunction : std::false_type {};
template <class Signature>
struct IsStdFunction<std::function<Signature>> : std::true_type {};

template <class F>
bool isEmptyCallable(const F& callable) noexcept {
  if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>) {
    return callable == nullptr;
  } else if constexpr (IsStdFunction<F>::value) {
    return !callable;
  } else {
    return false;
  }
}

// Copies the callable to the heap and runs registerWith(callback, box, free),
// recording the library's outcome in status. The callable has been released
// on every failure path and is owned by the library on success.
template <class Callable, class Register>
void registerCallable(Callable&& callable, Register&& registerWith, Status& status) noexcept {
  using F = std::decay_t<Callable>;
  static_assert(std::is_invocable_v<F&, const Record&>,
                "a record callback must be callable with (const qxlog::Record&)");
  if (isEmptyCallable(callable)) {
    status.assign(registerWith(nullptr, nullptr, nullptr));
    return;
  }
  F* box = nullptr;
#if QX_LOG_HAS_EXCEPTIONS
  try {
    box = new F(std::forward<Callable>(callable));
  } catch (const std::exception& e) {
    status.fail(QX_LOG_RESULT_ERROR, e.what());
    return;
  } catch (...) {
    status.fail(QX_LOG_RESULT_ERROR, "Unknown error");
    return;
  }
#else
  box = new (std::nothrow) F(std::forward<Callable>(callable));
  if (box == nullptr) {
    status.fail(QX_LOG_RESULT_ERROR, "Out of memory");
    return;
  }
#endif
  RegistrationWatch watch{box, false};
  RegistrationWatch* outer = currentRegistration;  // a free function may register again
  currentRegistration = &watch;
  const int code = registerWith(&callRecordCallable<F>, static_cast<void*>(box), &freeCallable<F>);
  currentRegistration = outer;
  if (code != QX_LOG_RESULT_OK && !watch.freed) delete box;
  status.assign(code);
}

inline std::string_view viewOf(const char* text, std::size_t length) noexcept {
  return text != nullptr ? std::string_view(text, length) : std::string_view();
}

}  // namespace detail

}  // namespace qxlog

#endif /* QUORVIXLOG_DETAIL_HPP */
