// Counted handles and their registries. The C types QX_LOG_Logger and
// QX_LOG_Sink are these records; the client sees only their addresses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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
// libraryMutex, like the rest of LibraryState; objectOf alone may be called
// without it (its own lock, taken last, covers the set of live handles).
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
    records_.emplace(key, std::move(record));
    try {
      std::lock_guard<std::mutex> lock(handlesMutex_);
      handles_.insert(handle);
    } catch (...) {
      records_.erase(key);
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
    {
      std::lock_guard<std::mutex> lock(handlesMutex_);
      handles_.erase(record.get());
    }
    records_.erase(found);
    record.reset();  // may destroy the object; the registry is consistent by then
    return true;
  }

  // Whether handle is a live record of this registry; never dereferences it.
  bool isRegistered(const Handle* handle) const { return handles_.count(handle) != 0; }

  // The object of a live handle, empty for any other pointer (never
  // dereferenced then). Needs no libraryMutex: for the exports that take no
  // library lock. The copy keeps the object alive after a concurrent release.
  std::shared_ptr<Object> objectOf(const Handle* handle) const {
    std::lock_guard<std::mutex> lock(handlesMutex_);
    if (handles_.count(handle) == 0) return nullptr;
    return handleObjectPtr(*handle);
  }

  bool empty() const noexcept { return records_.empty(); }
  void clear() noexcept {
    {
      std::lock_guard<std::mutex> lock(handlesMutex_);
      handles_.clear();
    }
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
  static std::shared_ptr<Object> handleObjectPtr(const QX_LOG_Logger& h) { return h.logger; }
  static std::shared_ptr<Object> handleObjectPtr(const QX_LOG_Sink& h) { return h.sink; }

  std::map<const Object*, std::unique_ptr<Handle>> records_;
  // The live handles; changed with both locks held.
  mutable std::mutex handlesMutex_;
  std::set<const Handle*> handles_;
};

}  // namespace QuorvixLog
