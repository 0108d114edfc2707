/*
 * QuorvixLog: a shared logging library with a tree of named loggers.
 *
 * Conventions of this interface:
 * - Every function except QX_LOG_GetLastErrorMessage returns a result code
 *   (QX_LOG_RESULT_*). On failure the thread's last error message tells why,
 *   where the code's description says so; success never changes it.
 * - Strings go in as a pointer and a byte count and need not end in NUL.
 *   Strings handed out stay owned by the library and end in a NUL that the
 *   count leaves out.
 * - File and folder names (log files, configuration files) are UTF-8 like all
 *   other text. On Windows they reach the system through its wide-character
 *   functions, so any name the file system allows can be used; a name that
 *   is not valid UTF-8 is read in the ANSI code page instead, as earlier
 *   versions read every name. Absolute names longer than MAX_PATH (260)
 *   work with or without the "\\?\" prefix; missing folders are made. A
 *   name with a NUL byte inside is refused (QX_LOG_RESULT_INVALID_ARGUMENT)
 *   rather than taken for the shorter name.
 * - A null pointer passed where text is expected is the empty text when its
 *   length is 0; with a non-zero length the call returns
 *   QX_LOG_RESULT_INVALID_ARGUMENT. Option texts are the exception: a null
 *   option text is always read as empty.
 * - A null logger or sink handle, or a null out-pointer that the function
 *   must write, makes the function return QX_LOG_RESULT_INVALID_ARGUMENT with
 *   a last error message that names the argument.
 * - Functions marked "guarded" take the library lock. They refuse with
 *   QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK when called from inside a
 *   tree change callback. Functions marked "needs init" also check that the
 *   library is initialised: without QX_LOG_Init they log a deprecation warning
 *   and go on, or fail with QX_LOG_RESULT_NOT_INITIALIZED when the
 *   configuration enforces initialisation ("log-enforce-init").
 * - All other functions take no library lock and may be called from any
 *   thread at any time, also from inside tree change callbacks.
 */
#ifndef QUORVIXLOG_H
#define QUORVIXLOG_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

/* ---------------------------------------------------------------- export */

#if defined(_WIN32)
#  if defined(QX_LOG_BUILDING_LIBRARY)
#    define QX_LOG_API __declspec(dllexport)
#  else
#    define QX_LOG_API __declspec(dllimport)
#  endif
#else
#  define QX_LOG_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#  define QX_LOG_BEGIN_DECLS extern "C" {
#  define QX_LOG_END_DECLS }
#else
#  define QX_LOG_BEGIN_DECLS
#  define QX_LOG_END_DECLS
#endif

/* --------------------------------------------------------------- version */

/** Interface version this header describes. Initialisation accepts any
 *  library of the same major version. 2.9.0 extends 2.8.1 with the log
 *  format setting and records with a source and fields
 *  (QX_LOG_Logger_SetFormat, QX_LOG_Logger_LogRecord); a client built for
 *  2.8.1 works unchanged. */
#define QX_LOG_VERSION_MAJOR 2
#define QX_LOG_VERSION_MINOR 9
#define QX_LOG_VERSION_PATCH 0

/* ---------------------------------------------------------------- limits */

/** The longest fully qualified logger name, in bytes ("/a/b" is 4). A name
 *  whose fully qualified form would be longer is refused with
 *  QX_LOG_RESULT_INVALID_NAME and a message that names this limit, by every
 *  function that takes a name (finding included) and by configuration. */
#define QX_LOG_MAX_NAME_LENGTH 4096
/** The most components a fully qualified logger name may have ("/a/b" has
 *  2), refused in the same way. With QX_LOG_MAX_NAME_LENGTH it bounds the
 *  memory of one branch of the tree. */
#define QX_LOG_MAX_NAME_DEPTH 1024
/** The largest configuration file, in bytes. A larger one (or one that
 *  reads on past it, such as a file of the proc file system) is refused with
 *  QX_LOG_RESULT_INVALID_CONFIGURATION and a message that names the file. */
#define QX_LOG_MAX_CONFIG_FILE_SIZE 1048576

/* ---------------------------------------------------------- result codes */

#define QX_LOG_RESULT_OK 0
/** Any other failure: a standard error (out of memory, a log file that cannot
 *  be opened, a bad boolean or an out-of-range number in an option) or an
 *  unknown exception ("Unknown error"). The message is the error's text. */
#define QX_LOG_RESULT_ERROR 1
/** A logger with that name already exists. */
#define QX_LOG_RESULT_NAME_COLLISION 2
/** A logger name breaks the naming rules (two separators in a row, or a
 *  trailing separator when creating). */
#define QX_LOG_RESULT_INVALID_NAME 3
/** The client was built for another major interface version. No message. */
#define QX_LOG_RESULT_VERSION_MISMATCH 4
/** An option text or configuration file is invalid. */
#define QX_LOG_RESULT_INVALID_CONFIGURATION 5
/** Initialisation is enforced and the library is not initialised, or
 *  QX_LOG_Deinit was called without a matching initialisation. */
#define QX_LOG_RESULT_NOT_INITIALIZED 6
/** The last QX_LOG_Deinit was refused: logger handles are still held. The list
 *  of them is logged as a warning on the root logger; no message is stored. */
