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
#include <spdlog/logger.h>
#include <spdlog/sinks/dist_sink.h>

#include "tree/SpdCallbackSink.h"
#include "tree/ConsoleSinks.h"
#include "tree/DefaultFormatter.h"
#include "tree/FileSinks.h"
#include "tree/LoggerImpl.h"
#include "tree/SpdlogLevel.h"

namespace QuorvixLog {

struct SettingOps {
  struct LogLevelSetting {
    using Value = LogLevel;
    // A clear with no own level above gives verbose, though a fresh root
    // starts at info.
    static Value fallback() { return Level::Verbose; }
    static std::atomic<bool>& own(LoggerImpl& node) { return node.hasOwnLogLevel_; }
    static Value effective(const LoggerImpl& node) { return node.logLevel_.load(); }
    static void change(LoggerImpl& node, Value, Value value) {
      node.logLevel_.store(value);
      node.logger_->set_level(spdlogLevel(value));
    }
  };

  struct ConsoleSetting {
    using Value = bool;
    static Value fallback() { return false; }
    static std::atomic<bool>& own(LoggerImpl& node) { return node.hasOwnConsoleOutput_; }
    static Value effective(const LoggerImpl& node) { return node.consoleOutputEnabled_.load(); }
    static void change(LoggerImpl& node, Value, Value enabled) {
      node.consoleOutputEnabled_.store(enabled);
      for (const SinkPtr& sink : consoleSinks()) {
        if (enabled) {
          sink->set_formatter(makeDefaultFormatter());
          node.distSink_->add_sink(sink);
        } else {
          node.distSink_->remove_sink(sink);
        }
      }
    }
  };

  // The three sink settings differ only in the fields they use.
  template <std::atomic<bool> LoggerImpl::*Own, SinkPtr LoggerImpl::*Sink>
  struct SinkSetting {
    using Value = SinkPtr;
    static Value fallback() { return nullptr; }
    static std::atomic<bool>& own(LoggerImpl& node) { return node.*Own; }
    static Value effective(const LoggerImpl& node) { return std::atomic_load(&(node.*Sink)); }
    static void change(LoggerImpl& node, const Value& old, const Value& sink) {
      std::atomic_store(&(node.*Sink), sink);
      if (old) node.distSink_->remove_sink(old);
      if (sink) {
        sink->set_formatter(makeDefaultFormatter());
        node.distSink_->add_sink(sink);
      }
    }
  };
  using OutputFileSetting = SinkSetting<&LoggerImpl::hasOwnOutputFile_, &LoggerImpl::outputFileSink_>;
  using ImportantFileSetting =
      SinkSetting<&LoggerImpl::hasOwnImportantOutputFile_, &LoggerImpl::importantOutputFileSink_>;
  using MessageCallbackSetting = SinkSetting<&LoggerImpl::hasOwnMessageCallback_, &LoggerImpl::messageCallbackSink_>;

  // Makes value the node's effective value and carries it to every living
  // descendant that inherits it. The node's lock is held. A recursive set or
  // clear passes forced: it removes each descendant's own value as it reaches
  // it, so that the whole living subtree is walked once, not once to clear
  // and once more to push (for a large tree each visit is a cache miss).
  template <typename S>
  static void push(LoggerImpl& node, const typename S::Value& value, bool forced, LoggerImpl::HeldNodes& held) {
    if (!adopt<S>(node, value, forced)) return;
    node.walkLivingSubtreeLocked(held, [&](LoggerImpl& child) {
      if (forced) S::own(child).store(false);
      return !S::own(child).load() && adopt<S>(child, value, forced);
    });
  }

  // Makes value the node's effective value; whether the push goes on below it.
  template <typename S>
  static bool adopt(LoggerImpl& node, const typename S::Value& value, bool forced) {
    const typename S::Value old = S::effective(node);
    const bool differs = !(old == value);
    if (differs) S::change(node, old, value);
    return differs || forced;
  }

  // Removes the own values of the living descendants; the node's lock is held.
  template <typename S>
  static void clearOwnBelow(LoggerImpl& node, LoggerImpl::HeldNodes& held) {
    node.walkLivingSubtreeLocked(held, [](LoggerImpl& child) {
      S::own(child).store(false);
      return true;
    });
  }

  // Lock-free walk up; see the comment at the top of this file.
  template <typename S>
  static typename S::Value inherited(const LoggerImpl& node) {
    for (LoggerImpl* ancestor = node.parent_.get(); ancestor != nullptr; ancestor = ancestor->parent_.get()) {
      if (S::own(*ancestor).load()) return S::effective(*ancestor);
    }
    return S::fallback();
  }

