/*
 * Keeps one process-wide hook table that installing overwrites whole and treeHooks exposes by
 * reference.
 */
#include "tree/TreeHooks.h"

namespace QuorvixLog {
namespace {
TreeHooks installedHooks;
}

void installTreeHooks(const TreeHooks& hooks) noexcept { installedHooks = hooks; }
const TreeHooks& treeHooks() noexcept { return installedHooks; }

}  // namespace QuorvixLog