#define QX_LOG_RESULT_LOGGERS_STILL_ACTIVE 7
/** A file could not be read or written. */
#define QX_LOG_RESULT_FILE_IO_ERROR 8
/** A level name or level value is not known. No message is stored. */
#define QX_LOG_RESULT_UNKNOWN_LOG_LEVEL 9
/** A null callback for a callback sink (no message), an unknown subscription
 *  id, a null or unregistered handle, or a null required pointer. */
#define QX_LOG_RESULT_INVALID_ARGUMENT 10
/** A guarded function was called from inside a tree change callback. */
#define QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK 11

/* ---------------------------------------------------------------- levels */

/** Severity of a message and threshold of a logger: a logger passes a message
 *  whose level is at least its own. Only 0 to 7 are message levels. */
typedef int32_t QX_LOG_LogLevel;

#define QX_LOG_LEVEL_VERBOSE ((QX_LOG_LogLevel)0)
#define QX_LOG_LEVEL_TRACE ((QX_LOG_LogLevel)1)
#define QX_LOG_LEVEL_DEBUG ((QX_LOG_LogLevel)2)
#define QX_LOG_LEVEL_INFO ((QX_LOG_LogLevel)3)
#define QX_LOG_LEVEL_WARNING ((QX_LOG_LogLevel)4)
#define QX_LOG_LEVEL_ERROR ((QX_LOG_LogLevel)5)
#define QX_LOG_LEVEL_CRITICAL ((QX_LOG_LogLevel)6)
/** Level of metadata records; passes every threshold below off. */
#define QX_LOG_LEVEL_META ((QX_LOG_LogLevel)7)
/** Threshold only: a logger at off writes nothing. */
#define QX_LOG_LEVEL_OFF ((QX_LOG_LogLevel)0x7FFFFFFF)
/** Aliases accepted by QX_LOG_LogLevel_FromString and the option language. */
#define QX_LOG_LEVEL_ALL QX_LOG_LEVEL_VERBOSE
#define QX_LOG_LEVEL_IMPORTANT QX_LOG_LEVEL_WARNING

/* --------------------------------------------------------------- handles */

/** A counted handle to a logger. Each successful create or get call counts one
 *  reference on the logger's single handle (the same pointer every time);
 *  each QX_LOG_Logger_Free takes one away. The handle keeps its logger alive. */
typedef struct QX_LOG_Logger QX_LOG_Logger;
/** A counted handle to a client-made callback sink. */
typedef struct QX_LOG_Sink QX_LOG_Sink;

/* ------------------------------------------------------------- callbacks */

/** Receives one record. loggerName is the logger's fully qualified name ("" for
 *  the root), time counts 100-nanosecond intervals since 1970-01-01 UTC,
 *  threadId is the operating system's id of the logging thread, message the
 *  text as logged and formattedMessage the whole formatted line with its CR LF
 *  (a message callback's line is in its logger's format, QX_LOG_Logger_SetFormat:
 *  an extension to interface 2.8.1; text-lf and json end in LF).
 *  The strings are valid only during the call. Each is followed by a NUL; a
 *  message with a NUL inside seems to end there (and formattedMessage before
 *  its CR LF) to a reader that stops at the first NUL, though every byte is
 *  there: QX_LOG_GetCallbackRecordLengths gives both whole lengths (the
 *  output files get every byte). The callback runs on the
 *  logging thread with the sink's locks held: it must not log to, or change
 *  the outputs of, a logger that delivers to this same callback. It must not
 *  throw. It must not call guarded functions either: they take the library
 *  lock, which comes before the sink's locks, and the library's own records
 *  on the root (the deprecation warning, the shut-down report) are delivered
 *  with the library lock already held. The library does not detect these
 *  mistakes; they deadlock. */
typedef void (*QX_LOG_MessageCallback)(void* userData, const char* loggerName, int level,
                                       long long time, unsigned long long threadId,
                                       const char* message, const char* formattedMessage);

/** Releases the userData given with a callback. Called exactly once, when the
 *  last sink that can call the callback is destroyed. May be null: nothing is
 *  called then. It runs on the thread of the call that lets go of the last
 *  holder, before that call returns but after the call has released the
 *  library's locks, so it may call the library, also to free handles (a C++
 *  callable that owns a logger does so in its destructor). */
typedef void (*QX_LOG_FreeUserDataFunction)(void* userData);

/** Told of a logger's creation or removal. name is the fully qualified name,
 *  NUL-terminated, valid during the call ("" for the root, which is only ever
 *  reported by the replay of existing loggers). Runs with the library lock
 *  held (a creation also with the parent's lock): guarded functions called
 *  from inside it return QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK;
 *  logging, metadata and settings and sinks work, except those of a created
 *  logger's ancestors, whose locks a creation holds (that would deadlock). A
 *  removal can also be reported on a thread that pushed a setting through a
 *  logger whose handle another thread just freed: then after the push has
 *  released its locks, without the library lock, and nested inside another
 *  tree change callback of that thread when the callback pushed the setting.
 *  Must not wait for a thread that calls a guarded function, and must not
 *  throw. */
typedef void (*QX_LOG_LoggerTreeCallback)(void* userData, const char* name, size_t nameLength);

QX_LOG_BEGIN_DECLS

/* ====================================================== errors and levels */

/** Reads the calling thread's last error message. *message never becomes null:
 *  without a stored message it points to a static empty string and *length is
 *  0. The text stays valid until the next failure on this thread stores a new
 *  one, or the thread ends. A null argument is skipped, the other one is
 *  still written. */
