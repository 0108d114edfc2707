/*
 * QuorvixLog for C++: a header-only layer over the C interface of
 * QuorvixLog.h (C++17). It adds nothing to the library's ABI: everything
 * here is inline and calls only the exported C functions, so a program may be
 * built with any C++ compiler and standard library.
 *
 * What it gives a C++ client:
 * - qxlog::Logger and qxlog::Sink own one counted reference of their handle
 *   and release it when they die: no client calls QX_LOG_Logger_Free or
 *   QX_LOG_Sink_Free by hand.
 * - Texts go in as std::string_view: no C string lengths.
 * - Logging by level (logger.info("text"), logger.warning("x = {}", x)); the
 *   formatting forms run fmt on the client side, and only when the logger
 *   would pass the record.
 * - Callbacks from any C++ callable; the callable is destroyed exactly once,
 *   when the library lets go of it.
 * - Failures as qxlog::Error (result code plus the library's message), or,
 *   for code that cannot use exceptions, the same calls with a trailing
 *   qxlog::Status& that receives the outcome instead.
 *
 * Formatting with fmt is optional. The forms with format arguments exist when
 * <fmt/format.h> has been included before this header, or when
 * QX_LOG_WITH_FMT is defined (this header then includes it). They are not
 * switched on merely because fmt is installed: fmt's formatting functions
 * live in its library, and a client that never asked for fmt must not have
 * to link it. Define QX_LOG_NO_FMT to switch them off in any case.
 *
 * Exceptions are optional too: compiled without them (-fno-exceptions), the
 * throwing forms are left out and only the Status forms remain.
 *
 * Threads: the objects of this header are as thread-safe as the handles they
 * wrap. Logging, settings and metadata calls on one Logger may run on several
 * threads at once; creating, moving and destroying one object may not race
 * with other uses of that same object.
 */
#ifndef QUORVIXLOG_HPP
#define QUORVIXLOG_HPP

#include "QuorvixLog.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#if !defined(QX_LOG_NO_FMT) && (defined(FMT_VERSION) || defined(QX_LOG_WITH_FMT))
#  include <fmt/format.h>
#  define QX_LOG_HAS_FMT 1
#else
#  define QX_LOG_HAS_FMT 0
#endif

#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
#  define QX_LOG_HAS_EXCEPTIONS 1
#else
#  define QX_LOG_HAS_EXCEPTIONS 0
#endif

/** The C++ layer of QuorvixLog. */
namespace qxlog {

/* ================================================================= levels */

/** Message levels and thresholds. A threshold may be any 32-bit value
 *  (static_cast<Level>(n)); only Verbose to Meta are levels of records. */
enum class Level : QX_LOG_LogLevel {
  Verbose = QX_LOG_LEVEL_VERBOSE,
  Trace = QX_LOG_LEVEL_TRACE,
  Debug = QX_LOG_LEVEL_DEBUG,
  Info = QX_LOG_LEVEL_INFO,
  Warning = QX_LOG_LEVEL_WARNING,
  Error = QX_LOG_LEVEL_ERROR,
  Critical = QX_LOG_LEVEL_CRITICAL,
  Meta = QX_LOG_LEVEL_META,
  Off = QX_LOG_LEVEL_OFF,
};

/** The level of a name ("debug", "WARNING", "all", "important"), or nothing
 *  for an unknown name. */
inline std::optional<Level> levelFromString(std::string_view name) noexcept {
  QX_LOG_LogLevel value = 0;
  if (QX_LOG_LogLevel_FromString(&value, name.data(), name.size()) != QX_LOG_RESULT_OK) return std::nullopt;
  return static_cast<Level>(value);
}

/** The primary name of a level ("verbose", ..., "meta", "off"), or nothing for
 *  a value without a name. The text is static and ends in a NUL. */
inline std::optional<std::string_view> levelToString(Level level) noexcept {
  const char* name = nullptr;
  std::size_t length = 0;
  if (QX_LOG_LogLevel_ToString(static_cast<QX_LOG_LogLevel>(level), &name, &length) != QX_LOG_RESULT_OK)
    return std::nullopt;
  return std::string_view(name, length);
}

/** Whether a Set or Clear call also removes the own settings of all
 *  descendants, so that the whole subtree takes the new value. */
enum class Recursive : bool { No = false, Yes = true };

/** Console output (an extension to interface 2.8.1 beside the on/off
 *  switch): Split writes each record once, below warning to standard output,
 *  the others to standard error. */
enum class ConsoleOutput : int {
  Off = QX_LOG_CONSOLE_OUTPUT_OFF,
  On = QX_LOG_CONSOLE_OUTPUT_ON,
  Split = QX_LOG_CONSOLE_OUTPUT_SPLIT
};

/** The level word's colour on the console (an extension to interface 2.8.1):
 *  Auto on a terminal unless NO_COLOR is set, On always, Off never. */
enum class ConsoleColor : int {
  Auto = QX_LOG_CONSOLE_COLOR_AUTO,
  On = QX_LOG_CONSOLE_COLOR_ON,
  Off = QX_LOG_CONSOLE_COLOR_OFF
};

/** The formats of a logger's text outputs (QX_LOG_Logger_SetFormat; an
 *  extension to interface 2.8.1). */
enum class Format : QX_LOG_Format {
  Text = QX_LOG_FORMAT_TEXT,
  TextLf = QX_LOG_FORMAT_TEXT_LF,
  Json = QX_LOG_FORMAT_JSON,
};

/** Where a record was logged; QX_LOG_HERE gives the caller's. The texts must
 *  outlive the call (the macros' literals do). */
struct Source {
  const char* file = nullptr;
  std::uint32_t line = 0;
  const char* function = nullptr;
};

#define QX_LOG_HERE (::qxlog::Source{__FILE__, static_cast<std::uint32_t>(__LINE__), __func__})

/** One key/value field of a record. The key is viewed (it must outlive the
 *  call: a literal, or a string of the same statement); the value is kept as
 *  text: strings as they are, numbers in their shortest decimal form, bool
 *  as true or false. */
class Field {
 public:
  Field(std::string_view key, std::string_view value) : key_(key), value_(value) {}
  Field(std::string_view key, const char* value) : key_(key), value_(value == nullptr ? "" : value) {}
  Field(std::string_view key, const std::string& value) : key_(key), value_(value) {}
  Field(std::string_view key, bool value) : key_(key), value_(value ? "true" : "false") {}
  template <class Number, std::enable_if_t<std::is_arithmetic_v<Number> && !std::is_same_v<Number, bool> &&
                                               !std::is_same_v<Number, char>,
                                           int> = 0>
  Field(std::string_view key, Number value) : key_(key), value_(numberText(value)) {}

