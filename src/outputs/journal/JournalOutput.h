// The journal output behind the log-journald setting (Linux): records as
// native journal entries, sent by a sender's thread to the journal's socket,
// shared per journal namespace and identifier.
#pragma once

#include <string>

#include "common/SinkPtr.h"

namespace QuorvixLog {

struct JournalTarget {
  // Empty: the system journal (/run/systemd/journal/socket); otherwise the
  // journal namespace's socket, /run/systemd/journal.<namespace>/socket.
  std::string journalNamespace;
  // SYSLOG_IDENTIFIER; empty: the program's name.
  std::string identifier;
  bool operator==(const JournalTarget& other) const {
    return journalNamespace == other.journalNamespace && identifier == other.identifier;
  }
};

// Why the text is no journal namespace (empty when it is one): a namespace
// is at most 64 characters of letters, digits, "_", "-" and ".".
std::string journalNamespaceRefusal(const std::string& journalNamespace);

// The process's one journal output for the target: a living one is returned
// as it is, otherwise a new one is made. Its thread starts with its first
// record. No journal (the socket missing, the daemon stopped): reported once
// through the error handler, records dropped and counted until it is back,
// then the count is reported (a record of its own and the error handler).
// Records larger than one datagram go in a sealed memory file. Throws
// std::invalid_argument for a namespace journalNamespaceRefusal refuses.
SinkPtr journalOutput(const JournalTarget& target);

}  // namespace QuorvixLog
