/*
 * Passes records from logging threads to the sender, making no copy while its queue is marked
 * full; a flush only wakes the sender's thread and does not wait for the writing.
 */
#include "outputs/remote/RemoteSink.h"

#include <utility>

#include <spdlog/common.h>

#include "outputs/Record.h"
#include "outputs/remote/QueuedRecord.h"
#include "outputs/remote/Senders.h"

namespace QuorvixLog::Remote {

RemoteSink::RemoteSink(std::unique_ptr<Transport> transport) : sender_(std::move(transport)) {
  registerRemoteSinkLock(mutex_);
}

RemoteSink::~RemoteSink() { unregisterRemoteSinkLock(mutex_); }

void RemoteSink::sink_it_(const spdlog::details::log_msg& record) {
  if (sender_.full()) {
    sender_.dropFull();
  } else {
    // NodeSinks delivers every record as a Record (src/outputs/Record.h).
    sender_.enqueue(QueuedRecord::of(static_cast<const Record&>(record)));
  }
  // Taking the report clears it, so one record throws it and the following ones do not.
  if (sender_.hasReport()) throw spdlog::spdlog_ex(sender_.takeReport());
}

void RemoteSink::flush_() { sender_.wake(); }

}  // namespace QuorvixLog::Remote