  std::string_view key() const noexcept { return key_; }
  std::string_view value() const noexcept { return value_; }

 private:
  template <class Number>
  static std::string numberText(Number value) {
    char text[40];
    if constexpr (std::is_integral_v<Number>) {
      if constexpr (std::is_signed_v<Number>) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
      } else {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
      }
    } else {
      // The fewest digits that read back as the same double.
      for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (std::strtod(text, nullptr) == static_cast<double>(value)) break;
      }
    }
    return text;
  }

  std::string_view key_;
  std::string value_;
};

/** The fields of one record, in the order they are written:
 *  qxlog::Fields{{"job", id}, {"ms", 12.5}}. */
class Fields {
 public:
  Fields() = default;
  Fields(std::initializer_list<Field> fields) : fields_(fields) {}
  Fields& add(Field field) {
    fields_.push_back(std::move(field));
    return *this;
  }
  const std::vector<Field>& items() const noexcept { return fields_; }

 private:
  std::vector<Field> fields_;
};

/** Whether a missing configuration file is an error. */
enum class Optional : bool { No = false, Yes = true };

/** Rotation of an output file: before a line would take the file past
 *  maxSize bytes it is renamed to base.1.ext and so on, keeping maxFiles
 *  backups besides the current file. */
struct Rotation {
  std::uint64_t maxSize = 1048576;
  std::uint64_t maxFiles = 5;
  bool rotateOnOpen = false;
};

/* ================================================================= errors */

/** The calling thread's last error message (empty when the thread never
 *  failed). A copy: it stays valid whatever the library does next. */
inline std::string lastErrorMessage() {
  const char* message = nullptr;
  std::size_t length = 0;
  QX_LOG_GetLastErrorMessage(&message, &length);
  return std::string(message, length);
}

/** The outcome of one call in the non-throwing forms: the result code
 *  (QX_LOG_RESULT_*) and, on failure, the message. */
class Status {
 public:
  Status() noexcept = default;

  bool ok() const noexcept { return code_ == QX_LOG_RESULT_OK; }
  explicit operator bool() const noexcept { return ok(); }
  int code() const noexcept { return code_; }
  /** Empty on success; otherwise the library's message for the failure. */
  const std::string& message() const noexcept { return message_; }

  /** Records a failure of this layer's own (out of memory, say). */
  void fail(int code, const char* message) noexcept {
    code_ = code;
#if QX_LOG_HAS_EXCEPTIONS
    try {
      message_ = message;
    } catch (...) {
    }
#else
    message_ = message;
#endif
  }

  /** Records the outcome of a C call. Reading the message may run out of
   *  memory; the code is kept even then. */
  void assign(int code) noexcept;

 private:
  int code_ = QX_LOG_RESULT_OK;
  std::string message_;
};

#if QX_LOG_HAS_EXCEPTIONS
/** A failed call: code() is the result code (QX_LOG_RESULT_*), what() the
 *  library's message (the thread's last error message at the time of the
 *  failure, or a fixed description for the codes that store none). */
class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const noexcept { return code_; }

 private:
  int code_;
};
#endif

/* ================================================================ records */

/** One record handed to a callback. The views are valid only during the
 *  call: copy what must be kept. */
struct Record {
  std::string_view loggerName;  ///< fully qualified name; "" for the root
  Level level;
  std::int64_t time;                  ///< 100-nanosecond intervals since 1970-01-01 UTC
  std::uint64_t threadId;             ///< operating-system id of the logging thread
  std::string_view message;           ///< the text as logged
  std::string_view formattedMessage;  ///< the whole line with its line end (the logger's format)

  std::chrono::system_clock::time_point timePoint() const {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(time)));
  }
};

}  // namespace qxlog

// The machinery under the classes below: not part of the reference.
#include "QuorvixLogDetail.hpp"