QX_LOG_API void QX_LOG_GetLastErrorMessage(const char** message, size_t* length);

/** Converts a level name (case-insensitive, whole word: "verbose", "trace",
 *  "debug", "info", "warning", "error", "critical", "meta", "off", "all",
 *  "important") to its value. Returns 0, or QX_LOG_RESULT_UNKNOWN_LOG_LEVEL
 *  leaving *level untouched. Stores no message. */
QX_LOG_API int QX_LOG_LogLevel_FromString(QX_LOG_LogLevel* level, const char* name, size_t nameLength);

/** Converts a level value to its primary name (0 gives "verbose", 4 "warning").
 *  The text is static. Returns 0, or QX_LOG_RESULT_UNKNOWN_LOG_LEVEL for a value
 *  without a name, outputs untouched. Stores no message. */
QX_LOG_API int QX_LOG_LogLevel_ToString(QX_LOG_LogLevel level, const char** name, size_t* nameLength);

/* =============================================================== library */

/** Initialises the library. Use QX_LOG_Init, which passes this header's
 *  version. Returns QX_LOG_RESULT_VERSION_MISMATCH at once (no message) when
 *  major is not 2. Parses options (see the option language in the README),
 *  then reads "{EXE_DIR}/QuorvixLog.cfg" when present (unless the options say
 *  "log-auto-config-file off"), applies both and counts the initialisation.
 *  Initialisations nest. Guarded. A configuration error returns its code and
 *  the initialisation is not counted.
 *
 *  Extension to interface 2.8.1: "log-crash-handler on" in the options (of
 *  Init or QX_LOG_Configure) installs a crash handler, off by default: at a
 *  fatal signal, an uncaught C++ exception or an unhandled Windows exception
 *  every log file's buffered lines are written out and a critical record
 *  with the cause and a stack trace is appended, then the process ends as it
 *  would have. The last QX_LOG_Deinit, "log-crash-handler off" and unloading
 *  put the previous handlers back; options without the line leave it as it
 *  is. docs/files.md, "What a crash can lose". */
QX_LOG_API int QX_LOG_InitWithVersionCheck(uint32_t major, uint32_t minor, uint32_t patch,
                                           const char* options, size_t optionsLength);

/** Initialises the library with this header's interface version. */
static inline int QX_LOG_Init(const char* options, size_t optionsLength) {
  return QX_LOG_InitWithVersionCheck(QX_LOG_VERSION_MAJOR, QX_LOG_VERSION_MINOR,
                                     QX_LOG_VERSION_PATCH, options, optionsLength);
}

/** Counts one initialisation down. The last one is refused with
 *  QX_LOG_RESULT_LOGGERS_STILL_ACTIVE while logger handles are held (they are
 *  listed in a warning on the root logger; the library stays initialised).
 *  Without a matching initialisation returns QX_LOG_RESULT_NOT_INITIALIZED.
 *  Shut-down tears nothing down. Guarded.
 *
 *  At process exit the library destroys nothing either: every function keeps
 *  working until the process is gone, from exit handlers (also ones
 *  registered before initialisation), from other libraries' static
 *  destructors and from threads that are still logging. An exit hook writes
 *  out the log files; lines logged after it reach them at once when they are
 *  warnings or worse, otherwise if the file writer's next round (about once a
 *  second) comes before the process is gone. Handles held at exit are neither
 *  released nor reported, and no userData is freed. Only an unload of the
 *  library (dlclose, FreeLibrary) releases everything, the newest objects
 *  first: handles must not be used after it. What reaches the files at exit,
 *  at unload and at the end of a Windows process: docs/files.md, "Exit and
 *  unloading". */
QX_LOG_API int QX_LOG_Deinit(void);

/** Writes the library's interface version (2, 8, 1). Returns 0, or
 *  QX_LOG_RESULT_INVALID_ARGUMENT for a null pointer. */
QX_LOG_API int QX_LOG_Version(uint32_t* major, uint32_t* minor, uint32_t* patch);

/** Applies an option text without counting as initialisation. Parse errors are
 *  reported before anything is applied. Overwrites the enforcement flag with the
 *  text's "log-enforce-init" (off when absent). A "log-crash-handler" line turns
 *  the crash handler on or off (QX_LOG_InitWithVersionCheck). Guarded. */
QX_LOG_API int QX_LOG_Configure(const char* options, size_t optionsLength);

/** As QX_LOG_Configure for one configuration file. With optional set, a missing
 *  file is no error. A file that cannot be opened (a directory, a device, a
 *  loop of symbolic links) or is larger than QX_LOG_MAX_CONFIG_FILE_SIZE gives
 *  QX_LOG_RESULT_INVALID_CONFIGURATION, also with optional set. Guarded. */
QX_LOG_API int QX_LOG_ConfigureFromFile(const char* filename, size_t filenameLength, bool optional);

/** Lists the option names of the option language in a fixed order: the
 *  names of interface 2.8.1, then its extensions ("log-important-file",
 *  "log-crash-handler"), so
 *  that a name keeps its position. *count is their number; *names and *lengths point to static
 *  arrays (NUL-terminated names, lengths without the NUL) that never change
 *  and must not be modified; every call hands out the same addresses. A null out-pointer is skipped. Takes no lock, needs no
 *  init, always returns 0. */
QX_LOG_API int QX_LOG_GetValidOptions(size_t* count, const char* const** names, const size_t** lengths);

