// Exports of the inherited settings. They take no library lock: each runs on
// the logger's own lock and may be called from anywhere, also from inside a
// tree change callback.
#include <optional>
#include <string>
#include <string_view>

#include "QuorvixLog.h"
#include "common/ConsoleChoices.h"
#include "common/Rotation.h"
#include "interface/Arguments.h"
#include "interface/Frames.h"
#include "outputs/format/RecordFormat.h"
#include "outputs/journal/JournalOutput.h"
#include "outputs/syslog/SyslogTarget.h"

using namespace QuorvixLog;

namespace {

// Sets, clears and reads the settings of a single logger for C callers. Each export enters the
// error boundary, resolves the handle to its node through loggerOf, turns the C arguments into the
// core's types and calls one method of the node, passing on the recursive flag where there is one.
// The argument helpers throw on text they refuse, and they run before the setter is entered, so a
// refused call leaves the setting as it was. The handle is dereferenced without a registry lookup,
// so it must still be live.
LoggerNode& loggerOf(QX_LOG_Logger* logger) { return *required(logger, "logger").logger; }

// A NUL inside would end the name early at the system call and open another
// file than the one named.
std::string_view filenameArgument(const char* filename, size_t filenameLength) {
  const std::string_view name = textArgument(filename, filenameLength, "filename");
  // The search covers the whole given length, not just the part before the first NUL: "a.log\0b"
  // with length 7 has its NUL at index 5 and is refused, instead of opening "a.log".
  if (name.find('\0') != std::string_view::npos) {
    throw InvalidArgumentException("Invalid argument: filename contains a NUL byte");
  }
  return name;
}

std::optional<JournalTarget> journalArgument(bool enabled, const char* journalNamespace, size_t namespaceLength) {
  // Read before the enabled test, so the pointer and length go through the argument check even
  // when the journal is being turned off. The rules for the name itself apply only when it is
  // turned on.
  const std::string name(textArgument(journalNamespace, namespaceLength, "journalNamespace"));
  // An empty optional is the explicit "off" given to the setter. It is not the same request as
  // clearing, which has its own export.
  if (!enabled) return std::nullopt;
  const std::string refusal = journalNamespaceRefusal(name);
  if (!refusal.empty()) throw InvalidArgumentException("Invalid argument: journalNamespace: " + refusal);
  return JournalTarget{name, {}};
}

std::optional<SyslogTarget> syslogArgument(const char* target, size_t targetLength, const char* facility,
                                           size_t facilityLength) {
  const std::string_view text = textArgument(target, targetLength, "target");
  const std::string_view facilityName = textArgument(facility, facilityLength, "facility");
  // Both texts have been through the argument check by now, but the facility's content is not
  // looked at when the output is turned off. The comparison is exact: "off" ends here, while "OFF"
  // goes on to the parser as a target.
  if (text.empty() || text == "off") return std::nullopt;
  std::string refusal;
  auto parsed = parseSyslogTarget(text, facilityName, refusal);
  // The parser reports failure by an empty result and puts the reason in refusal. Returning that
  // empty result instead of throwing would turn a mistyped target into "off".
  if (!parsed) throw InvalidArgumentException("Invalid argument: target: " + refusal);
  return parsed;
}

}  // namespace