namespace qxlog {

/* ================================================================== sinks */

/** A callback sink: delivers every record of the loggers it is added to to a
 *  C++ callable, formatted with the default local-time layout.
 *
 *  Move-only. A Sink owns the one reference that creating it counted; the
 *  interface has no call that counts another reference on an existing sink,
 *  so a copy could not own one of its own. Share a Sink through
 *  std::shared_ptr when several owners need it.
 *
 *  Destroying the Sink releases the handle but does not detach the sink from
 *  loggers: it keeps delivering until it is removed there (removeSink) or
 *  those loggers die. The callable is destroyed exactly once, when the last
 *  of them lets go. */
class Sink {
 public:
  Sink() noexcept = default;
  /** Takes over one counted reference of handle. */
  explicit Sink(QX_LOG_Sink* handle) noexcept : handle_(handle) {}
  ~Sink() { reset(); }
  Sink(Sink&& other) noexcept : handle_(other.release()) {}
  Sink& operator=(Sink&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.release();
    }
    return *this;
  }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  /** Creates a sink around callable, a copy of which (moved in when given an
   *  rvalue, so move-only callables work) is called as
   *  callable(const qxlog::Record&) for each record. The callable must not
   *  log to, or change the outputs of, a logger that delivers to this sink
   *  (the delivering thread holds that logger's output locks). Exceptions
   *  it throws are caught and dropped. An empty std::function or a null
   *  function pointer fails with QX_LOG_RESULT_INVALID_ARGUMENT. Guarded,
   *  needs init. */
  template <class Callable>
  static Sink create(Callable&& callable, Status& status) noexcept {
    // The library's answer to a null callback carries no message.
    if (detail::isEmptyCallable(callable)) {
      status.fail(QX_LOG_RESULT_INVALID_ARGUMENT, "A callback sink needs a callback, and the callable is empty");
      return Sink();
    }
    QX_LOG_Sink* handle = nullptr;
    detail::registerCallable(
        std::forward<Callable>(callable),
        [&](QX_LOG_MessageCallback cb, void* box, QX_LOG_FreeUserDataFunction fr) {
          return QX_LOG_Sink_CreateCallbackSink(cb, box, fr, &handle);
        },
        status);
    return Sink(status.ok() ? handle : nullptr);
  }
#if QX_LOG_HAS_EXCEPTIONS
  template <class Callable>
  static Sink create(Callable&& callable) {
    return detail::orThrow([&](Status& s) { return create(std::forward<Callable>(callable), s); });
  }
#endif

  QX_LOG_Sink* get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }
  /** Gives up ownership: the caller must free the returned handle. */
  QX_LOG_Sink* release() noexcept { return std::exchange(handle_, nullptr); }
  /** Releases the handle now. The library refuses this inside a tree change
   *  callback and, with enforced initialisation, after shut-down; the
   *  reference is then kept (leaked) rather than lost track of. */
  void reset() noexcept {
    if (handle_ != nullptr) QX_LOG_Sink_Free(std::exchange(handle_, nullptr));
  }

 private:
  QX_LOG_Sink* handle_ = nullptr;
};

/* ================================================================ loggers */

/** A logger of the tree.
 *
 *  Move-only, for the same reason as Sink: the interface can count another
 *  reference only by looking the logger up again by name, which takes the
 *  library lock, is refused inside tree change callbacks and cannot find a
 *  sub-logger whose name holds a "/". A copy that can fail that way would be
 *  a trap, so there is none; share a Logger through std::shared_ptr.
 *
 *  An empty Logger (default-constructed, moved from, or what a finder gives
 *  for a missing name) is false in a boolean context; calls on it fail with
 *  QX_LOG_RESULT_INVALID_ARGUMENT, and logging on it does nothing.
 *
 *  Destruction releases the handle (QX_LOG_Logger_Free), which is guarded:
 *  do not let a Logger die inside a tree change callback, where the library
 *  refuses and the reference stays counted. */
