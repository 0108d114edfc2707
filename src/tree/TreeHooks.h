// What the tree calls outside itself. The outer rooms install these once, at
// library load, before any export can run; an unset hook is skipped. The
// tree knows only the types.
#pragma once

#include <string>
#include <string_view>

#include "outputs/format/RecordFormat.h"

namespace QuorvixLog {

class LoggerNode;

struct TreeHooks {
  // A node was made (intermediate nodes included); runs with the parent's
  // lock held, after the node is entered in its parent's children.
  void (*loggerCreated)(std::string_view fullyQualifiedName) = nullptr;
  // A node is being destroyed: the first step of its destruction, before it
  // releases its parent. Must not throw.
  void (*loggerRemoved)(std::string_view fullyQualifiedName) noexcept = nullptr;
  // Applies the configuration stored for a node just made below the root,
  // before its created notification. May throw (the creation fails).
  void (*applyStoredSettings)(LoggerNode& node) = nullptr;
  // The text written at the top of every newly opened plain or rotating output
  // file (also after each rotation), in the file's format.
  std::string (*outputFileHeader)(RecordFormat format) = nullptr;
};

// Replaces the installed hooks. Not synchronised: call it before any logger
// exists (the library does so while it loads; tests at their start).
void installTreeHooks(const TreeHooks& hooks) noexcept;
const TreeHooks& treeHooks() noexcept;

}  // namespace QuorvixLog
