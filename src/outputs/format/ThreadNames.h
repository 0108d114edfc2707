// The thread names the JSON format prints: a snapshot that the metadata store
// publishes whenever a name changes, read by formatters without a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace QuorvixLog {

using ThreadNameMap = std::unordered_map<std::uint64_t, std::string>;

// Makes the published snapshot's home, if not made yet (see
// prepareFormatterSlots).
void prepareThreadNames();
// Replaces the snapshot. Any thread; the caller serialises publications.
void publishThreadNames(std::shared_ptr<const ThreadNameMap> names);

// What a formatter keeps: the snapshot it last read and its generation. On
// the way of a record it costs one atomic load while no name changes.
class ThreadNameView {
 public:
  // The name of the thread, or null.
  const std::string* nameOf(std::uint64_t threadId);

 private:
  std::uint64_t generation_ = 0;
  std::shared_ptr<const ThreadNameMap> names_;
};

}  // namespace QuorvixLog