/* ============================================================ the tree */

/** Creates a logger by hierarchical name ("stage/motor" or "/stage/motor"),
 *  making missing parents on the way. Returns QX_LOG_RESULT_NAME_COLLISION when
 *  it exists already ("" and "/" name the root, which always exists) and
 *  QX_LOG_RESULT_INVALID_NAME for "a//b" or a trailing "//"; *logger is then
 *  untouched. Guarded, needs init. */
QX_LOG_API int QX_LOG_Logger_Create(const char* name, size_t nameLength, QX_LOG_Logger** logger);

/** As QX_LOG_Logger_Create, then applies options with the new logger as the
 *  current logger name. The options are parsed first: a parse error creates
 *  nothing. Guarded, needs init. */
QX_LOG_API int QX_LOG_Logger_CreateWithOptions(const char* name, size_t nameLength, const char* options,
                                               size_t optionsLength, QX_LOG_Logger** logger);

/** Finds a logger by hierarchical name. A missing logger is success with
 *  *logger set to null. Guarded, needs init. */
QX_LOG_API int QX_LOG_Logger_Get(const char* name, size_t nameLength, QX_LOG_Logger** logger);

/** Finds or creates a logger by hierarchical name. Guarded, needs init. */
QX_LOG_API int QX_LOG_Logger_GetOrCreate(const char* name, size_t nameLength, QX_LOG_Logger** logger);

/** As QX_LOG_Logger_GetOrCreate, then applies options as
 *  QX_LOG_Logger_CreateWithOptions does. Guarded, needs init. */
QX_LOG_API int QX_LOG_Logger_GetOrCreateWithOptions(const char* name, size_t nameLength, const char* options,
                                                    size_t optionsLength, QX_LOG_Logger** logger);

/** Creates a direct child of parent. name is one component taken as it is
 *  (it may contain "/"). QX_LOG_RESULT_NAME_COLLISION when the child exists.
 *  A parent handle that is not registered (already released, or not from
 *  this library) gives QX_LOG_RESULT_INVALID_ARGUMENT with a message, here
 *  and in the other sub-logger functions; an extension to interface 2.8.1.
 *  Guarded, needs init. */
QX_LOG_API int QX_LOG_Logger_CreateSubLogger(QX_LOG_Logger* parent, const char* name, size_t nameLength,
                                             QX_LOG_Logger** logger);

/** As QX_LOG_Logger_CreateSubLogger, then applies options with the new logger
 *  as the current logger name. On a parse or apply error no handle is handed
 *  out. Guarded, needs init. */
QX_LOG_API int QX_LOG_Logger_CreateSubLoggerWithOptions(QX_LOG_Logger* parent, const char* name,
                                                        size_t nameLength, const char* options,
                                                        size_t optionsLength, QX_LOG_Logger** logger);

/** Finds a direct child of parent; null when it does not exist. Guarded,
 *  needs init. */
QX_LOG_API int QX_LOG_Logger_GetSubLogger(QX_LOG_Logger* parent, const char* name, size_t nameLength,
                                          QX_LOG_Logger** logger);

/** Finds or creates a direct child of parent. Guarded, needs init. */
QX_LOG_API int QX_LOG_Logger_GetOrCreateSubLogger(QX_LOG_Logger* parent, const char* name, size_t nameLength,
                                                  QX_LOG_Logger** logger);

/** Takes one reference away from the handle; at zero the handle is destroyed
 *  and the pointer becomes invalid. A handle that is not registered (already
 *  released, or not from this library) gives QX_LOG_RESULT_INVALID_ARGUMENT.
 *  Guarded, needs init. */
QX_LOG_API int QX_LOG_Logger_Free(QX_LOG_Logger* logger);

/** The logger's own name component ("" for the root). The text lives as long
 *  as the logger. */
QX_LOG_API int QX_LOG_Logger_GetName(QX_LOG_Logger* logger, const char** name, size_t* nameLength);

/** The logger's fully qualified name ("/stage/motor"; "" for the root). The
 *  text lives as long as the logger. */
QX_LOG_API int QX_LOG_Logger_GetFullyQualifiedName(QX_LOG_Logger* logger, const char** name,
                                                   size_t* nameLength);

/* ========================================================= settings
 * The settings below are inherited: a logger without its own value takes its
 * nearest ancestor's. Set gives the logger its own value, Clear returns it to
 * inheriting. With recursive set, the own values of all descendants are
 * removed too, so the whole subtree takes the new value. */

/** Sets the level threshold; any 32-bit value is accepted. */
QX_LOG_API int QX_LOG_Logger_SetLogLevel(QX_LOG_Logger* logger, QX_LOG_LogLevel level, bool recursive);
/** Drops the own level. Without any ancestor's own level the logger gets 0. */
QX_LOG_API int QX_LOG_Logger_ClearLogLevel(QX_LOG_Logger* logger, bool recursive);
/** The effective level. */
QX_LOG_API int QX_LOG_Logger_GetLogLevel(QX_LOG_Logger* logger, QX_LOG_LogLevel* level);

/** Switches console output: standard output for every record, standard error
 *  as well from warning up (and the debugger output on Windows while a
 *  debugger is attached). */
QX_LOG_API int QX_LOG_Logger_SetConsoleOutputEnabled(QX_LOG_Logger* logger, bool enabled, bool recursive);
QX_LOG_API int QX_LOG_Logger_ClearConsoleOutputEnabled(QX_LOG_Logger* logger, bool recursive);

