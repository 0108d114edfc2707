// Exports that create, find and free loggers, and read their names.
#include <string>

#include "QuorvixLog.h"
#include "common/Limits.h"
#include "config/ConfiguredSettings.h"
#include "config/OptionParser.h"
#include "interface/Arguments.h"
#include "interface/Frames.h"

using namespace QuorvixLog;

// The core's limits must be the header's.
static_assert(maxNameLength == QX_LOG_MAX_NAME_LENGTH && maxNameDepth == QX_LOG_MAX_NAME_DEPTH &&
              maxConfigFileSize == QX_LOG_MAX_CONFIG_FILE_SIZE);

namespace {

// Counts one reference on the node's handle and writes it out; a null handle
// for an empty reference (a finder that found nothing).
int handOut(LibraryState& state, LoggerNode::Ptr node, QX_LOG_Logger*& out) {
  out = state.loggerHandles.acquire(std::move(node));
  return QX_LOG_RESULT_OK;
}

// Called with the library lock held: a released parent is refused, not read.
LoggerNode& parentNode(const LibraryState& state, QX_LOG_Logger* parent) {
  return *registeredHandle(state.loggerHandles, parent, "parent", "logger").logger;
}

using MakeByName = LoggerNode::Ptr (*)(std::string_view name);
using MakeSubLogger = LoggerNode::Ptr (LoggerNode::*)(std::string_view component);

// The creators and finders by full name: make (create, find or both) under
// the library lock, then hand out the node's handle.
int handOutByName(const char* name, size_t nameLength, QX_LOG_Logger** logger, MakeByName make) {
  return libraryInitFrame([&](LibraryState& state) {
    QX_LOG_Logger*& out = required(logger, "logger");
    return handOut(state, make(textArgument(name, nameLength, "name")), out);
  });
}

int handOutSubLogger(QX_LOG_Logger* parent, const char* name, size_t nameLength, QX_LOG_Logger** logger,
                     MakeSubLogger make) {
  return libraryInitFrame([&](LibraryState& state) {
    LoggerNode& node = parentNode(state, parent);
    QX_LOG_Logger*& out = required(logger, "logger");
    return handOut(state, (node.*make)(textArgument(name, nameLength, "name")), out);
  });
}

// The options are parsed before the guard and the lock: a parse error creates
// nothing.
int handOutByNameWithOptions(const char* name, size_t nameLength, const char* options, size_t optionsLength,
                             QX_LOG_Logger** logger, MakeByName make) {
  return boundaryFrame([&] {
    const std::string_view loggerName = textArgument(name, nameLength, "name");
    QX_LOG_Logger*& out = required(logger, "logger");
    ConfigurationRun run;
    run.currentName = std::string(loggerName);
    parseOptions(run, optionTextArgument(options, optionsLength));
    return withInitializedLibraryLock([&](LibraryState& state) {
      LoggerNode::Ptr node = make(loggerName);
      applyRun(run);
      return handOut(state, std::move(node), out);
    });
  });
}

// Writes a name the node owns; it lives as long as the node.
int writeName(std::string_view name, const char** text, size_t* length) {
  const char*& outText = required(text, "name");
  size_t& outLength = required(length, "nameLength");
  outText = name.data();
  outLength = name.size();
  return QX_LOG_RESULT_OK;
}

}  // namespace

extern "C" {

QX_LOG_API int QX_LOG_Logger_Create(const char* name, size_t nameLength, QX_LOG_Logger** logger) {
  return handOutByName(name, nameLength, logger, &createLogger);
}

QX_LOG_API int QX_LOG_Logger_Get(const char* name, size_t nameLength, QX_LOG_Logger** logger) {
  return handOutByName(name, nameLength, logger, &findLogger);
}

QX_LOG_API int QX_LOG_Logger_GetOrCreate(const char* name, size_t nameLength, QX_LOG_Logger** logger) {
  return handOutByName(name, nameLength, logger, &getOrCreateLogger);
}

QX_LOG_API int QX_LOG_Logger_CreateSubLogger(QX_LOG_Logger* parent, const char* name, size_t nameLength,
                                             QX_LOG_Logger** logger) {
  return handOutSubLogger(parent, name, nameLength, logger, &LoggerNode::createSubLogger);
}

QX_LOG_API int QX_LOG_Logger_GetSubLogger(QX_LOG_Logger* parent, const char* name, size_t nameLength,
                                          QX_LOG_Logger** logger) {
  return handOutSubLogger(parent, name, nameLength, logger, &LoggerNode::getSubLogger);
}

QX_LOG_API int QX_LOG_Logger_GetOrCreateSubLogger(QX_LOG_Logger* parent, const char* name, size_t nameLength,
                                                  QX_LOG_Logger** logger) {
  return handOutSubLogger(parent, name, nameLength, logger, &LoggerNode::getOrCreateSubLogger);
}

QX_LOG_API int QX_LOG_Logger_CreateWithOptions(const char* name, size_t nameLength, const char* options,
                                               size_t optionsLength, QX_LOG_Logger** logger) {
  return handOutByNameWithOptions(name, nameLength, options, optionsLength, logger, &createLogger);
}

QX_LOG_API int QX_LOG_Logger_GetOrCreateWithOptions(const char* name, size_t nameLength, const char* options,
                                                    size_t optionsLength, QX_LOG_Logger** logger) {
  return handOutByNameWithOptions(name, nameLength, options, optionsLength, logger, &getOrCreateLogger);
}

// The sub-logger exists before its options are parsed; on a parse or apply
// error no handle is handed out and the node lives on only if something else
// holds it.
QX_LOG_API int QX_LOG_Logger_CreateSubLoggerWithOptions(QX_LOG_Logger* parent, const char* name, size_t nameLength,
                                                        const char* options, size_t optionsLength,
                                                        QX_LOG_Logger** logger) {
  return libraryInitFrame([&](LibraryState& state) {
    LoggerNode& parentLogger = parentNode(state, parent);
    QX_LOG_Logger*& out = required(logger, "logger");
    LoggerNode::Ptr node = parentLogger.createSubLogger(textArgument(name, nameLength, "name"));
    ConfigurationRun run;
    run.currentName = std::string(node->fullyQualifiedName());
    parseOptions(run, optionTextArgument(options, optionsLength));
    applyRun(run);
    return handOut(state, std::move(node), out);
  });
}

// An unregistered handle (already released, or not from this library) is
// recognised without dereferencing it.
QX_LOG_API int QX_LOG_Logger_Free(QX_LOG_Logger* logger) {
  return libraryInitFrame([&](LibraryState& state) {
    // A copy: releasing the last count destroys the record that holds the field.
    const LoggerNode::Ptr node = registeredHandle(state.loggerHandles, logger, "logger", "logger").logger;
    state.loggerHandles.release(node);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_GetName(QX_LOG_Logger* logger, const char** name, size_t* nameLength) {
  return boundaryFrame([&] { return writeName(required(logger, "logger").logger->name(), name, nameLength); });
}

QX_LOG_API int QX_LOG_Logger_GetFullyQualifiedName(QX_LOG_Logger* logger, const char** name, size_t* nameLength) {
  return boundaryFrame(
      [&] { return writeName(required(logger, "logger").logger->fullyQualifiedName(), name, nameLength); });
}

}  // extern "C"
