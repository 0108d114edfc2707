// What a sender writes through: the connection to one target (the journal,
// a syslog collector), made, used and closed on the sender's thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/Record.h"
#include "platform/Sockets.h"

namespace QuorvixLog::Remote {

class Transport {
 public:
  virtual ~Transport() = default;

  // How messages and reports name the target ("tcp://127.0.0.1:514").
  virtual std::string describe() const = 0;
  // Whether records wait in the queue while the target is away (syslog), or
  // are dropped and counted until it returns (the journal, whose records
  // would be stale by then and which a restart brings back at once).
  virtual bool keepsRecordsWhileAway() const = 0;
  // Connects when not connected; false, with the reason, when the target
  // cannot be reached now.
  virtual bool connect(std::string& failure) = 0;
  // Writes messages from first on, in order, until all are written, the
  // connection is lost (failure says why; the transport is then
  // disconnected) or deadline passes. Returns how many are done with: written,
  // or refused by the target for good (counted in refused).
  virtual std::size_t send(const std::vector<std::string>& messages, std::size_t first, Platform::Deadline deadline,
                           std::size_t& refused, std::string& failure) = 0;
  virtual void disconnect() noexcept = 0;
  // In a forked child: closes the child's copy of the parent's connection,
  // which the parent goes on writing, and starts afresh.
  virtual void forgetInheritedConnection() noexcept = 0;
  // The record as one message of the target's format; on the sender's
  // thread only.
  virtual std::string format(const Record& record) = 0;
  // A message in the target's format that carries text as a record of the
  // library's own (how many records were dropped).
  virtual std::string notice(std::string_view text) const = 0;

 protected:
  Transport() = default;
  Transport(const Transport&) = default;
  Transport& operator=(const Transport&) = default;
};

}  // namespace QuorvixLog::Remote
