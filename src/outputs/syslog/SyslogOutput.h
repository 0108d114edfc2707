// The syslog output behind the log-syslog setting: records as RFC 5424
// messages, sent by a sender's thread over a Unix datagram socket, UDP (one
// record per datagram, cut at syslogDatagramMax) or TCP (octet-counting
// framing, RFC 6587), shared per target, facility and app name.
#pragma once

#include <cstddef>

#include "common/SinkPtr.h"
#include "outputs/syslog/SyslogTarget.h"

namespace QuorvixLog {

// The largest datagram a UDP or Unix syslog output sends: a longer message
// is cut there, at a character boundary. Under the 8 KiB that rsyslog and
// syslog-ng take by default.
constexpr std::size_t syslogDatagramMax = 8000;

// The process's one output for the target: a living one is returned as it
// is, otherwise a new one is made. Its thread starts with its first record
// and connects; a collector that is away, slow or refusing costs the logging
// threads nothing: records wait in the sender's queue (Remote::Sender), the
// thread tries again with backoff, and what a full queue drops is counted
// and reported once the collector is back.
SinkPtr syslogOutput(const SyslogTarget& target);

}  // namespace QuorvixLog
