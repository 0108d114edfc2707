// A node's life and its children.
#include "tree/LoggerImpl.h"

#include <fmt/format.h>

#include "common/Exceptions.h"
#include "tree/NodeSinks.h"
#include "tree/SpdlogLevel.h"
#include "tree/TreeHooks.h"

namespace QuorvixLog {
namespace {

std::string childQualifiedName(const LoggerImpl::Ptr& parent, std::string_view component) {
  // The root has no parent and an empty name, so its child "a" becomes "/a", and that node's child
  // "b" becomes "/a/b".
  if (!parent) return std::string();
  std::string name(parent->fullyQualifiedName());
  name += '/';
  name += component;
  return name;
}

}  // namespace

LoggerImpl::LoggerImpl(Ptr parent, std::string_view component)
    : parent_(std::move(parent)),
      name_(component),
      fullyQualifiedName_(childQualifiedName(parent_, component)),
      logger_(),
      distSink_(std::make_shared<NodeSinks>()) {
  logger_ = std::make_shared<NodeLogger>(fullyQualifiedName_);
  logger_->set_level(spdlogLevel(Level::Info));
}

LoggerImpl::~LoggerImpl() {
  const auto removed = treeHooks().loggerRemoved;
  // A node whose setup threw before it was announced dies without a removal call.
  if (announced_ && removed != nullptr) removed(fullyQualifiedName_);
}

std::string_view LoggerImpl::name() const noexcept { return name_; }
std::string_view LoggerImpl::fullyQualifiedName() const noexcept { return fullyQualifiedName_; }

LoggerImpl::Ptr LoggerImpl::getSubLogger(std::string_view component) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto entry = children_.find(std::string(component));
  // An entry whose node has died locks to an empty pointer, the same answer as for an absent name.
  return entry == children_.end() ? Ptr() : entry->second.lock();
}

LoggerImpl::Ptr LoggerImpl::createSubLogger(std::string_view component) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Inserts an empty entry for a new name, which reads like a dead child's; if making the child
  // throws, it stays and the name can be tried again.
  auto& entry = children_[std::string(component)];
  if (const Ptr living = entry.lock()) {
    throw NameCollisionException(
        fmt::format("A logger with the name \"{}\" already exists", living->fullyQualifiedName()));
  }
  return makeChild(entry, component);
}

LoggerImpl::Ptr LoggerImpl::getOrCreateSubLogger(std::string_view component) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& entry = children_[std::string(component)];
  if (Ptr living = entry.lock()) return living;
  return makeChild(entry, component);
}

// Both callers hold mutex_, so the hooks run under this node's lock and must not take it again.
LoggerImpl::Ptr LoggerImpl::makeChild(std::weak_ptr<LoggerImpl>& entry, std::string_view component) {
  // The child owns its parent while the parent keeps only a weak entry: a living node keeps its
  // ancestors alive, without a cycle.
  Ptr child(new LoggerImpl(shared_from_this(), component));
  child->initialiseFromParent();
  entry = child;
  const TreeHooks& hooks = treeHooks();
  if (hooks.applyStoredSettings != nullptr) hooks.applyStoredSettings(*child);
  // Set before the creation hook, so that the removal is still reported if that hook throws.
  child->announced_ = true;
  if (hooks.loggerCreated != nullptr) hooks.loggerCreated(child->fullyQualifiedName_);
  return child;
}

std::vector<LoggerImpl::Ptr> LoggerImpl::livingChildren() {
  // Declared before the lock, so that if collecting throws, the references go after the unlock;
  // dropping a last one runs that child's destructor.
  HeldNodes living;
  std::lock_guard<std::mutex> lock(mutex_);
  holdLivingChildrenLocked(living);
  return living;
}

void LoggerImpl::holdLivingChildrenLocked(HeldNodes& held) {
  for (auto entry = children_.begin(); entry != children_.end();) {
    if (Ptr child = entry->second.lock()) {
      held.push_back(std::move(child));
      ++entry;
    } else {
      // Entries of dead children are pruned during this pass.
      entry = children_.erase(entry);
    }
  }
}

}  // namespace QuorvixLog
