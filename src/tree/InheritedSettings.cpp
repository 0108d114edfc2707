// The inherited settings: set, clear, push down the tree, inherit.
//
// Concurrency. Own flags and effective values change only with the node's
// lock held, and a push locks each child (ancestor before descendant) before
// it changes it. The walk up for an inherited value must not take ancestor
// locks (that would be descendant before ancestor), so it reads ancestors'
// own flags and effective values through atomics instead: a setter stores the
// own flag before it pushes the value, and the walk reads the flag before the
// value. What the walk sees may already be outdated when it is used, but the
// change that outdated it is still on its way down: its push has to take this
// node's lock, which the clear holds, and then finds the node with a value
// that differs from the new one and corrects it. If instead that push passed
// this node before, it released this node's lock after its stores, so the
// clear, which took the lock after it, sees them. Either way the node ends
// with the value of the last change.
#include <string>

#include "common/SpdlogLevel.h"
#include "outputs/callback/CallbackSink.h"
#include "outputs/console/ConsoleSinks.h"
#include "outputs/file/FileOutput.h"
#include "outputs/journal/JournalOutput.h"
#include "outputs/syslog/SyslogOutput.h"
#include "tree/LoggerNode.h"
#include "tree/NodeSinks.h"
#include "tree/TreeHooks.h"

namespace QuorvixLog {

struct SettingOps {
  struct LogLevelSetting {
    using Value = LogLevel;
    // A clear with no own level above gives verbose, though a fresh root
    // starts at info.
    static Value fallback() { return Level::Verbose; }
    static std::atomic<bool>& own(LoggerNode& node) { return node.hasOwnLogLevel_; }
    static Value effective(const LoggerNode& node) { return node.logLevel_.load(); }
    static void change(LoggerNode& node, Value, Value value) {
      node.logLevel_.store(value);
      node.logger_.set_level(spdlogLevel(value));
    }
  };

  // A node's console sinks follow its output and its colour: a change of
  // either swaps the sinks of the old pair for those of the new one. Both
  // change under the node's lock, so each reads the other's current value.
  static void swapConsoleSinks(LoggerNode& node, ConsoleOutput oldOutput, ConsoleColor oldColor, ConsoleOutput output,
                               ConsoleColor color) {
    for (const SinkPtr& sink : consoleSinks(oldOutput, oldColor)) node.sinks_.remove(sink);
    for (const SinkPtr& sink : consoleSinks(output, color)) node.sinks_.addWithRecordFormat(sink);
  }

  struct ConsoleSetting {
    using Value = ConsoleOutput;
    static Value fallback() { return ConsoleOutput::Off; }
    static std::atomic<bool>& own(LoggerNode& node) { return node.hasOwnConsoleOutput_; }
    static Value effective(const LoggerNode& node) { return node.consoleOutput_.load(); }
    static void change(LoggerNode& node, Value old, Value output) {
      node.consoleOutput_.store(output);
      const ConsoleColor color = node.consoleColor_.load();
      swapConsoleSinks(node, old, color, output, color);
    }
  };

  struct ConsoleColorSetting {
    using Value = ConsoleColor;
    static Value fallback() { return ConsoleColor::Auto; }
    static std::atomic<bool>& own(LoggerNode& node) { return node.hasOwnConsoleColor_; }
    static Value effective(const LoggerNode& node) { return node.consoleColor_.load(); }
    static void change(LoggerNode& node, Value old, Value color) {
      node.consoleColor_.store(color);
      const ConsoleOutput output = node.consoleOutput_.load();
      swapConsoleSinks(node, output, old, output, color);
    }
  };

  // The log format: what the node's records ask of the shared sinks, and the
  // format of the files the node opens from now on.
  struct FormatSetting {
    using Value = RecordFormat;
    static Value fallback() { return RecordFormat::Text; }
    static std::atomic<bool>& own(LoggerNode& node) { return node.hasOwnFormat_; }
    static Value effective(const LoggerNode& node) { return node.format_.load(); }
    static void change(LoggerNode& node, Value, Value format) { node.format_.store(format); }
  };

  // The three sink settings differ only in the fields they use and in whether
  // their sinks take the format of each record (a message callback) or have
  // their own (the files).
  template <std::atomic<bool> LoggerNode::*Own, SinkPtr LoggerNode::*Sink, bool PerRecordFormat>
  struct SinkSetting {
    using Value = SinkPtr;
    static Value fallback() { return nullptr; }
    static std::atomic<bool>& own(LoggerNode& node) { return node.*Own; }
    static Value effective(const LoggerNode& node) { return std::atomic_load(&(node.*Sink)); }
    static void change(LoggerNode& node, const Value& old, const Value& sink) {
      std::atomic_store(&(node.*Sink), sink);
      if (old) node.sinks_.remove(old);
      if (!sink) return;
      if (PerRecordFormat) {
        node.sinks_.addWithRecordFormat(sink);
      } else {
        node.sinks_.add(sink);
      }
    }
  };
  using OutputFileSetting = SinkSetting<&LoggerNode::hasOwnOutputFile_, &LoggerNode::outputFileSink_, false>;
  using ImportantFileSetting = SinkSetting<&LoggerNode::hasOwnImportantFile_, &LoggerNode::importantFileSink_, false>;
  using MessageCallbackSetting =
      SinkSetting<&LoggerNode::hasOwnMessageCallback_, &LoggerNode::messageCallbackSink_, true>;
  // The remote outputs format their records themselves (their protocols).
  using JournalSetting = SinkSetting<&LoggerNode::hasOwnJournalOutput_, &LoggerNode::journalSink_, false>;
  using SyslogSetting = SinkSetting<&LoggerNode::hasOwnSyslogOutput_, &LoggerNode::syslogSink_, false>;

