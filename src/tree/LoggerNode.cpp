// A node's life and its children.
#include "tree/LoggerNode.h"

#include <fmt/format.h>

#include "common/Exceptions.h"
#include "common/Limits.h"
#include "common/SpdlogLevel.h"
#include "tree/ErrorTexts.h"
#include "tree/NameLimits.h"
#include "tree/NodeSinks.h"
#include "tree/TreeHooks.h"

namespace QuorvixLog {
namespace {

// The root's name is empty, so its child "a" becomes "/a" and that node's child "b" becomes
// "/a/b".
std::string childQualifiedName(const LoggerNode* parent, std::string_view component) {
  if (parent == nullptr) return std::string();
  std::string name(parent->fullyQualifiedName());
  name += '/';
  name += component;
  return name;
}

// Set while a thread drops a chain of parents: see ParentLink.
thread_local std::vector<LoggerNode::Ptr>* handedOverParents = nullptr;

}  // namespace

LoggerNode::ParentLink::~ParentLink() {
  if (!parent_) return;
  if (handedOverParents != nullptr) {
    try {
      // If the vector cannot grow, it throws before moving from parent_, so the reference is still
      // here for the reset below.
      handedOverParents->push_back(std::move(parent_));
      return;
    } catch (...) {
      // Out of memory: dropped here after all, one level deeper.
    }
    parent_.reset();
    return;
  }
  std::vector<Ptr> pending;
  // From here until the pointer is cleared, links destroyed on this thread append to pending.
  // Dropping the last handle to "/a/b/c" thus destroys "/a/b" in the loop, which queues "/a" for
  // the next round. The pointer must be cleared before pending goes out of scope.
  handedOverParents = &pending;
  Ptr next = std::move(parent_);
  while (next) {
    next.reset();  // may destroy it, which hands over its own parent
    if (pending.empty()) break;
    next = std::move(pending.back());
    pending.pop_back();
  }
  handedOverParents = nullptr;
}

// The initialisers read parent_, not the parameter, which has been moved from by then; this relies
// on parent_ being declared first. The root has depth 0, "/a" depth 1.
LoggerNode::LoggerNode(Ptr parent, std::string_view component)
    : parent_(std::move(parent)),
      depth_(parent_.get() == nullptr ? 0 : parent_->depth_ + 1),
      nameLength_(static_cast<std::uint32_t>(component.size())),
      logger_(childQualifiedName(parent_.get(), component)) {
  logger_.set_level(spdlogLevel(Level::Info));
}

LoggerNode::~LoggerNode() {
  const auto removed = treeHooks().loggerRemoved;
  // The destructor body runs before the members go, so the name viewed here is still intact, but
  // only during the call.
  if (announced_ && removed != nullptr) removed(fullyQualifiedName());
}

std::string_view LoggerNode::name() const noexcept {
  const std::string& fullName = logger_.name();
  // For "/net/http" with nameLength_ 4 this is "http". Being a suffix, it shares the full name's
  // terminator.
  return std::string_view(fullName).substr(fullName.size() - nameLength_);
}
std::string_view LoggerNode::fullyQualifiedName() const noexcept { return logger_.name(); }

void LoggerNode::checkChildNameLimits(std::string_view component) const {
  const std::string_view parentName = fullyQualifiedName();
  // The component is tested alone first so that a huge size cannot wrap the sum. The 1 is the
  // separator: "/net" plus "http" counts 9.
  if (component.size() > maxNameLength || parentName.size() + 1 + component.size() > maxNameLength) {
    throwNameTooLong(parentName.empty() ? component : parentName);
  }
  if (depth_ + 1u > maxNameDepth) throwNameTooDeep(parentName);
}

LoggerNode::Ptr LoggerNode::getSubLogger(std::string_view component) {
  if (component.size() > maxNameLength) return nullptr;  // no child can have it
  std::lock_guard<std::mutex> lock(mutex_);
  if (!children_) return nullptr;
  const auto entry = children_->find(std::string(component));
  // A child that has died but still has an entry locks to an empty pointer, so it reads as absent.
  return entry == children_->end() ? Ptr() : entry->second.lock();
}

LoggerNode::Ptr LoggerNode::createSubLogger(std::string_view component) {
  checkChildNameLimits(component);
  std::lock_guard<std::mutex> lock(mutex_);
  // This inserts an empty entry for a new name. Should creation then fail, the entry stays behind
  // expired and the name remains free.
  auto& entry = childEntryLocked(component);
  if (const Ptr living = entry.lock()) {
    throw NameCollisionException(fmt::format(TreeErrorText::nameTaken, living->fullyQualifiedName()));
  }
  return makeChild(entry, component);
}

LoggerNode::Ptr LoggerNode::getOrCreateSubLogger(std::string_view component) {
  checkChildNameLimits(component);
  // Lookup and creation share one lock, so two threads asking for the same name get the same node.
  std::lock_guard<std::mutex> lock(mutex_);
  auto& entry = childEntryLocked(component);
  if (Ptr living = entry.lock()) return living;
  return makeChild(entry, component);
}

// The reference survives a rehash but not an erase, so it may be used only while the lock is held.
std::weak_ptr<LoggerNode>& LoggerNode::childEntryLocked(std::string_view component) {
  if (!children_) children_ = std::make_unique<Children>();
  return (*children_)[std::string(component)];
}

LoggerNode::Ptr LoggerNode::makeChild(std::weak_ptr<LoggerNode>& entry, std::string_view component) {
  // Not make_shared: the parent's weak entry would keep the whole node's
  // memory until the entry is pruned.
  Ptr child(new LoggerNode(shared_from_this(), component));
  // The parent's lock covers both inheriting and listing the child, so a setting pushed down from
  // this node cannot fall between them and miss it. The hooks below also run under that lock and
  // must not take it again.
  child->initialiseFromParent();
  entry = child;
  const TreeHooks& hooks = treeHooks();
  if (hooks.applyStoredSettings != nullptr) hooks.applyStoredSettings(*child);
  child->announced_ = true;
  if (hooks.loggerCreated != nullptr) hooks.loggerCreated(child->fullyQualifiedName());
  return child;
}

std::vector<LoggerNode::Ptr> LoggerNode::livingChildren() {
  HeldNodes living;
  std::lock_guard<std::mutex> lock(mutex_);
  holdLivingChildrenLocked(living);
  return living;
}

void LoggerNode::holdLivingChildrenLocked(HeldNodes& held) {
  if (!children_) return;
  for (auto entry = children_->begin(); entry != children_->end();) {
    if (Ptr child = entry->second.lock()) {
      held.push_back(std::move(child));
      ++entry;
    } else {
      // Erasing yields the next entry, hence no increment in this branch.
      entry = children_->erase(entry);
    }
  }
}

}  // namespace QuorvixLog