/* Console output modes, for QX_LOG_Logger_SetConsoleOutputMode (extension to
 * interface 2.8.1). */
/** No console output (as SetConsoleOutputEnabled with false). */
#define QX_LOG_CONSOLE_OUTPUT_OFF 0
/** Standard output every record, standard error warnings and worse again (as
 *  SetConsoleOutputEnabled with true). */
#define QX_LOG_CONSOLE_OUTPUT_ON 1
/** Records below warning to standard output, warning and worse to standard
 *  error only: each record once ("log-console split"). */
#define QX_LOG_CONSOLE_OUTPUT_SPLIT 2

/** Sets the console output mode, one of QX_LOG_CONSOLE_OUTPUT_*; the debugger
 *  output on Windows gets every record in both ON and SPLIT. Any other mode
 *  gives QX_LOG_RESULT_INVALID_ARGUMENT and changes nothing. The same
 *  inherited setting as SetConsoleOutputEnabled, cleared by
 *  QX_LOG_Logger_ClearConsoleOutputEnabled. An extension to interface
 *  2.8.1. */
QX_LOG_API int QX_LOG_Logger_SetConsoleOutputMode(QX_LOG_Logger* logger, int mode, bool recursive);

/* Console colour choices, for QX_LOG_Logger_SetConsoleColor (extension to
 * interface 2.8.1). Only the level word of a console line is coloured. */
/** The default: colour when the stream is a terminal (Linux: isatty and TERM
 *  neither empty nor "dumb"; Windows: a console) and the environment variable
 *  NO_COLOR is unset or empty. Never into a file or pipe. */
#define QX_LOG_CONSOLE_COLOR_AUTO 0
/** Colour wherever the stream leads, also into files and pipes (as ANSI
 *  escapes), whatever NO_COLOR says. */
#define QX_LOG_CONSOLE_COLOR_ON 1
/** No colour. */
#define QX_LOG_CONSOLE_COLOR_OFF 2

/** Sets the console colour choice, one of QX_LOG_CONSOLE_COLOR_*, an inherited
 *  setting ("log-console-color"); any other value gives
 *  QX_LOG_RESULT_INVALID_ARGUMENT and changes nothing. Clear returns it to
 *  inheriting (AUTO at the root). Extensions to interface 2.8.1. */
QX_LOG_API int QX_LOG_Logger_SetConsoleColor(QX_LOG_Logger* logger, int color, bool recursive);
QX_LOG_API int QX_LOG_Logger_ClearConsoleColor(QX_LOG_Logger* logger, bool recursive);

/** Sets the output file, opened for appending (missing folders are made). An
 *  empty name means "no file", overriding an inherited one. Loggers naming the
 *  same file share it, however they spell it ("logs/a.log", "./logs/a.log").
 *  A file that cannot be opened gives QX_LOG_RESULT_ERROR with the reason; the
 *  logger keeps its previous output. A name with a NUL byte inside gives
 *  QX_LOG_RESULT_INVALID_ARGUMENT ("Invalid argument: filename contains a NUL
 *  byte"), as for every file name setter. Each newly opened file starts with
 *  the stored metadata. Lines arrive whole, also from several processes;
 *  warnings and worse are in the file when the call returns, other lines
 *  within about a second (docs/files.md). The name is used as given: only the
 *  option language expands a leading "{EXE_DIR}/" (an extension to interface 2.8.1, also for
 *  log-important-file). */
QX_LOG_API int QX_LOG_Logger_SetOutputFilename(QX_LOG_Logger* logger, const char* filename,
                                               size_t filenameLength, bool recursive);
/** As QX_LOG_Logger_SetOutputFilename with a size-rotating file: before a line
 *  would take it past maxSize bytes it becomes base.1.ext, base.1.ext becomes
 *  base.2.ext and so on up to base.<maxFiles>.ext: maxFiles backups are kept
 *  besides the current file (0 keeps none: the file begins afresh in place).
 *  rotateOnOpen rotates a non-empty file at once. maxSize 0 and maxFiles above 200000 are refused. A file already in
 *  use keeps the rotation it was opened with. */
QX_LOG_API int QX_LOG_Logger_SetRotatingOutputFilename(QX_LOG_Logger* logger, const char* filename,
                                                       size_t filenameLength, uint64_t maxSize,
                                                       uint64_t maxFiles, bool rotateOnOpen, bool recursive);
QX_LOG_API int QX_LOG_Logger_ClearOutputFilename(QX_LOG_Logger* logger, bool recursive);

/** Sets the important output file, which receives records of warning and up
 *  and no metadata header. Otherwise as QX_LOG_Logger_SetOutputFilename. */
QX_LOG_API int QX_LOG_Logger_SetImportantOutputFilename(QX_LOG_Logger* logger, const char* filename,
                                                        size_t filenameLength, bool recursive);
QX_LOG_API int QX_LOG_Logger_SetImportantRotatingOutputFilename(QX_LOG_Logger* logger, const char* filename,
                                                                size_t filenameLength, uint64_t maxSize,
                                                                uint64_t maxFiles, bool rotateOnOpen,
                                                                bool recursive);
QX_LOG_API int QX_LOG_Logger_ClearImportantOutputFilename(QX_LOG_Logger* logger, bool recursive);

