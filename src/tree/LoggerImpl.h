// One node of the logger tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interface/LogLevels.h"
#include "tree/MessageCallback.h"

namespace spdlog {
class logger;
namespace sinks {
class sink;
}  // namespace sinks
}  // namespace spdlog

namespace QuorvixLog {

using SinkPtr = std::shared_ptr<spdlog::sinks::sink>;

class LoggerImpl : public std::enable_shared_from_this<LoggerImpl> {
 public:
  using Ptr = std::shared_ptr<LoggerImpl>;

  ~LoggerImpl();
  LoggerImpl(const LoggerImpl&) = delete;
  LoggerImpl& operator=(const LoggerImpl&) = delete;

  // --- the tree
  Ptr createSubLogger(std::string_view component);       // NameCollisionException
  Ptr getSubLogger(std::string_view component);          // empty when absent
  Ptr getOrCreateSubLogger(std::string_view component);
  std::string_view name() const noexcept;                // NUL-terminated
  std::string_view fullyQualifiedName() const noexcept;  // NUL-terminated
  // The living direct children, taken under this node's lock.
  std::vector<Ptr> livingChildren();

  // --- inherited settings
  void setLogLevel(LogLevel level, bool recursive);
  void clearLogLevel(bool recursive);
  void setConsoleOutputEnabled(bool enabled, bool recursive);
  void clearConsoleOutputEnabled(bool recursive);
  void setOutputFilename(std::string_view filename, bool recursive);
  void setRotatingOutputFilename(std::string_view filename, std::uint64_t maxSize, std::uint64_t maxFiles,
                                 bool rotateOnOpen, bool recursive);
  void clearOutputFilename(bool recursive);
  void setImportantOutputFilename(std::string_view filename, bool recursive);
  void setImportantRotatingOutputFilename(std::string_view filename, std::uint64_t maxSize,
                                          std::uint64_t maxFiles, bool rotateOnOpen, bool recursive);
  void clearImportantOutputFilename(bool recursive);
  void setMessageCallback(MessageCallback callback, bool recursive);  // empty callback: own value "none"
  void clearMessageCallback(bool recursive);

  // --- added sinks, over the living subtree
  void addSink(const SinkPtr& sink);
  void removeSink(const SinkPtr& sink);

  // --- logging; no lock, no lookup
  void logMessage(LogLevel level, std::string_view message);
  bool shouldLog(LogLevel level) const noexcept;
  LogLevel getLogLevel() const noexcept;

 private:
  struct State;
  friend struct State;
  LoggerImpl(Ptr parent, std::string_view component);
  std::unique_ptr<State> state_;
  friend Ptr getRootLogger();
};

// --- name-based tree operations
LoggerImpl::Ptr getRootLogger();
LoggerImpl::Ptr findLogger(std::string_view name);         // InvalidNameException
LoggerImpl::Ptr createLogger(std::string_view name);       // NameCollisionException, InvalidNameException
LoggerImpl::Ptr getOrCreateLogger(std::string_view name);  // InvalidNameException
std::vector<std::string> splitLoggerName(std::string_view name);

}  // namespace QuorvixLog
