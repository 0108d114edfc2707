// Counted handles and their registries. The C types QX_LOG_Logger and
// QX_LOG_Sink are these records; the client sees only their addresses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "tree/LoggerNode.h"

struct QX_LOG_Logger {
  std::int32_t refcount;
  std::shared_ptr<QuorvixLog::LoggerNode> logger;
};

struct QX_LOG_Sink {
  std::int32_t refcount;
  QuorvixLog::SinkPtr sink;
};

namespace QuorvixLog {

// One record per object, keyed by the object's address. Guarded by
// libraryMutex, like the rest of LibraryState.
template <class Handle, class Object>
class HandleRegistry {
 public:
  // Counts one more reference on the object's handle, making it on first use.
  // An empty reference gives null.
  Handle* acquire(std::shared_ptr<Object> object) {
    if (!object) return nullptr;
    auto found = records_.find(object.get());
    if (found != records_.end()) {
      ++found->second->refcount;
      return found->second.get();
    }
    auto record = std::make_unique<Handle>(Handle{1, std::move(object)});
    Handle* handle = record.get();
    const Object* key = handleObject(*handle);
    handles_.insert(handle);
    try {
      records_.emplace(key, std::move(record));
    } catch (...) {
      handles_.erase(handle);
      throw;
    }
    return handle;
  }

  // Takes one reference away; at zero the record goes. Returns whether the
  // object had a record.
  bool release(const std::shared_ptr<Object>& object) {
    if (!object) return false;
    auto found = records_.find(object.get());
    if (found == records_.end()) return false;
    if (--found->second->refcount > 0) return true;
    std::unique_ptr<Handle> record = std::move(found->second);
    handles_.erase(record.get());
    records_.erase(found);
    record.reset();  // may destroy the object; the registry is consistent by then
    return true;
  }

  // Whether handle is a live record of this registry; never dereferences it.
  bool isRegistered(const Handle* handle) const { return handles_.count(handle) != 0; }

  bool empty() const noexcept { return records_.empty(); }
  void clear() noexcept {
    handles_.clear();
    auto records = std::move(records_);
    records_.clear();
  }

  // In registry order (by object address).
  template <class Visit>
  void forEach(Visit&& visit) const {
    for (const auto& entry : records_) visit(*entry.second);
  }

 private:
  static const Object* handleObject(const QX_LOG_Logger& h) { return h.logger.get(); }
  static const Object* handleObject(const QX_LOG_Sink& h) { return h.sink.get(); }

  std::map<const Object*, std::unique_ptr<Handle>> records_;
  std::set<const Handle*> handles_;
};

}  // namespace QuorvixLog