/** The formats of a logger's text outputs (an extension to interface 2.8.1). */
typedef int32_t QX_LOG_Format;
/** "[level] [time] [pid:tid] [logger] message" with CR LF, the line of 2.8.1. */
#define QX_LOG_FORMAT_TEXT ((QX_LOG_Format)0)
/** The same line ending in LF. */
#define QX_LOG_FORMAT_TEXT_LF ((QX_LOG_Format)1)
/** JSON Lines: one UTF-8 object a record, LF-terminated (docs/formats.md). */
#define QX_LOG_FORMAT_JSON ((QX_LOG_Format)2)

/** Sets the format, the sixth inherited setting (an extension to interface
 *  2.8.1; the default is QX_LOG_FORMAT_TEXT): the console and message callback
 *  receive the logger's records in it, and output and important files set
 *  on the logger or on loggers that inherit it afterwards open in it. A file
 *  has one format while it is open: it keeps the one it was opened in (a
 *  file set before the format, or inherited from a logger of another
 *  format, goes on in its own), and setting a file that is open in another
 *  format gives QX_LOG_RESULT_ERROR ("Log file ... is open in the text format
 *  and cannot be written in the json format"), the logger keeping its
 *  previous output. Callback sinks added with QX_LOG_Logger_AddSink keep
 *  their own layout. An unknown format gives QX_LOG_RESULT_INVALID_ARGUMENT. */
QX_LOG_API int QX_LOG_Logger_SetFormat(QX_LOG_Logger* logger, QX_LOG_Format format, bool recursive);
/** Drops the own format; without an ancestor's own format the logger gets
 *  QX_LOG_FORMAT_TEXT. */
QX_LOG_API int QX_LOG_Logger_ClearFormat(QX_LOG_Logger* logger, bool recursive);
/** The effective format. */
QX_LOG_API int QX_LOG_Logger_GetFormat(QX_LOG_Logger* logger, QX_LOG_Format* format);

/** Sets the message callback, the fifth inherited setting: the logger and the
 *  descendants that inherit it deliver every record to callback, with the
 *  library's line format (UTC) in formattedMessage, in the format of the
 *  record's logger (QX_LOG_Logger_SetFormat). A null callback means "no
 *  callback", overriding an inherited one; userData and freeUserData are then
 *  ignored. freeUserData runs exactly once, when the callback is replaced,
 *  cleared or its last logger goes; a replaced callback's free function has
 *  run before this call returns. freeUserData may be null: the release then
 *  calls nothing. Ownership of userData: a null logger
 *  (QX_LOG_RESULT_INVALID_ARGUMENT) leaves it with the caller; any later
 *  failure has already released it (freeUserData called once) or left it
 *  with a callback that is in place, released as above. A free function
 *  run by a set or clear runs on that thread, after the logger's lock has
 *  been released. */
QX_LOG_API int QX_LOG_Logger_SetMessageCallback(QX_LOG_Logger* logger, QX_LOG_MessageCallback callback,
                                                void* userData, QX_LOG_FreeUserDataFunction freeUserData,
                                                bool recursive);
/** Drops the logger's own message callback (or own "no callback"): it and the
 *  descendants that inherit from it take the parent's again. With recursive,
 *  the living descendants' own callbacks are dropped too. Each dropped
 *  callback's freeUserData has run before this call returns. */
QX_LOG_API int QX_LOG_Logger_ClearMessageCallback(QX_LOG_Logger* logger, bool recursive);

/* The two outputs below, their options ("log-journald", "log-syslog") and
 * their setters are extensions to interface 2.8.1. Neither ever makes a
 * logging call wait for the network: each record is copied into a bounded
 * queue (10000 records or 8 MiB) that a thread of the library formats and
 * writes; a record that finds the queue full is
 * dropped (the newest one), counted and reported. A target that is away is
 * reported once through the library's error handling (the next logging call
 * that reaches the output returns QX_LOG_RESULT_ERROR with the text), and
 * when it is back the number of records dropped meanwhile is reported the
 * same way and sent to it as a record of its own. At the last QX_LOG_Deinit,
 * at exit and at unload the thread gets one second to write what is
 * queued; the rest is dropped. Levels become syslog severities: verbose,
 * trace and debug 7, info 6, meta 5, warning 4, error 3, critical 2. See
 * docs/remote-outputs.md. */

/** Sends the logger's records to the systemd journal (Linux), over its native
 *  protocol: to /run/systemd/journal/socket, or with a journalNamespace
 *  (letters, digits, "_", "-", ".", at most 64) to that journal namespace's
 *  /run/systemd/journal.<namespace>/socket. Each entry carries MESSAGE,
 *  PRIORITY, SYSLOG_IDENTIFIER (the program's name), QX_LOGGER (the fully
 *  qualified logger name), TID and, for a named thread, QX_THREAD_NAME;
 *  records larger than a datagram go whole in a sealed memory file. Without a
 *  journal (none running, stopped, restarting) records are dropped and
 *  counted until it is back; on Windows there is none, so the setting only
 *  drops and reports. enabled false is an own value of "no journal",
 *  overriding an inherited one (journalNamespace is then ignored). A bad
 *  namespace gives QX_LOG_RESULT_INVALID_ARGUMENT. Loggers with the same
 *  namespace share one output. */
QX_LOG_API int QX_LOG_Logger_SetJournaldOutput(QX_LOG_Logger* logger, bool enabled,
                                               const char* journalNamespace, size_t namespaceLength,
                                               bool recursive);
