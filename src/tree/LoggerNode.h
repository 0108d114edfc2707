// One node of the logger tree.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/ConsoleChoices.h"
#include "common/LogLevels.h"
#include "common/Rotation.h"
#include "common/SinkPtr.h"
#include "outputs/Record.h"
#include "outputs/callback/MessageCallback.h"
#include "outputs/format/RecordFormat.h"
#include "outputs/journal/JournalOutput.h"
#include "outputs/syslog/SyslogTarget.h"
#include "tree/NodeSinks.h"

namespace QuorvixLog {

// Owned through shared references only: a child holds its parent, a parent
// only weak references to its children, so a node lives while a handle, a
// descendant or an operation holds it. Locks are taken ancestor before
// descendant; the setters and addSink/removeSink hold this node's lock and,
// nested, each descendant's. Logging takes no node lock.
class LoggerNode : public std::enable_shared_from_this<LoggerNode> {
 public:
  using Ptr = std::shared_ptr<LoggerNode>;

  ~LoggerNode();
  LoggerNode(const LoggerNode&) = delete;
  LoggerNode& operator=(const LoggerNode&) = delete;

  // --- the tree
  // The creators refuse a child whose fully qualified name would pass the
  // limits of QX_LOG_MAX_NAME_LENGTH bytes or QX_LOG_MAX_NAME_DEPTH
  // components (InvalidNameException).
  Ptr createSubLogger(std::string_view component);  // NameCollisionException
  Ptr getSubLogger(std::string_view component);     // empty when absent
  Ptr getOrCreateSubLogger(std::string_view component);
  std::string_view name() const noexcept;                // NUL-terminated
  std::string_view fullyQualifiedName() const noexcept;  // NUL-terminated
  // The living direct children, taken under this node's lock.
  std::vector<Ptr> livingChildren();

  // --- inherited settings
  // A recursive form also removes the own values of the living subtree. The
  // file setters take no rotation for a plain file and make an empty name an
  // own value of "no file"; a file that cannot be opened, or rotation values
  // a rotating file refuses, throw spdlog's exception after the own flag was
  // set, leaving every effective value as it was.
  void setLogLevel(LogLevel level, bool recursive);
  void clearLogLevel(bool recursive);
  // Enabled is Both (the interface's switch), disabled Off; the clear drops
  // the own console output, whichever value it has.
  void setConsoleOutputEnabled(bool enabled, bool recursive);
  void setConsoleOutput(ConsoleOutput output, bool recursive);
  void clearConsoleOutputEnabled(bool recursive);
  void setConsoleColor(ConsoleColor color, bool recursive);
  void clearConsoleColor(bool recursive);
  void setOutputFile(std::string_view name, const std::optional<Rotation>& rotation, bool recursive);
  void clearOutputFile(bool recursive);
  void setImportantFile(std::string_view name, const std::optional<Rotation>& rotation, bool recursive);
  void clearImportantFile(bool recursive);
  void setMessageCallback(MessageCallback callback, bool recursive);  // empty callback: own value "none"
  void clearMessageCallback(bool recursive);
  // The format of the console, the message callback and files set from now
  // on. A file keeps the format it was opened in: a file set before the
  // format, or inherited from a logger of another format, writes in its own.
  void setFormat(RecordFormat format, bool recursive);
  void clearFormat(bool recursive);
  RecordFormat getFormat() const noexcept;
  // The outputs that leave the machine (extensions to interface 2.8.1); no
  // target is an own value of "none". An output already in use for the same
  // target is shared.
  void setJournalOutput(const std::optional<JournalTarget>& target, bool recursive);
  void clearJournalOutput(bool recursive);
  void setSyslogOutput(const std::optional<SyslogTarget>& target, bool recursive);
  void clearSyslogOutput(bool recursive);

  // --- added sinks, over the living subtree
  void addSink(const SinkPtr& sink);
  void removeSink(const SinkPtr& sink);

  // --- logging; no lock, no lookup
  // The message is written as it is (never a format string). A record whose
  // level passes the threshold but is not a message level (0..7) is dropped:
  // no sink ever sees a level outside the printed-name table. Every sink of
  // the node is served even when one fails; each failure has gone to the
  // node's error handler, and the first is returned (empty when every sink
  // took the record) for a caller that reports it further.
  std::exception_ptr logMessage(LogLevel level, std::string_view message);
  // The same for a caller that has checked isMessageLevel(level) already (the
  // export, which answers other levels with a code of its own).
  std::exception_ptr logMessageOfKnownLevel(LogLevel level, std::string_view message);
  // The same with a source (empty: none) and fields, all viewed, not copied.
  struct RecordDetails {
    spdlog::source_loc source;
    const RecordField* fields = nullptr;
    std::size_t fieldCount = 0;
  };
  std::exception_ptr logRecordOfKnownLevel(LogLevel level, std::string_view message, const RecordDetails& details);
  bool shouldLog(LogLevel level) const noexcept;
  LogLevel getLogLevel() const noexcept;

 private:
  friend struct SettingOps;
  friend Ptr getRootLogger();

