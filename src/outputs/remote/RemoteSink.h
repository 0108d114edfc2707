// The spdlog sink of an output that leaves the machine: copies each record
// into its sender's queue (the sender's thread formats it in the target's
// format). A report of the sender (the target went away, records were
// dropped) is thrown by the next record, after that record was queued, so
// that it reaches the node's error handler as the file writer's failures do.
// The node's line format, which every configured sink is given, goes unused.
#pragma once

#include <memory>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

#include "outputs/remote/Sender.h"
#include "outputs/remote/Transport.h"

namespace QuorvixLog::Remote {

class RemoteSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit RemoteSink(std::unique_ptr<Transport> transport);
  ~RemoteSink() override;
  Sender& sender() noexcept { return sender_; }

 private:
  void sink_it_(const spdlog::details::log_msg& record) override;
  void flush_() override;

  Sender sender_;
};

}  // namespace QuorvixLog::Remote
