// The spdlog sink of an output that leaves the machine: formats each record
// as its target's message under the sink's lock and puts it into its
// sender's queue. A report of the sender (the target went away, records were
// dropped) is thrown by the next record, after that record was queued, so
// that it reaches the node's error handler as the file writer's failures do.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink.h>

#include "outputs/remote/Sender.h"
#include "outputs/remote/Transport.h"

namespace QuorvixLog::Remote {

class RemoteSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  ~RemoteSink() override;
  Sender& sender() noexcept { return sender_; }

 protected:
  explicit RemoteSink(std::unique_ptr<Transport> transport);
  // The record as one message of the target's format; the sink's lock held.
  virtual std::string format(const spdlog::details::log_msg& record) = 0;

 private:
  void sink_it_(const spdlog::details::log_msg& record) final;
  void flush_() final;

  Sender sender_;
};

}  // namespace QuorvixLog::Remote
