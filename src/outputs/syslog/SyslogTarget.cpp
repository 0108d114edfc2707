/*
 * Turns the text of a syslog setting into a checked SyslogTarget and turns a target back into
 * text. parseSyslogTarget settles the facility first, then the transport, then the path or the
 * host and port, and stops at the first fault with a message in refusal. The small checks above it
 * look only at characters, lengths and ranges: no name is resolved and no socket is opened here.
 */
#include "outputs/syslog/SyslogTarget.h"

#include <algorithm>

namespace QuorvixLog {
namespace {

// sockaddr_un's path holds 108 bytes with the final NUL.
constexpr std::size_t unixPathMax = 107;

bool allDecimal(std::string_view text) {
  // all_of is true for an empty range, so emptiness is tested separately.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint16_t> portNumber(std::string_view text) {
  // The length limit comes before the sum, which therefore stays at or below 99999 and cannot
  // overflow. Leading zeros count towards it: "00514" gives 514, "000514" is refused.
  if (!allDecimal(text) || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Digits and dots let IPv4 addresses through as well. A colon is not accepted, so an IPv6 address
// written without brackets ends here.
bool validHostName(std::string_view host) {
  return !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
  });
}

bool validIpv6(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
  });
}

const char* targetForms = "the forms are unix:PATH, udp://HOST:PORT and tcp://HOST:PORT";

}  // namespace

// The refusal text in parseSyslogTarget repeats these names by hand, so a change here needs the
// same change there.
const std::array<SyslogFacilityName, 24> syslogFacilities{{
    {"kern", 0},    {"user", 1},      {"mail", 2},     {"daemon", 3},        {"auth", 4},      {"syslog", 5},
    {"lpr", 6},     {"news", 7},      {"uucp", 8},     {"cron", 9},          {"authpriv", 10}, {"ftp", 11},
    {"ntp", 12},    {"security", 13}, {"console", 14}, {"solaris-cron", 15}, {"local0", 16},   {"local1", 17},
    {"local2", 18}, {"local3", 19},   {"local4", 20},  {"local5", 21},       {"local6", 22},   {"local7", 23},
}};

// The match is exact and case-sensitive: "local0" gives 16, "LOCAL0" gives nothing.
std::optional<int> syslogFacilityFromName(std::string_view name) {
  for (const SyslogFacilityName& entry : syslogFacilities) {
    if (entry.name == name) return entry.number;
  }
  return std::nullopt;
}

// Leaves out facility and appName, so targets that compare unequal can give the same text.
std::string SyslogTarget::text() const {
  switch (kind) {
    case SyslogTransportKind::Unix:
      return "unix:" + path;
    case SyslogTransportKind::Udp:
    case SyslogTransportKind::Tcp: {
      // Only an IPv6 host contains a colon. The brackets that parsing removed go back on, so that
      // the port's colon stays distinguishable.
      const std::string shownHost = host.find(':') == std::string::npos ? host : "[" + host + "]";
      return std::string(kind == SyslogTransportKind::Udp ? "udp://" : "tcp://") + shownHost + ":" +
             std::to_string(port);
    }
  }
  return {};
}

std::optional<SyslogTarget> parseSyslogTarget(std::string_view target, std::string_view facility,
                                              std::string& refusal) {
  SyslogTarget result;
  // An empty name keeps the default facility of SyslogTarget, 1.
  if (!facility.empty()) {
    const auto number = syslogFacilityFromName(facility);
    if (!number) {
      refusal = "unknown syslog facility '" + std::string(facility) +
                "' (kern, user, mail, daemon, auth, syslog, lpr, news, uucp, cron, authpriv, ftp, ntp, security, "
                "console, solaris-cron, local0 to local7)";
      return std::nullopt;
    }
    result.facility = *number;
  }
  constexpr std::string_view unixPrefix = "unix:";
  // substr shortens its count to what is there, so a target shorter than the prefix simply
  // compares unequal.
  if (target.substr(0, unixPrefix.size()) == unixPrefix) {
    result.kind = SyslogTransportKind::Unix;
    result.path = std::string(target.substr(unixPrefix.size()));
    // A NUL inside would end the path early wherever it is read as a C string.
    if (result.path.empty() || result.path.find('\0') != std::string::npos) {
      refusal = "unix: needs the path of a socket";
      return std::nullopt;
    }
    if (result.path.size() > unixPathMax) {
      refusal = "a socket path has at most " + std::to_string(unixPathMax) + " bytes";
      return std::nullopt;
    }
    return result;
  }
  const std::size_t scheme = target.find("://");
  if (scheme == std::string_view::npos) {
    refusal = "'" + std::string(target) + "' is no syslog target: " + targetForms;
    return std::nullopt;
  }
  const std::string_view schemeName = target.substr(0, scheme);
  if (schemeName == "udp") {
    result.kind = SyslogTransportKind::Udp;
  } else if (schemeName == "tcp") {
    result.kind = SyslogTransportKind::Tcp;
  } else {
    refusal = "unknown syslog transport '" + std::string(schemeName) + "': " + targetForms +
              " (TLS is the local collector's job)";
    return std::nullopt;
  }
  std::string_view rest = target.substr(scheme + 3);
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string_view host;
  std::string_view port;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    // With the bracket as last character, close + 1 equals the size; substr then yields an empty
    // view, which is refused instead of throwing.
    if (close == std::string_view::npos || rest.substr(close + 1, 1) != ":") {
      refusal = "an IPv6 address goes in brackets with the port after them: [::1]:514";
      return std::nullopt;
    }
    // For "[::1]:514" close is 4: the host is the 3 characters from index 1, the port starts at
    // index 6.
    host = rest.substr(1, close - 1);
    port = rest.substr(close + 2);
    if (!validIpv6(host)) {
      refusal = "'" + std::string(host) + "' is no IPv6 address";
      return std::nullopt;
    }
  } else {
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) {
      refusal = "'" + std::string(target) + "' names no port: " + std::string(schemeName) + "://HOST:PORT";
      return std::nullopt;
    }
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (!validHostName(host)) {
      refusal = "'" + std::string(host) + "' is no host name or address";
      return std::nullopt;
    }
  }
  const auto number = portNumber(port);
  if (!number) {
    refusal = "'" + std::string(port) + "' is no port: a port is a number from 1 to 65535";
    return std::nullopt;
  }
  result.host = std::string(host);
  result.port = *number;
  return result;
}

}  // namespace QuorvixLog