  // Makes value the node's effective value and carries it to every living
  // descendant that inherits it. The node's lock is held. A recursive set or
  // clear passes forced: it removes each descendant's own value as it reaches
  // it, so that the whole living subtree is walked once, not once to clear
  // and once more to push (for a large tree each visit is a cache miss).
  template <typename S>
  static void push(LoggerNode& node, const typename S::Value& value, bool forced, LoggerNode::HeldNodes& held) {
    if (!adopt<S>(node, value, forced)) return;
    node.walkLivingSubtreeLocked(held, [&](LoggerNode& child) {
      if (forced) S::own(child).store(false);
      return !S::own(child).load() && adopt<S>(child, value, forced);
    });
  }

  // Makes value the node's effective value; whether the push goes on below it.
  template <typename S>
  static bool adopt(LoggerNode& node, const typename S::Value& value, bool forced) {
    const typename S::Value old = S::effective(node);
    const bool differs = !(old == value);
    if (differs) S::change(node, old, value);
    return differs || forced;
  }

  // Removes the own values of the living descendants; the node's lock is held.
  template <typename S>
  static void clearOwnBelow(LoggerNode& node, LoggerNode::HeldNodes& held) {
    node.walkLivingSubtreeLocked(held, [](LoggerNode& child) {
      S::own(child).store(false);
      return true;
    });
  }

  // Lock-free walk up; see the comment at the top of this file.
  template <typename S>
  static typename S::Value inherited(const LoggerNode& node) {
    for (LoggerNode* ancestor = node.parent_.get(); ancestor != nullptr; ancestor = ancestor->parent_.get()) {
      if (S::own(*ancestor).load()) return S::effective(*ancestor);
    }
    return S::fallback();
  }

  // makeValue may throw (a file that cannot be opened): the node's own flag is
  // set by then and, for a recursive set, the subtree's are cleared; the
  // effective values stay unchanged. Otherwise the forced push clears the
  // subtree's own flags on its way down.
  template <typename S, typename MakeValue>
  static void set(LoggerNode& node, bool recursive, MakeValue makeValue) {
    LoggerNode::HeldNodes held;  // released after the lock
    std::lock_guard<std::mutex> lock(node.mutex_);
    S::own(node).store(true);
    typename S::Value value{};
    try {
      value = makeValue();
    } catch (...) {
      if (recursive) clearOwnBelow<S>(node, held);
      throw;
    }
    push<S>(node, value, recursive, held);
  }

  template <typename S>
  static void clear(LoggerNode& node, bool recursive) {
    LoggerNode::HeldNodes held;  // released after the lock
    std::lock_guard<std::mutex> lock(node.mutex_);
    S::own(node).store(false);
    push<S>(node, inherited<S>(node), recursive, held);
  }

  // A new child takes its parent's effective values, the parent's lock held.
  template <typename S>
  static void inherit(LoggerNode& child, const LoggerNode& parent) {
    LoggerNode::HeldNodes none;  // a new node has no children yet
    push<S>(child, S::effective(parent), false, none);
  }