QX_LOG_API int QX_LOG_Logger_ClearJournaldOutput(QX_LOG_Logger* logger, bool recursive);

/** Sends the logger's records to a syslog collector as RFC 5424 messages:
 *  target is "unix:PATH" (a Unix datagram socket, Linux), "udp://HOST:PORT"
 *  (one record per datagram, cut at 8000 bytes) or "tcp://HOST:PORT"
 *  (octet-counting framing of RFC 6587); HOST is a name, an IPv4 address or
 *  an IPv6 one in brackets. facility is a name of RFC 5424 ("user", the
 *  default when empty, "daemon", "local0" to "local7", ...). Each message has
 *  APP-NAME (the program's name), PROCID, MSGID "-" and one SD-ELEMENT
 *  [qxlog@32473 logger="..." tid="..." thread="..."], then the message as
 *  UTF-8 after a byte order mark. While the collector is away records wait
 *  in the queue and the library reconnects with backoff (0.1 s doubling to
 *  2 s). target "" or "off" is an own value of "no syslog", overriding an
 *  inherited one. A bad target or facility gives
 *  QX_LOG_RESULT_INVALID_ARGUMENT with the reason. Loggers with the same
 *  target and facility share one output. TLS is left to a local collector
 *  that forwards. */
QX_LOG_API int QX_LOG_Logger_SetSyslogOutput(QX_LOG_Logger* logger, const char* target, size_t targetLength,
                                             const char* facility, size_t facilityLength, bool recursive);
QX_LOG_API int QX_LOG_Logger_ClearSyslogOutput(QX_LOG_Logger* logger, bool recursive);

/* ================================================================ logging */

/** Logs message (messageLength bytes, taken as they are: no formatting, NULs
 *  included; see QX_LOG_MessageCallback for how callbacks receive them) at
 *  level. Only the logger's own outputs receive it. A level outside 0 to 7
 *  writes nothing and returns QX_LOG_RESULT_UNKNOWN_LOG_LEVEL (no message).
 *  Each output is served on its own: one that fails (a full disk, a message
 *  callback sink that throws) is reported on the standard error stream and
 *  skipped, every other output still receives the record, and the call
 *  returns the first failure's code with its text as the last error message
 *  (QX_LOG_RESULT_ERROR for the file and console errors). An extension to
 *  interface 2.8.1: the record is not lost for the outputs after a failing
 *  one. */
QX_LOG_API int QX_LOG_Logger_Log(QX_LOG_Logger* logger, QX_LOG_LogLevel level, const char* message,
                                 size_t messageLength);

/** One key/value field of a record (an extension to interface 2.8.1). Both
 *  texts are UTF-8, taken by their length (no NUL needed; a NUL inside is
 *  kept); a null text with length 0 is empty. */
typedef struct QX_LOG_Field {
  const char* key;
  size_t keyLength;
  const char* value;
  size_t valueLength;
} QX_LOG_Field;

/** What a record carries besides its message (an extension to interface
 *  2.8.1). size is sizeof(QX_LOG_RecordDetails) as the client was built:
 *  later versions only append members, and a library reads only the members
 *  that both it and the client know. */
typedef struct QX_LOG_RecordDetails {
  size_t size;
  /** The source: a NUL-terminated file name and a line above 0, or a null
   *  file for none. function (NUL-terminated) may be null. The texts must
   *  stay valid during the call only. */
  const char* file;
  uint32_t line;
  const char* function;
  /** fieldCount fields, in the order they are written; may be null when
   *  fieldCount is 0. */
  const QX_LOG_Field* fields;
  size_t fieldCount;
} QX_LOG_RecordDetails;

/** Logs a record as QX_LOG_Logger_Log does, with the source and fields of
 *  details (null: none, the same as QX_LOG_Logger_Log). The json format writes
 *  them as members ("file", "line", "function", "fields"); the text formats
 *  append the fields to the line as " {key=value, key=value}", with "\",
 *  ",", "=", "{" and "}" preceded by a backslash and control bytes as \xHH
 *  (docs/formats.md); a record without fields is the plain line. Message
 *  callbacks receive the message as always, the line in the logger's format.
 *  A size smaller than that of interface 2.9.0's struct, or a null text with
 *  a length, gives QX_LOG_RESULT_INVALID_ARGUMENT. An extension to interface
 *  2.8.1. */
QX_LOG_API int QX_LOG_Logger_LogRecord(QX_LOG_Logger* logger, QX_LOG_LogLevel level, const char* message,
                                       size_t messageLength, const QX_LOG_RecordDetails* details);

/** Writes whether a message of level would pass the logger's threshold. */
QX_LOG_API int QX_LOG_Logger_ShouldLog(QX_LOG_Logger* logger, QX_LOG_LogLevel level, bool* shouldLog);

/* ================================================================== sinks */

/** Creates a callback sink around callback and hands out its handle. Attach it
 *  with QX_LOG_Logger_AddSink. It formats with the default local-time layout
 *  "[date time.ms] [name] [level] message" ("[name] " left out for the root).
 *  A null callback returns QX_LOG_RESULT_INVALID_ARGUMENT (no message, *sink
 *  untouched, freeUserData not called). freeUserData runs exactly once, when
 *  the last holder of the sink lets go (the handle, or the last logger it is
 *  attached to); if creation fails after the arguments were accepted, it has
 *  run once before the error code is returned. freeUserData may be null: the
 *  release then calls nothing. Refused calls (QX_LOG_RESULT_INVALID_ARGUMENT,
 *  QX_LOG_RESULT_NOT_INITIALIZED, QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK)
 *  never call it: userData stays the caller's. Guarded, needs init. */