class Logger {
 public:
  Logger() noexcept = default;
  /** Takes over one counted reference of handle. */
  explicit Logger(QX_LOG_Logger* handle) noexcept : handle_(handle) {}
  ~Logger() { reset(); }
  Logger(Logger&& other) noexcept : handle_(other.release()) {}
  Logger& operator=(Logger&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.release();
    }
    return *this;
  }
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  QX_LOG_Logger* get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }
  /** Gives up ownership: the caller must free the returned handle. */
  QX_LOG_Logger* release() noexcept { return std::exchange(handle_, nullptr); }
  /** Releases the handle now (see the class comment for when the library
   *  refuses; the reference is then kept). */
  void reset() noexcept {
    if (handle_ != nullptr) QX_LOG_Logger_Free(std::exchange(handle_, nullptr));
  }

  /* --- creating and finding (all guarded, needing init) --- */
  /** Creates a logger; QX_LOG_RESULT_NAME_COLLISION when it exists.
   *
   *  For all creators and finders: names are hierarchical ("stage/motor" or
   *  "/stage/motor"; "" is the root). Each call counts one reference on the
   *  logger's single handle, so two Logger objects of the same logger hold
   *  the same get() pointer. */
  static Logger create(std::string_view name, Status& status) noexcept {
    return make([&](QX_LOG_Logger** l) { return QX_LOG_Logger_Create(name.data(), name.size(), l); }, status);
  }
  /** Creates a logger and applies options with it as the current logger. */
  static Logger createWithOptions(std::string_view name, std::string_view options, Status& status) noexcept {
    return make(
        [&](QX_LOG_Logger** l) {
          return QX_LOG_Logger_CreateWithOptions(name.data(), name.size(), options.data(), options.size(), l);
        },
        status);
  }
  /** Finds a logger; an empty Logger (and success) when there is none. */
  static Logger find(std::string_view name, Status& status) noexcept {
    return make([&](QX_LOG_Logger** l) { return QX_LOG_Logger_Get(name.data(), name.size(), l); }, status);
  }
  static Logger getOrCreate(std::string_view name, Status& status) noexcept {
    return make([&](QX_LOG_Logger** l) { return QX_LOG_Logger_GetOrCreate(name.data(), name.size(), l); }, status);
  }
  static Logger getOrCreateWithOptions(std::string_view name, std::string_view options, Status& status) noexcept {
    return make(
        [&](QX_LOG_Logger** l) {
          return QX_LOG_Logger_GetOrCreateWithOptions(name.data(), name.size(), options.data(), options.size(), l);
        },
        status);
  }
  /** The root logger. */
  static Logger root(Status& status) noexcept { return getOrCreate(std::string_view(), status); }

  /** Creates a direct child; name is one component, taken as it is (it may
   *  contain "/"), as for all the sub-logger calls. */
  Logger createSubLogger(std::string_view name, Status& status) const noexcept {
    return make([&](QX_LOG_Logger** l) { return QX_LOG_Logger_CreateSubLogger(handle_, name.data(), name.size(), l); },
                status);
  }
  Logger createSubLoggerWithOptions(std::string_view name, std::string_view options, Status& status) const noexcept {
    return make(
        [&](QX_LOG_Logger** l) {
          return QX_LOG_Logger_CreateSubLoggerWithOptions(handle_, name.data(), name.size(), options.data(),
                                                          options.size(), l);
        },
        status);
  }
  Logger findSubLogger(std::string_view name, Status& status) const noexcept {
    return make([&](QX_LOG_Logger** l) { return QX_LOG_Logger_GetSubLogger(handle_, name.data(), name.size(), l); },
                status);
  }
  Logger getOrCreateSubLogger(std::string_view name, Status& status) const noexcept {
    return make(
        [&](QX_LOG_Logger** l) { return QX_LOG_Logger_GetOrCreateSubLogger(handle_, name.data(), name.size(), l); },
        status);
  }

  /* --- names (valid as long as the logger lives) --- */

  /** The logger's own name component ("" for the root). */
  std::string_view name(Status& status) const noexcept {
    const char* text = nullptr;
    std::size_t length = 0;
    status.assign(QX_LOG_Logger_GetName(handle_, &text, &length));
    return detail::viewOf(text, length);
  }
  /** The fully qualified name ("/stage/motor"; "" for the root). */
  std::string_view fullyQualifiedName(Status& status) const noexcept {
    const char* text = nullptr;
    std::size_t length = 0;
    status.assign(QX_LOG_Logger_GetFullyQualifiedName(handle_, &text, &length));
    return detail::viewOf(text, length);
  }

  /* --- inherited settings: level, console output, output file, important
   *     file, message callback --- */

  /** The effective level threshold. */
  Level level(Status& status) const noexcept {
    QX_LOG_LogLevel value = 0;
    status.assign(QX_LOG_Logger_GetLogLevel(handle_, &value));
    return static_cast<Level>(value);
  }
  void setLevel(Level level, Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetLogLevel(handle_, static_cast<QX_LOG_LogLevel>(level), flag(recursive)));
  }
  void clearLevel(Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_ClearLogLevel(handle_, flag(recursive)));
  }

  /** The effective format of the text outputs (see QX_LOG_Logger_SetFormat). */
  Format format(Status& status) const noexcept {
    QX_LOG_Format value = QX_LOG_FORMAT_TEXT;
    status.assign(QX_LOG_Logger_GetFormat(handle_, &value));
    return static_cast<Format>(value);
  }
  void setFormat(Format format, Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetFormat(handle_, static_cast<QX_LOG_Format>(format), flag(recursive)));
  }
  void clearFormat(Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_ClearFormat(handle_, flag(recursive)));
  }

  void setConsoleOutput(bool enabled, Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetConsoleOutputEnabled(handle_, enabled, flag(recursive)));
  }
  void clearConsoleOutput(Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_ClearConsoleOutputEnabled(handle_, flag(recursive)));
  }
  void setConsoleOutput(ConsoleOutput output, Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetConsoleOutputMode(handle_, static_cast<int>(output), flag(recursive)));
  }
  void setConsoleColor(ConsoleColor color, Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetConsoleColor(handle_, static_cast<int>(color), flag(recursive)));
  }
  void clearConsoleColor(Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_ClearConsoleColor(handle_, flag(recursive)));
  }

  /** Sets the output file (appending; "" means no file, overriding an
   *  inherited one). */
  void setOutputFile(std::string_view filename, Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetOutputFilename(handle_, filename.data(), filename.size(), flag(recursive)));
  }
  void setRotatingOutputFile(std::string_view filename, const Rotation& rotation, Recursive recursive,
                             Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetRotatingOutputFilename(handle_, filename.data(), filename.size(), rotation.maxSize,
                                                          rotation.maxFiles, rotation.rotateOnOpen, flag(recursive)));
  }
  void clearOutputFile(Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_ClearOutputFilename(handle_, flag(recursive)));
  }

  /** The important file receives warnings and worse. */
  void setImportantOutputFile(std::string_view filename, Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetImportantOutputFilename(handle_, filename.data(), filename.size(), flag(recursive)));
  }
  void setImportantRotatingOutputFile(std::string_view filename, const Rotation& rotation, Recursive recursive,
                                      Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetImportantRotatingOutputFilename(handle_, filename.data(), filename.size(),
                                                                   rotation.maxSize, rotation.maxFiles,
                                                                   rotation.rotateOnOpen, flag(recursive)));
  }
  void clearImportantOutputFile(Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_ClearImportantOutputFilename(handle_, flag(recursive)));
  }

  /** Sets the message callback: this logger and the descendants that inherit
   *  it deliver every record to a copy of callable, called as
   *  callable(const qxlog::Record&) with the library's line format (UTC).
   *  The copy is destroyed exactly once, when the callback is replaced,
   *  cleared or its last logger dies; a replaced callable is destroyed
   *  before this call returns. The same rules as for Sink::create apply to
   *  what the callable may do. An empty std::function or a null function
   *  pointer acts as disableMessageCallback. */
  template <class Callable>
  void setMessageCallback(Callable&& callable, Recursive recursive, Status& status) const noexcept {
    QX_LOG_Logger* logger = handle_;
    detail::registerCallable(
        std::forward<Callable>(callable),
        [&](QX_LOG_MessageCallback cb, void* box, QX_LOG_FreeUserDataFunction fr) {
          return QX_LOG_Logger_SetMessageCallback(logger, cb, box, fr, flag(recursive));
        },
        status);
  }
  /** Gives the logger the own value "no callback", overriding an inherited
   *  one (unlike clearMessageCallback, which returns it to inheriting). */
  void disableMessageCallback(Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetMessageCallback(handle_, nullptr, nullptr, nullptr, flag(recursive)));
  }
  void clearMessageCallback(Recursive recursive, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_ClearMessageCallback(handle_, flag(recursive)));
  }

  /* --- added sinks (this logger and its whole subtree) --- */

  void addSink(const Sink& sink, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_AddSink(handle_, sink.get()));
  }
  void removeSink(const Sink& sink, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_RemoveSink(handle_, sink.get()));
  }

  /* --- metadata, logged as meta records and repeated in new files --- */

  void setDisplayName(std::string_view name, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetDisplayName(handle_, name.data(), name.size()));
  }
  void setUserMetadata(std::string_view key, std::string_view value, Status& status) const noexcept {
    status.assign(QX_LOG_Logger_SetUserMetadata(handle_, key.data(), key.size(), value.data(), value.size()));
  }

  /* --- logging: never throws --- */

  /** Whether a record of level would pass; false for an empty Logger. */
  bool shouldLog(Level level) const noexcept {
    bool passes = false;
    return QX_LOG_Logger_ShouldLog(handle_, static_cast<QX_LOG_LogLevel>(level), &passes) == QX_LOG_RESULT_OK && passes;
  }

  /** Logs message as it is (no formatting, braces included). Returns the C
   *  result code: QX_LOG_RESULT_UNKNOWN_LOG_LEVEL for a level outside
   *  Verbose..Meta, QX_LOG_RESULT_INVALID_ARGUMENT for an empty Logger, the
   *  code of the first output that failed (the other outputs still received
   *  the record; see QX_LOG_Logger_Log). */
  int log(Level level, std::string_view message) const noexcept {
    return QX_LOG_Logger_Log(handle_, static_cast<QX_LOG_LogLevel>(level), message.data(), message.size());
  }
  void verbose(std::string_view message) const noexcept { log(Level::Verbose, message); }
  void trace(std::string_view message) const noexcept { log(Level::Trace, message); }
  void debug(std::string_view message) const noexcept { log(Level::Debug, message); }
  void info(std::string_view message) const noexcept { log(Level::Info, message); }
  void warning(std::string_view message) const noexcept { log(Level::Warning, message); }
  void error(std::string_view message) const noexcept { log(Level::Error, message); }
  void critical(std::string_view message) const noexcept { log(Level::Critical, message); }

  /** Logs message with a source and fields (QX_LOG_Logger_LogRecord; an
   *  extension to interface 2.8.1). The macros QX_LOG_INFO and the like call
   *  these with the caller's source, after the level test. */
  int logRecord(Level level, std::string_view message, const Fields& fields,
                const Source& source = Source{}) const noexcept {
    constexpr std::size_t onStack = 8;
    const std::vector<Field>& items = fields.items();
    QX_LOG_Field local[onStack];
    std::vector<QX_LOG_Field> many;
    QX_LOG_Field* out = local;
    if (items.size() > onStack) {
#if QX_LOG_HAS_EXCEPTIONS
      try {
        many.resize(items.size());
      } catch (...) {
        return QX_LOG_RESULT_ERROR;
      }
#else
      many.resize(items.size());
#endif
      out = many.data();
    }
    for (std::size_t i = 0; i < items.size(); ++i)
      out[i] =
          QX_LOG_Field{items[i].key().data(), items[i].key().size(), items[i].value().data(), items[i].value().size()};
    QX_LOG_RecordDetails details{};
    details.size = sizeof details;
    details.file = source.file;
    details.line = source.line;
    details.function = source.function;
    details.fields = out;
    details.fieldCount = items.size();
    return QX_LOG_Logger_LogRecord(handle_, static_cast<QX_LOG_LogLevel>(level), message.data(), message.size(),
                                   &details);
  }

  /** The macros' way in: the source, then optional Fields, then the message
   *  or (with fmt) a format string and its arguments. */
  int logFrom(const Source& source, Level level, std::string_view message) const noexcept {
    return logRecord(level, message, Fields{}, source);
  }
  int logFrom(const Source& source, Level level, const Fields& fields, std::string_view message) const noexcept {
    return logRecord(level, message, fields, source);
  }