  // makeValue may throw (a file that cannot be opened): the node's own flag is
  // set by then and, for a recursive set, the subtree's are cleared; the
  // effective values stay unchanged. Otherwise the forced push clears the
  // subtree's own flags on its way down.
  template <typename S, typename MakeValue>
  static void set(LoggerImpl& node, bool recursive, MakeValue makeValue) {
    LoggerImpl::HeldNodes held;  // released after the lock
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
  static void clear(LoggerImpl& node, bool recursive) {
    LoggerImpl::HeldNodes held;  // released after the lock
    std::lock_guard<std::mutex> lock(node.mutex_);
    S::own(node).store(false);
    push<S>(node, inherited<S>(node), recursive, held);
  }

  // A new child takes its parent's effective values, the parent's lock held.
  template <typename S>
  static void inherit(LoggerImpl& child, const LoggerImpl& parent) {
    LoggerImpl::HeldNodes none;  // a new node has no children yet
    push<S>(child, S::effective(parent), false, none);
  }
};

void LoggerImpl::initialiseFromParent() {
  std::lock_guard<std::mutex> lock(mutex_);
  addedSinks_ = parent_->addedSinks_;
  for (const SinkPtr& sink : addedSinks_) distSink_->add_sink(sink);
  SettingOps::inherit<SettingOps::LogLevelSetting>(*this, *parent_);
  SettingOps::inherit<SettingOps::ConsoleSetting>(*this, *parent_);
  SettingOps::inherit<SettingOps::OutputFileSetting>(*this, *parent_);
  SettingOps::inherit<SettingOps::ImportantFileSetting>(*this, *parent_);
  SettingOps::inherit<SettingOps::MessageCallbackSetting>(*this, *parent_);
}

namespace {

// An empty file name is an own value of "no file".
template <typename Factory>
auto fileOrNone(std::string_view filename, Factory factory) {
  return [filename, factory]() -> SinkPtr { return filename.empty() ? nullptr : factory(); };
}

}  // namespace

void LoggerImpl::setLogLevel(LogLevel level, bool recursive) {
  SettingOps::set<SettingOps::LogLevelSetting>(*this, recursive, [level] { return level; });
}
void LoggerImpl::clearLogLevel(bool recursive) { SettingOps::clear<SettingOps::LogLevelSetting>(*this, recursive); }

void LoggerImpl::setConsoleOutputEnabled(bool enabled, bool recursive) {
  SettingOps::set<SettingOps::ConsoleSetting>(*this, recursive, [enabled] { return enabled; });
}
void LoggerImpl::clearConsoleOutputEnabled(bool recursive) {
  SettingOps::clear<SettingOps::ConsoleSetting>(*this, recursive);
}

void LoggerImpl::setOutputFilename(std::string_view filename, bool recursive) {
  SettingOps::set<SettingOps::OutputFileSetting>(*this, recursive,
                                                 fileOrNone(filename, [filename] { return getFileSink(filename); }));
}
void LoggerImpl::setRotatingOutputFilename(std::string_view filename, std::uint64_t maxSize, std::uint64_t maxFiles,
                                           bool rotateOnOpen, bool recursive) {
  SettingOps::set<SettingOps::OutputFileSetting>(*this, recursive, fileOrNone(filename, [=] {
                                                   return getRotatingFileSink(filename, maxSize, maxFiles,
                                                                              rotateOnOpen);
                                                 }));
}
void LoggerImpl::clearOutputFilename(bool recursive) {
  SettingOps::clear<SettingOps::OutputFileSetting>(*this, recursive);
}

void LoggerImpl::setImportantOutputFilename(std::string_view filename, bool recursive) {
  SettingOps::set<SettingOps::ImportantFileSetting>(
      *this, recursive, fileOrNone(filename, [filename] { return getImportantFileSink(filename); }));
}
void LoggerImpl::setImportantRotatingOutputFilename(std::string_view filename, std::uint64_t maxSize,
                                                    std::uint64_t maxFiles, bool rotateOnOpen, bool recursive) {
  SettingOps::set<SettingOps::ImportantFileSetting>(*this, recursive, fileOrNone(filename, [=] {
                                                      return getImportantRotatingFileSink(filename, maxSize, maxFiles,
                                                                                          rotateOnOpen);
                                                    }));
}
void LoggerImpl::clearImportantOutputFilename(bool recursive) {
  SettingOps::clear<SettingOps::ImportantFileSetting>(*this, recursive);
}

void LoggerImpl::setMessageCallback(MessageCallback callback, bool recursive) {
  // Each call makes a new sink, even for the same client function.
  SettingOps::set<SettingOps::MessageCallbackSetting>(*this, recursive, [&callback]() -> SinkPtr {
    if (!callback) return nullptr;
    return std::make_shared<SpdCallbackSink<std::mutex>>(std::move(callback));
  });
}
void LoggerImpl::clearMessageCallback(bool recursive) {
  SettingOps::clear<SettingOps::MessageCallbackSetting>(*this, recursive);
}

}  // namespace QuorvixLog