QX_LOG_API int QX_LOG_Sink_CreateCallbackSink(QX_LOG_MessageCallback callback, void* userData,
                                              QX_LOG_FreeUserDataFunction freeUserData, QX_LOG_Sink** sink);

/** Releases one reference of the sink handle. Does not detach the sink from
 *  loggers: remove it there first to stop delivery. The sink's freeUserData
 *  runs here when no logger holds the sink any more, else when the last one
 *  lets go. A null or unregistered handle (never created, or already freed)
 *  gives QX_LOG_RESULT_INVALID_ARGUMENT with a message. Guarded, needs init. */
QX_LOG_API int QX_LOG_Sink_Free(QX_LOG_Sink* sink);

/** Called inside a QX_LOG_MessageCallback (of a message callback or of a
 *  callback sink), writes the lengths in bytes of the message and
 *  formattedMessage that call was given, NULs inside them included. Either
 *  pointer may be null. Outside such a call (on a thread that delivers no
 *  record right now) returns QX_LOG_RESULT_ERROR with a message. Takes no
 *  lock and needs no initialisation. An extension to interface 2.8.1. */
QX_LOG_API int QX_LOG_GetCallbackRecordLengths(size_t* messageLength, size_t* formattedMessageLength);

/** Adds the sink to the logger and all its living descendants; loggers made
 *  below later start with it. A sink handle that is not registered (already
 *  given to QX_LOG_Sink_Free, or not from this library) gives
 *  QX_LOG_RESULT_INVALID_ARGUMENT with a message, here and in
 *  QX_LOG_Logger_RemoveSink: remove a sink before freeing its handle. An
 *  extension to interface 2.8.1. */
QX_LOG_API int QX_LOG_Logger_AddSink(QX_LOG_Logger* logger, QX_LOG_Sink* sink);
/** Removes the sink from the logger and all its living descendants. */
QX_LOG_API int QX_LOG_Logger_RemoveSink(QX_LOG_Logger* logger, QX_LOG_Sink* sink);

/* =============================================================== metadata
 * Metadata is logged at once as a meta record and stored; every newly opened
 * output file (also after each rotation) starts with all stored records
 * (important files excepted). Setting an item again logs it again and
 * replaces the stored value in its place. A logger that is switched off logs
 * nothing but still stores; the items of a destroyed logger leave later
 * headers. Texts are copied, taken by their length (no NUL needed), may be
 * empty and may be null when their length is 0; null with a nonzero length
 * gives QX_LOG_RESULT_INVALID_ARGUMENT. These functions need no
 * initialisation, take no library lock and work inside tree change
 * callbacks. */

/** Records the logger's display name ("QuorvixLog.LoggerDisplayName:<name>"). */
QX_LOG_API int QX_LOG_Logger_SetDisplayName(QX_LOG_Logger* logger, const char* name, size_t nameLength);
/** Records a key/value pair of the logger ("<key>:<value>"); a key set again
 *  keeps its place with the new value. */
QX_LOG_API int QX_LOG_Logger_SetUserMetadata(QX_LOG_Logger* logger, const char* key, size_t keyLength,
                                             const char* value, size_t valueLength);
/** Names a thread ("QuorvixLog.ThreadName:<id>:<name>", logged by the root). */
QX_LOG_API int QX_LOG_SetThreadName(uint64_t threadId, const char* name, size_t nameLength);
/** Names the calling thread; its id is the one that its log lines show. */
QX_LOG_API int QX_LOG_SetCurrentThreadName(const char* name, size_t nameLength);
/** Forgets a thread's name; logs nothing. */
QX_LOG_API int QX_LOG_ClearThreadName(uint64_t threadId);
/** Forgets the calling thread's name. */
QX_LOG_API int QX_LOG_ClearCurrentThreadName(void);

/* ========================================================== subscriptions */

/** Subscribes to the creation and removal of loggers. Either callback may be
 *  null. With notifyExisting, onLoggerCreated is called at once for every
 *  living logger, the root ("") first, parents before children. reserved is
 *  kept and never used. *subscriptionId (may be null) receives the id: 1 for
 *  the first subscription, never reused. Guarded, needs init. */
QX_LOG_API int QX_LOG_SubscribeToLoggerTreeChanges(void* userData, QX_LOG_LoggerTreeCallback onLoggerCreated,
                                                   QX_LOG_LoggerTreeCallback onLoggerRemoved, void* reserved,
                                                   bool notifyExisting, uint32_t* subscriptionId);

/** Removes a subscription; an unknown id gives QX_LOG_RESULT_INVALID_ARGUMENT
 *  and "Could not find logger tree subscription id <id>". Returns only after
 *  any call of the subscription's callbacks running on another thread has
 *  returned, so userData may be released then (the library never releases
 *  it). Subscriptions still registered at unload are dropped without any call.
 *  Guarded (does not need init). */
QX_LOG_API int QX_LOG_UnsubscribeFromLoggerTreeChanges(uint32_t subscriptionId);

QX_LOG_END_DECLS

#endif /* QUORVIXLOG_H */