#if QX_LOG_HAS_FMT
  /** Formats with fmt on this side of the interface, but only when the
   *  logger would pass the record. With at least one argument: a call
   *  without arguments logs its text as it is. A format string that does
   *  not fit its arguments (fmt::format_error) logs the format string as it
   *  is, followed by " [format error: <reason>]". */
  template <class A0, class... Args>
  int log(Level level, fmt::format_string<A0, Args...> format, A0&& a0, Args&&... args) const noexcept {
    if (!shouldLog(level)) return QX_LOG_RESULT_OK;
    return logFormatted(level, format, fmt::make_format_args(a0, args...));
  }
#  define QX_LOG_DEFINE_FORMATTING_LEVEL(method, value)                                           \
    template <class A0, class... Args>                                                            \
    void method(fmt::format_string<A0, Args...> format, A0&& a0, Args&&... args) const noexcept { \
      if (shouldLog(value)) logFormatted(value, format, fmt::make_format_args(a0, args...));      \
    }
  QX_LOG_DEFINE_FORMATTING_LEVEL(verbose, Level::Verbose)
  QX_LOG_DEFINE_FORMATTING_LEVEL(trace, Level::Trace)
  QX_LOG_DEFINE_FORMATTING_LEVEL(debug, Level::Debug)
  QX_LOG_DEFINE_FORMATTING_LEVEL(info, Level::Info)
  QX_LOG_DEFINE_FORMATTING_LEVEL(warning, Level::Warning)
  QX_LOG_DEFINE_FORMATTING_LEVEL(error, Level::Error)
  QX_LOG_DEFINE_FORMATTING_LEVEL(critical, Level::Critical)
#  undef QX_LOG_DEFINE_FORMATTING_LEVEL

  template <class A0, class... Args>
  int logFrom(const Source& source, Level level, fmt::format_string<A0, Args...> format, A0&& a0,
              Args&&... args) const noexcept {
    return logFormattedRecord(source, level, Fields{}, format, fmt::make_format_args(a0, args...));
  }
  template <class A0, class... Args>
  int logFrom(const Source& source, Level level, const Fields& fields, fmt::format_string<A0, Args...> format, A0&& a0,
              Args&&... args) const noexcept {
    return logFormattedRecord(source, level, fields, format, fmt::make_format_args(a0, args...));
  }
