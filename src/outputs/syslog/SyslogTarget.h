// Where a syslog output sends: the forms of the log-syslog option and the C
// setter, and the facilities by name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvixLog {

enum class SyslogTransportKind { Unix, Udp, Tcp };

struct SyslogTarget {
  SyslogTransportKind kind = SyslogTransportKind::Tcp;
  std::string path;  // unix:
  std::string host;  // udp://, tcp:// (an IPv6 address without its brackets)
  std::uint16_t port = 0;
  int facility = 1;  // user
  // APP-NAME; empty: the program's name.
  std::string appName;

  // The target as written in its normal form ("tcp://127.0.0.1:514",
  // "udp://[::1]:514", "unix:/dev/log").
  std::string text() const;
  bool operator==(const SyslogTarget& other) const {
    return kind == other.kind && path == other.path && host == other.host && port == other.port &&
           facility == other.facility && appName == other.appName;
  }
};

// The facility names of RFC 5424 with their numbers, in number order.
struct SyslogFacilityName {
  std::string_view name;
  int number;
};
extern const std::array<SyslogFacilityName, 24> syslogFacilities;
std::optional<int> syslogFacilityFromName(std::string_view name);

// Reads "unix:PATH", "udp://HOST:PORT" or "tcp://HOST:PORT" (HOST a name, an
// IPv4 address or an IPv6 one in brackets; PORT 1 to 65535) and a facility
// name (empty: user). Nothing, with why in refusal, for anything else.
std::optional<SyslogTarget> parseSyslogTarget(std::string_view target, std::string_view facility, std::string& refusal);

}  // namespace QuorvixLog