  // The reference to the parent. Dropping it may destroy the parent, whose
  // own link may destroy the grandparent, and so on: nested destructors as
  // deep as the tree. A link dropped while another is being dropped on the
  // same thread hands its reference to that outer one instead, which drops
  // them one after the other, so the thread's stack stays flat.
  class ParentLink {
   public:
    explicit ParentLink(Ptr parent) noexcept : parent_(std::move(parent)) {}
    ~ParentLink();
    ParentLink(const ParentLink&) = delete;
    ParentLink& operator=(const ParentLink&) = delete;
    LoggerNode* get() const noexcept { return parent_.get(); }
    LoggerNode* operator->() const noexcept { return parent_.get(); }
    LoggerNode& operator*() const noexcept { return *parent_; }

   private:
    Ptr parent_;
  };

  LoggerNode(Ptr parent, std::string_view component);
  std::weak_ptr<LoggerNode>& childEntryLocked(std::string_view component);
  // Throws InvalidNameException when a child with that component would pass
  // a name limit.
  void checkChildNameLimits(std::string_view component) const;
  // The rest of a child's creation, with this node's lock held.
  Ptr makeChild(std::weak_ptr<LoggerNode>& entry, std::string_view component);
  void initialiseFromParent();
  // The nodes a walk down the subtree reached while it held node locks. The
  // walk keeps them until it has released its locks, so that a node whose
  // other owners let go meanwhile is destroyed, and its removal told, with no
  // node lock held (a removal callback may change an ancestor's settings).
  using HeldNodes = std::vector<Ptr>;
  // Appends the living children to held, removing the dead entries of
  // children_; this node's lock held.
  void holdLivingChildrenLocked(HeldNodes& held);
  // Visits the living subtree below this node, depth first: each child with
  // its lock held, and with the locks of its ancestors up to this node, as a
  // recursion would hold them; descend(child) says whether to go below it.
  // This node's lock is held by the caller. The way down is kept on the
  // heap, not on the thread's stack, however deep the tree is.
  template <typename Descend>
  void walkLivingSubtreeLocked(HeldNodes& held, Descend&& descend) {
    struct Level {
      std::size_t next;
      std::size_t end;
      std::unique_lock<std::mutex> lock;  // of the node whose children these are
    };
    std::vector<Level> path;
    path.reserve(16);  // one allocation for the usual depths
    const std::size_t first = held.size();
    holdLivingChildrenLocked(held);
    path.push_back(Level{first, held.size(), {}});
    while (!path.empty()) {
      if (path.back().next == path.back().end) {
        path.pop_back();
        continue;
      }
      LoggerNode& child = *held[path.back().next++];
      std::unique_lock<std::mutex> lock(child.mutex_);
      if (!descend(child)) continue;
      const std::size_t childFirst = held.size();
      child.holdLivingChildrenLocked(held);
      path.push_back(Level{childFirst, held.size(), std::move(lock)});
    }
  }
  void addSinkHereLocked(const SinkPtr& sink);
  void removeSinkHereLocked(const SinkPtr& sink);

  // Fields in the order in which a node is made; destruction releases them in
  // reverse, so the parent goes last. The fully qualified name is kept once,
  // in logger_; the node's own name is its last nameLength_ bytes.
  const ParentLink parent_;
  const std::uint32_t depth_;       // components of the fully qualified name
  const std::uint32_t nameLength_;  // of the own name, the last component
  NodeLogger logger_;
  NodeSinks sinks_;
  // Made with the first child: most nodes are leaves.
  using Children = std::unordered_map<std::string, std::weak_ptr<LoggerNode>>;
  std::unique_ptr<Children> children_;

  // The inherited settings: own flag and effective value. They change
  // only with this node's lock held, but the walk up for an inherited value
  // reads them on ancestors without their locks (see InheritedSettings.cpp), so
  // each is atomic; the sinks are read and written with std::atomic_load and
  // std::atomic_store.
  // Flags and values first, the references after: no padding between.
  std::atomic<bool> hasOwnLogLevel_{false};
  std::atomic<bool> hasOwnConsoleOutput_{false};
  std::atomic<bool> hasOwnConsoleColor_{false};
  std::atomic<bool> hasOwnOutputFile_{false};
  std::atomic<bool> hasOwnImportantFile_{false};
  std::atomic<bool> hasOwnMessageCallback_{false};
  std::atomic<bool> hasOwnFormat_{false};
  std::atomic<bool> hasOwnJournalOutput_{false};
  std::atomic<bool> hasOwnSyslogOutput_{false};
  // Set once the created notification went out: only such nodes raise the
  // removed notification (a node whose stored settings failed to apply was
  // never announced).
  bool announced_ = false;
  std::atomic<LogLevel> logLevel_{Level::Info};
  std::atomic<ConsoleOutput> consoleOutput_{ConsoleOutput::Off};
  std::atomic<ConsoleColor> consoleColor_{ConsoleColor::Auto};
  std::atomic<RecordFormat> format_{RecordFormat::Text};
  SinkPtr outputFileSink_;
  SinkPtr importantFileSink_;
  SinkPtr messageCallbackSink_;
  SinkPtr journalSink_;
  SinkPtr syslogSink_;

  std::vector<SinkPtr> addedSinks_;
  std::mutex mutex_;
};

// --- name-based tree operations
LoggerNode::Ptr getRootLogger();
LoggerNode::Ptr findLogger(std::string_view name);         // InvalidNameException
LoggerNode::Ptr createLogger(std::string_view name);       // NameCollisionException, InvalidNameException
LoggerNode::Ptr getOrCreateLogger(std::string_view name);  // InvalidNameException
std::vector<std::string> splitLoggerName(std::string_view name);

}  // namespace QuorvixLog