#endif

#if QX_LOG_HAS_EXCEPTIONS
  /* --- the throwing forms: as above, failures throw qxlog::Error --- */

  static Logger create(std::string_view name) {
    return detail::orThrow([&](Status& s) { return create(name, s); });
  }
  static Logger createWithOptions(std::string_view name, std::string_view options) {
    return detail::orThrow([&](Status& s) { return createWithOptions(name, options, s); });
  }
  static Logger find(std::string_view name) {
    return detail::orThrow([&](Status& s) { return find(name, s); });
  }
  static Logger getOrCreate(std::string_view name) {
    return detail::orThrow([&](Status& s) { return getOrCreate(name, s); });
  }
  static Logger getOrCreateWithOptions(std::string_view name, std::string_view options) {
    return detail::orThrow([&](Status& s) { return getOrCreateWithOptions(name, options, s); });
  }
  static Logger root() {
    return detail::orThrow([&](Status& s) { return root(s); });
  }
  Logger createSubLogger(std::string_view name) const {
    return detail::orThrow([&](Status& s) { return createSubLogger(name, s); });
  }
  Logger createSubLoggerWithOptions(std::string_view name, std::string_view options) const {
    return detail::orThrow([&](Status& s) { return createSubLoggerWithOptions(name, options, s); });
  }
  Logger findSubLogger(std::string_view name) const {
    return detail::orThrow([&](Status& s) { return findSubLogger(name, s); });
  }
  Logger getOrCreateSubLogger(std::string_view name) const {
    return detail::orThrow([&](Status& s) { return getOrCreateSubLogger(name, s); });
  }

  std::string_view name() const {
    return detail::orThrow([&](Status& s) { return name(s); });
  }
  std::string_view fullyQualifiedName() const {
    return detail::orThrow([&](Status& s) { return fullyQualifiedName(s); });
  }
  Level level() const {
    return detail::orThrow([&](Status& s) { return level(s); });
  }

  void setLevel(Level level, Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { setLevel(level, recursive, s); });
  }
  void clearLevel(Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { clearLevel(recursive, s); });
  }
  void setConsoleOutput(bool enabled, Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { setConsoleOutput(enabled, recursive, s); });
  }
  void clearConsoleOutput(Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { clearConsoleOutput(recursive, s); });
  }
  void setConsoleOutput(ConsoleOutput output, Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { setConsoleOutput(output, recursive, s); });
  }
  void setConsoleColor(ConsoleColor color, Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { setConsoleColor(color, recursive, s); });
  }
  void clearConsoleColor(Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { clearConsoleColor(recursive, s); });
  }
  void setOutputFile(std::string_view filename, Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { setOutputFile(filename, recursive, s); });
  }
  void setRotatingOutputFile(std::string_view filename, const Rotation& rotation,
                             Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { setRotatingOutputFile(filename, rotation, recursive, s); });
  }
  void clearOutputFile(Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { clearOutputFile(recursive, s); });
  }
  void setImportantOutputFile(std::string_view filename, Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { setImportantOutputFile(filename, recursive, s); });
  }
  void setImportantRotatingOutputFile(std::string_view filename, const Rotation& rotation,
                                      Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { setImportantRotatingOutputFile(filename, rotation, recursive, s); });
  }
  void clearImportantOutputFile(Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { clearImportantOutputFile(recursive, s); });
  }
  template <class Callable>
  void setMessageCallback(Callable&& callable, Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { setMessageCallback(std::forward<Callable>(callable), recursive, s); });
  }
  void disableMessageCallback(Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { disableMessageCallback(recursive, s); });
  }
  void clearMessageCallback(Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { clearMessageCallback(recursive, s); });
  }
  void addSink(const Sink& sink) const {
    detail::orThrow([&](Status& s) { addSink(sink, s); });
  }
  void removeSink(const Sink& sink) const {
    detail::orThrow([&](Status& s) { removeSink(sink, s); });
  }
  void setDisplayName(std::string_view name) const {
    detail::orThrow([&](Status& s) { setDisplayName(name, s); });
  }
  void setUserMetadata(std::string_view key, std::string_view value) const {
    detail::orThrow([&](Status& s) { setUserMetadata(key, value, s); });
  }
  Format format() const {
    return detail::orThrow([&](Status& s) { return format(s); });
  }
  void setFormat(Format format, Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { setFormat(format, recursive, s); });
  }
  void clearFormat(Recursive recursive = Recursive::No) const {
    detail::orThrow([&](Status& s) { clearFormat(recursive, s); });
  }
#endif

 private:
  static bool flag(Recursive recursive) noexcept { return recursive == Recursive::Yes; }

  template <class Call>
  static Logger make(Call&& call, Status& status) noexcept {
    QX_LOG_Logger* handle = nullptr;
    status.assign(call(&handle));
    return Logger(status.ok() ? handle : nullptr);
  }