  template <typename... Settings>
  struct SettingList {
    static void inheritAll(LoggerNode& child, const LoggerNode& parent) { (inherit<Settings>(child, parent), ...); }
  };
  // Every inherited setting, in the order a new child takes them: a new kind
  // of output is its setting struct above and its entry here. The colour
  // comes before the console output, so that a new child joins the console
  // sinks of its colour at once.
  using InheritedSettings =
      SettingList<FormatSetting, LogLevelSetting, ConsoleColorSetting, ConsoleSetting, OutputFileSetting,
                  ImportantFileSetting, MessageCallbackSetting, JournalSetting, SyslogSetting>;
};

void LoggerNode::initialiseFromParent() {
  std::lock_guard<std::mutex> lock(mutex_);
  addedSinks_ = parent_->addedSinks_;
  for (const SinkPtr& sink : addedSinks_) sinks_.add(sink);
  SettingOps::InheritedSettings::inheritAll(*this, *parent_);
}

namespace {

// Read at every open: tests install the hooks after the first file. One
// function a format, as the file writer takes a plain function.
template <RecordFormat Format>
std::string outputFileHeaderIn() {
  const auto header = treeHooks().outputFileHeader;
  return header == nullptr ? std::string() : header(Format);
}

HeaderSource outputFileHeaderSource(RecordFormat format) {
  switch (format) {
    case RecordFormat::TextLf:
      return outputFileHeaderIn<RecordFormat::TextLf>;
    case RecordFormat::Json:
      return outputFileHeaderIn<RecordFormat::Json>;
    case RecordFormat::Text:
      break;
  }
  return outputFileHeaderIn<RecordFormat::Text>;
}

// An empty file name is an own value of "no file". The file opens in the
// node's format; makeValue runs with the node's lock held.
auto fileOrNone(LoggerNode& node, FileRole role, std::string_view name, const std::optional<Rotation>& rotation) {
  return [&node, role, name, &rotation]() -> SinkPtr {
    if (name.empty()) return nullptr;
    const RecordFormat format = node.getFormat();
    return fileOutput(role, name, rotation, outputFileHeaderSource(format), format);
  };
}

}  // namespace

void LoggerNode::setLogLevel(LogLevel level, bool recursive) {
  SettingOps::set<SettingOps::LogLevelSetting>(*this, recursive, [level] { return level; });
}
void LoggerNode::clearLogLevel(bool recursive) { SettingOps::clear<SettingOps::LogLevelSetting>(*this, recursive); }

void LoggerNode::setConsoleOutputEnabled(bool enabled, bool recursive) {
  setConsoleOutput(enabled ? ConsoleOutput::Both : ConsoleOutput::Off, recursive);
}
void LoggerNode::setConsoleOutput(ConsoleOutput output, bool recursive) {
  SettingOps::set<SettingOps::ConsoleSetting>(*this, recursive, [output] { return output; });
}
void LoggerNode::clearConsoleOutputEnabled(bool recursive) {
  SettingOps::clear<SettingOps::ConsoleSetting>(*this, recursive);
}

void LoggerNode::setConsoleColor(ConsoleColor color, bool recursive) {
  SettingOps::set<SettingOps::ConsoleColorSetting>(*this, recursive, [color] { return color; });
}
void LoggerNode::clearConsoleColor(bool recursive) {
  SettingOps::clear<SettingOps::ConsoleColorSetting>(*this, recursive);
}

void LoggerNode::setOutputFile(std::string_view name, const std::optional<Rotation>& rotation, bool recursive) {
  SettingOps::set<SettingOps::OutputFileSetting>(*this, recursive,
                                                 fileOrNone(*this, FileRole::OutputFile, name, rotation));
}
void LoggerNode::clearOutputFile(bool recursive) { SettingOps::clear<SettingOps::OutputFileSetting>(*this, recursive); }

void LoggerNode::setImportantFile(std::string_view name, const std::optional<Rotation>& rotation, bool recursive) {
  SettingOps::set<SettingOps::ImportantFileSetting>(*this, recursive,
                                                    fileOrNone(*this, FileRole::ImportantFile, name, rotation));
}
void LoggerNode::clearImportantFile(bool recursive) {
  SettingOps::clear<SettingOps::ImportantFileSetting>(*this, recursive);
}

void LoggerNode::setMessageCallback(MessageCallback callback, bool recursive) {
  // Each call makes a new sink, even for the same client function.
  SettingOps::set<SettingOps::MessageCallbackSetting>(*this, recursive, [&callback]() -> SinkPtr {
    if (!callback) return nullptr;
    return std::make_shared<CallbackSink>(std::move(callback));
  });
}
void LoggerNode::clearMessageCallback(bool recursive) {
  SettingOps::clear<SettingOps::MessageCallbackSetting>(*this, recursive);
}

void LoggerNode::setFormat(RecordFormat format, bool recursive) {
  SettingOps::set<SettingOps::FormatSetting>(*this, recursive, [format] { return format; });
}
void LoggerNode::clearFormat(bool recursive) { SettingOps::clear<SettingOps::FormatSetting>(*this, recursive); }
void LoggerNode::setJournalOutput(const std::optional<JournalTarget>& target, bool recursive) {
  SettingOps::set<SettingOps::JournalSetting>(
      *this, recursive, [&target]() -> SinkPtr { return target ? journalOutput(*target) : nullptr; });
}
void LoggerNode::clearJournalOutput(bool recursive) { SettingOps::clear<SettingOps::JournalSetting>(*this, recursive); }

void LoggerNode::setSyslogOutput(const std::optional<SyslogTarget>& target, bool recursive) {
  SettingOps::set<SettingOps::SyslogSetting>(
      *this, recursive, [&target]() -> SinkPtr { return target ? syslogOutput(*target) : nullptr; });
}
void LoggerNode::clearSyslogOutput(bool recursive) { SettingOps::clear<SettingOps::SyslogSetting>(*this, recursive); }

}  // namespace QuorvixLog