extern "C" {

QX_LOG_API int QX_LOG_Logger_SetLogLevel(QX_LOG_Logger* logger, QX_LOG_LogLevel level, bool recursive) {
  return boundaryFrame([&] {
    loggerOf(logger).setLogLevel(level, recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_ClearLogLevel(QX_LOG_Logger* logger, bool recursive) {
  return boundaryFrame([&] {
    loggerOf(logger).clearLogLevel(recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_GetLogLevel(QX_LOG_Logger* logger, QX_LOG_LogLevel* level) {
  return boundaryFrame([&] {
    LoggerNode& node = loggerOf(logger);
    // The logger is resolved in its own statement first, so when both pointers are null the error
    // names the logger.
    required(level, "level") = node.getLogLevel();
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetConsoleOutputEnabled(QX_LOG_Logger* logger, bool enabled, bool recursive) {
  return boundaryFrame([&] {
    // False is a value of its own here, an explicit "disabled". To drop the setting instead, the
    // caller uses the clear export below.
    loggerOf(logger).setConsoleOutputEnabled(enabled, recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_ClearConsoleOutputEnabled(QX_LOG_Logger* logger, bool recursive) {
  return boundaryFrame([&] {
    loggerOf(logger).clearConsoleOutputEnabled(recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetConsoleOutputMode(QX_LOG_Logger* logger, int mode, bool recursive) {
  return boundaryFrame([&] {
    LoggerNode& node = loggerOf(logger);
    // The number is converted to the core's choice while the arguments are evaluated, so the
    // setter receives a typed choice and not the caller's raw integer.
    node.setConsoleOutput(choiceArgument(consoleOutputFromNumber(mode), "mode"), recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetConsoleColor(QX_LOG_Logger* logger, int color, bool recursive) {
  return boundaryFrame([&] {
    LoggerNode& node = loggerOf(logger);
    node.setConsoleColor(choiceArgument(consoleColorFromNumber(color), "color"), recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_ClearConsoleColor(QX_LOG_Logger* logger, bool recursive) {
  return boundaryFrame([&] {
    loggerOf(logger).clearConsoleColor(recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetOutputFilename(QX_LOG_Logger* logger, const char* filename, size_t filenameLength,
                                               bool recursive) {
  return boundaryFrame([&] {
    LoggerNode& node = loggerOf(logger);
    // The empty optional means no rotation. The plain and the rotating export share this setter,
    // so they write one setting, and a single clear export serves both.
    node.setOutputFile(filenameArgument(filename, filenameLength), std::nullopt, recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetRotatingOutputFilename(QX_LOG_Logger* logger, const char* filename,
                                                       size_t filenameLength, uint64_t maxSize, uint64_t maxFiles,
                                                       bool rotateOnOpen, bool recursive) {
  return boundaryFrame([&] {
    LoggerNode& node = loggerOf(logger);
    // The values are matched to Rotation by position. maxSize and maxFiles have the same type, so
    // swapping them, here or in the struct, would still compile and exchange the size limit with
    // the file count.
    node.setOutputFile(filenameArgument(filename, filenameLength), Rotation{maxSize, maxFiles, rotateOnOpen},
                       recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_ClearOutputFilename(QX_LOG_Logger* logger, bool recursive) {
  return boundaryFrame([&] {
    loggerOf(logger).clearOutputFile(recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetImportantOutputFilename(QX_LOG_Logger* logger, const char* filename,
                                                        size_t filenameLength, bool recursive) {
  return boundaryFrame([&] {
    LoggerNode& node = loggerOf(logger);
    // The important file has its own setter and clear, apart from the ordinary output file, so
    // changing one through these exports does not name the other.
    node.setImportantFile(filenameArgument(filename, filenameLength), std::nullopt, recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetImportantRotatingOutputFilename(QX_LOG_Logger* logger, const char* filename,
                                                                size_t filenameLength, uint64_t maxSize,
                                                                uint64_t maxFiles, bool rotateOnOpen, bool recursive) {
  return boundaryFrame([&] {
    LoggerNode& node = loggerOf(logger);
    node.setImportantFile(filenameArgument(filename, filenameLength), Rotation{maxSize, maxFiles, rotateOnOpen},
                          recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_ClearImportantOutputFilename(QX_LOG_Logger* logger, bool recursive) {
  return boundaryFrame([&] {
    loggerOf(logger).clearImportantFile(recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetFormat(QX_LOG_Logger* logger, QX_LOG_Format format, bool recursive) {
  return boundaryFrame([&] {
    LoggerNode& node = loggerOf(logger);
    const std::optional<RecordFormat> known = recordFormatFromNumber(format);
    // The number is put into the message because the caller passed a plain value that has no name
    // to report. The throw comes before setFormat, so the old format stays.
    if (!known) throw InvalidArgumentException("Invalid argument: unknown format " + std::to_string(format));
    node.setFormat(*known, recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetJournaldOutput(QX_LOG_Logger* logger, bool enabled, const char* journalNamespace,
                                               size_t namespaceLength, bool recursive) {
  return boundaryFrame([&] {
    LoggerNode& node = loggerOf(logger);
    // With enabled false this still calls the setter, with an empty target, so the logger is told
    // "no journal" rather than having its setting cleared.
    node.setJournalOutput(journalArgument(enabled, journalNamespace, namespaceLength), recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_ClearFormat(QX_LOG_Logger* logger, bool recursive) {
  return boundaryFrame([&] {
    loggerOf(logger).clearFormat(recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_ClearJournaldOutput(QX_LOG_Logger* logger, bool recursive) {
  return boundaryFrame([&] {
    loggerOf(logger).clearJournalOutput(recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_GetFormat(QX_LOG_Logger* logger, QX_LOG_Format* format) {
  return boundaryFrame([&] {
    const RecordFormat effective = loggerOf(logger).getFormat();
    // The cast relies on RecordFormat having the same numbers as the header's formats. It is the
    // way back from recordFormatFromNumber in the setter, so a new format must keep both
    // directions in step.
    required(format, "format") = static_cast<QX_LOG_Format>(effective);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetSyslogOutput(QX_LOG_Logger* logger, const char* target, size_t targetLength,
                                             const char* facility, size_t facilityLength, bool recursive) {
  return boundaryFrame([&] {
    LoggerNode& node = loggerOf(logger);
    // Target and facility are parsed together into one value, so they are replaced together: a
    // call cannot change the facility and keep the earlier target.
    node.setSyslogOutput(syslogArgument(target, targetLength, facility, facilityLength), recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_ClearSyslogOutput(QX_LOG_Logger* logger, bool recursive) {
  return boundaryFrame([&] {
    loggerOf(logger).clearSyslogOutput(recursive);
    return QX_LOG_RESULT_OK;
  });
}

}  // extern "C"
