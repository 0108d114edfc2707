/*
 * Publishing swaps in a whole new map and raises a counter; each view compares that counter with
 * the one it last saw and reloads its pointer only when they differ.
 */
#include "outputs/format/ThreadNames.h"

#include <atomic>
#include <utility>

#include "common/Lasting.h"

namespace QuorvixLog {
namespace {

struct PublishedThreadNames {
  std::atomic<std::uint64_t> generation{0};
  std::shared_ptr<const ThreadNameMap> names;  // std::atomic_load / std::atomic_store
};

PublishedThreadNames& publishedThreadNames() {
  static Lasting<PublishedThreadNames> published;
  return *published;
}

}  // namespace

void prepareThreadNames() { static_cast<void>(publishedThreadNames()); }

void publishThreadNames(std::shared_ptr<const ThreadNameMap> names) {
  PublishedThreadNames& published = publishedThreadNames();
  std::atomic_store(&published.names, std::move(names));
  // Raised after the map is stored: a view that sees the new count then loads this map or a later
  // one, and cannot keep an older map under the new count.
  published.generation.fetch_add(1, std::memory_order_release);
}

const std::string* ThreadNameView::nameOf(std::uint64_t threadId) {
  PublishedThreadNames& published = publishedThreadNames();
  const std::uint64_t generation = published.generation.load(std::memory_order_acquire);
  if (generation != generation_) {
    names_ = std::atomic_load(&published.names);
    generation_ = generation;
  }
  if (!names_ || names_->empty()) return nullptr;
  const auto found = names_->find(threadId);
  return found == names_->end() ? nullptr : &found->second;
}

}  // namespace QuorvixLog