#if QX_LOG_HAS_FMT
  int logFormattedRecord(const Source& source, Level level, const Fields& fields, fmt::string_view format,
                         fmt::format_args args) const noexcept {
#  if QX_LOG_HAS_EXCEPTIONS
    try {
      fmt::memory_buffer text;
      fmt::vformat_to(std::back_inserter(text), format, args);
      return logRecord(level, std::string_view(text.data(), text.size()), fields, source);
    } catch (...) {
      return logRecord(level, std::string_view(format.data(), format.size()), fields, source);
    }
#  else
    fmt::memory_buffer text;
    fmt::vformat_to(std::back_inserter(text), format, args);
    return logRecord(level, std::string_view(text.data(), text.size()), fields, source);
#  endif
  }

  int logFormatted(Level level, fmt::string_view format, fmt::format_args args) const noexcept {
#  if QX_LOG_HAS_EXCEPTIONS
    try {
      fmt::memory_buffer text;
      fmt::vformat_to(std::back_inserter(text), format, args);
      return log(level, std::string_view(text.data(), text.size()));
    } catch (const std::exception& e) {
      try {
        std::string text(format.data(), format.size());
        text += " [format error: ";
        text += e.what();
        text += "]";
        return log(level, text);
      } catch (...) {
        return log(level, std::string_view(format.data(), format.size()));
      }
    }
#  else
    fmt::memory_buffer text;
    fmt::vformat_to(std::back_inserter(text), format, args);
    return log(level, std::string_view(text.data(), text.size()));
#  endif
  }
#endif

  QX_LOG_Logger* handle_ = nullptr;
};

/* ========================================================== subscriptions */

/** A subscription to the creation and removal of loggers; unsubscribes when
 *  it dies. Move-only: it owns the two callables, which the library calls
 *  with the logger's fully qualified name ("" for the root) while it holds
 *  the library lock. From inside them the guarded calls (creating, finding
 *  or freeing loggers and sinks, configuring, subscribing) fail with
 *  QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK, and a creation callback
 *  must not change the settings of the new logger's ancestors. Logging and
 *  metadata calls are fine. Exceptions from the callables are caught and
 *  dropped.
 *
 *  If unsubscribing fails (the Subscription dies inside a tree change
 *  callback), the callables are deliberately kept alive, since the library
 *  may still call them. */
class Subscription {
 public:
  using Callback = std::function<void(std::string_view loggerName)>;

  Subscription() noexcept = default;
  ~Subscription() { reset(); }
  Subscription(Subscription&& other) noexcept
      : id_(std::exchange(other.id_, 0)), callbacks_(std::exchange(other.callbacks_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
      callbacks_ = std::exchange(other.callbacks_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  /** Subscribes; either callback may be empty. With notifyExisting,
   *  onCreated is called at once for every living logger, the root first,
   *  parents before children. Guarded, needs init. */
  static Subscription subscribe(Callback onCreated, Callback onRemoved, bool notifyExisting, Status& status) noexcept {
    Subscription subscription;
    Callbacks* callbacks = nullptr;
#if QX_LOG_HAS_EXCEPTIONS
    try {
      callbacks = new Callbacks{std::move(onCreated), std::move(onRemoved)};
    } catch (...) {
      status.fail(QX_LOG_RESULT_ERROR, "Out of memory");
      return subscription;
    }
#else
    callbacks = new (std::nothrow) Callbacks{std::move(onCreated), std::move(onRemoved)};
    if (callbacks == nullptr) {
      status.fail(QX_LOG_RESULT_ERROR, "Out of memory");
      return subscription;
    }
#endif
    std::uint32_t id = 0;  // ids start at 1: 0 means "not registered"
    const int code = QX_LOG_SubscribeToLoggerTreeChanges(
        callbacks, callbacks->created ? &Subscription::created : nullptr,
        callbacks->removed ? &Subscription::removed : nullptr, nullptr, notifyExisting, &id);
    status.assign(code);
    if (code == QX_LOG_RESULT_OK) {
      subscription.id_ = id;
      subscription.callbacks_ = callbacks;
    } else if (id == 0) {
      delete callbacks;
    } else if (QX_LOG_UnsubscribeFromLoggerTreeChanges(id) == QX_LOG_RESULT_OK) {
      // Registered before the failure (during the replay): undo it.
      delete callbacks;
    }
    return subscription;
  }
#if QX_LOG_HAS_EXCEPTIONS
  static Subscription subscribe(Callback onCreated, Callback onRemoved = Callback(), bool notifyExisting = false) {
    return detail::orThrow(
        [&](Status& s) { return subscribe(std::move(onCreated), std::move(onRemoved), notifyExisting, s); });
  }
#endif

  /** The library's id of the subscription; 0 when empty. */
  std::uint32_t id() const noexcept { return id_; }
  explicit operator bool() const noexcept { return id_ != 0; }

  /** Unsubscribes now. */
  void reset() noexcept {
    if (id_ == 0) return;
    if (QX_LOG_UnsubscribeFromLoggerTreeChanges(id_) == QX_LOG_RESULT_OK) delete callbacks_;
    id_ = 0;
    callbacks_ = nullptr;
  }

 private:
  struct Callbacks {
    Callback created;
    Callback removed;
  };
  static void invoke(const Callback& callback, const char* name, std::size_t length) noexcept {
#if QX_LOG_HAS_EXCEPTIONS
    try {
      callback(detail::viewOf(name, length));
    } catch (...) {
    }
#else
    callback(detail::viewOf(name, length));
#endif
  }
  static void created(void* callbacks, const char* name, std::size_t length) noexcept {
    invoke(static_cast<Callbacks*>(callbacks)->created, name, length);
  }
  static void removed(void* callbacks, const char* name, std::size_t length) noexcept {
    invoke(static_cast<Callbacks*>(callbacks)->removed, name, length);
  }

  std::uint32_t id_ = 0;
  Callbacks* callbacks_ = nullptr;
};

/* ================================================== library and configuration */

/** Initialises the library with this header's interface version and an
 *  option text (then the automatic file "{EXE_DIR}/QuorvixLog.cfg", unless
 *  the text says "log-auto-config-file off"). Initialisations nest. */
inline void init(std::string_view options, Status& status) noexcept {
  status.assign(QX_LOG_Init(options.data(), options.size()));
}
/** Counts one initialisation down; QX_LOG_RESULT_LOGGERS_STILL_ACTIVE while
 *  Logger objects are alive at the last one. */
inline void deinit(Status& status) noexcept { status.assign(QX_LOG_Deinit()); }
/** Applies an option text (first value configured for a setting of a logger
 *  wins for the life of the process). */
inline void configure(std::string_view options, Status& status) noexcept {
  status.assign(QX_LOG_Configure(options.data(), options.size()));
}
inline void configureFromFile(std::string_view filename, Optional optional, Status& status) noexcept {
  status.assign(QX_LOG_ConfigureFromFile(filename.data(), filename.size(), optional == Optional::Yes));
}

/** Names a thread; the id is the one its log lines show. */
inline void setThreadName(std::uint64_t threadId, std::string_view name, Status& status) noexcept {
  status.assign(QX_LOG_SetThreadName(threadId, name.data(), name.size()));
}
inline void setCurrentThreadName(std::string_view name, Status& status) noexcept {
  status.assign(QX_LOG_SetCurrentThreadName(name.data(), name.size()));
}
inline void clearThreadName(std::uint64_t threadId, Status& status) noexcept {
  status.assign(QX_LOG_ClearThreadName(threadId));
}
inline void clearCurrentThreadName(Status& status) noexcept { status.assign(QX_LOG_ClearCurrentThreadName()); }

#if QX_LOG_HAS_EXCEPTIONS
inline void init(std::string_view options = std::string_view()) {
  detail::orThrow([&](Status& s) { init(options, s); });
}
inline void deinit() {
  detail::orThrow([](Status& s) { deinit(s); });
}
inline void configure(std::string_view options) {
  detail::orThrow([&](Status& s) { configure(options, s); });
}
inline void configureFromFile(std::string_view filename, Optional optional = Optional::No) {
  detail::orThrow([&](Status& s) { configureFromFile(filename, optional, s); });
}
inline void setThreadName(std::uint64_t threadId, std::string_view name) {
  detail::orThrow([&](Status& s) { setThreadName(threadId, name, s); });
}
inline void setCurrentThreadName(std::string_view name) {
  detail::orThrow([&](Status& s) { setCurrentThreadName(name, s); });
}
inline void clearThreadName(std::uint64_t threadId) {
  detail::orThrow([&](Status& s) { clearThreadName(threadId, s); });
}
inline void clearCurrentThreadName() {
  detail::orThrow([](Status& s) { clearCurrentThreadName(s); });
}
#endif

/** One initialisation for the lifetime of a scope: initialises in the
 *  constructor, shuts down in the destructor. Declare it before the Logger
 *  objects of the same scope, so that they are released first and the shut
 *  down is not refused. Move-only. */
class Session {
 public:
  Session() noexcept = default;
  Session(std::string_view options, Status& status) noexcept {
    init(options, status);
    active_ = status.ok();
  }
#if QX_LOG_HAS_EXCEPTIONS
  explicit Session(std::string_view options) {
    init(options);
    active_ = true;
  }
#endif
  ~Session() {
    if (active_) QX_LOG_Deinit();
  }
  Session(Session&& other) noexcept : active_(std::exchange(other.active_, false)) {}
  Session& operator=(Session&& other) noexcept {
    if (this != &other) {
      if (active_) QX_LOG_Deinit();
      active_ = std::exchange(other.active_, false);
    }
    return *this;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  explicit operator bool() const noexcept { return active_; }

 private:
  bool active_ = false;
};

/** The library's interface version. */
struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
};
inline Version libraryVersion() noexcept {
  Version v;
  QX_LOG_Version(&v.major, &v.minor, &v.patch);
  return v;
}

/** The option names of the option language (QX_LOG_GetValidOptions), for
 *  telling library options apart from a program's own command-line words.
 *  The texts are static. */
inline std::vector<std::string_view> validOptions() {
  std::size_t count = 0;
  const char* const* names = nullptr;
  const std::size_t* lengths = nullptr;
  QX_LOG_GetValidOptions(&count, &names, &lengths);
  std::vector<std::string_view> result;
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i) result.emplace_back(names[i], lengths[i]);
  return result;
}

}  // namespace qxlog

/* ================================================================ macros */

/** Logs with the caller's file, line and function (an extension to interface
 *  2.8.1): QX_LOG_INFO(logger, "job done"), QX_LOG_INFO(logger, "job {} done",
 *  id) with fmt, and fields first: QX_LOG_INFO(logger, qxlog::Fields{{"job",
 *  id}, {"ms", 12.5}}, "job done"). Nothing after the logger is evaluated
 *  unless the logger passes the level. */
#define QX_LOG_AT(logger, level, ...)                                                             \
  do {                                                                                            \
    const ::qxlog::Logger& qx_log_logger_ = (logger);                                             \
    if (qx_log_logger_.shouldLog(level)) qx_log_logger_.logFrom(QX_LOG_HERE, level, __VA_ARGS__); \
  } while (false)
#define QX_LOG_VERBOSE(logger, ...) QX_LOG_AT(logger, ::qxlog::Level::Verbose, __VA_ARGS__)
#define QX_LOG_TRACE(logger, ...) QX_LOG_AT(logger, ::qxlog::Level::Trace, __VA_ARGS__)
#define QX_LOG_DEBUG(logger, ...) QX_LOG_AT(logger, ::qxlog::Level::Debug, __VA_ARGS__)
#define QX_LOG_INFO(logger, ...) QX_LOG_AT(logger, ::qxlog::Level::Info, __VA_ARGS__)
#define QX_LOG_WARNING(logger, ...) QX_LOG_AT(logger, ::qxlog::Level::Warning, __VA_ARGS__)
#define QX_LOG_ERROR(logger, ...) QX_LOG_AT(logger, ::qxlog::Level::Error, __VA_ARGS__)
#define QX_LOG_CRITICAL(logger, ...) QX_LOG_AT(logger, ::qxlog::Level::Critical, __VA_ARGS__)

#endif /* QUORVIXLOG_HPP */
