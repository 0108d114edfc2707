// What the outputs that leave the machine need of the network: the sockets
// of the journal (a Unix datagram socket, large records in a sealed memory
// file passed over it), and of syslog (Unix datagrams, UDP, TCP), each made,
// written and closed on a sender's own thread, never on a logging one.
//
// Sockets are never inherited by a program a child process starts (Linux
// close-on-exec; Windows handles are not inheritable). Failures come back as
// results with the system's text; nothing here throws.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace QuorvixLog::Platform {

// One socket, closed with the object.
class Socket {
 public:
  Socket() = default;
  explicit Socket(std::intptr_t handle) noexcept : handle_(handle) {}
  ~Socket() { close(); }
  Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = invalid; }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool valid() const noexcept { return handle_ != invalid; }
  std::intptr_t handle() const noexcept { return handle_; }
  void close() noexcept;
  // A forked child's copy of the parent's socket: closed in the child only
  // (the parent's connection stays as it is), without any other call on it.
  void closeInheritedCopy() noexcept { close(); }

 private:
  static constexpr std::intptr_t invalid = -1;
  std::intptr_t handle_ = invalid;
};

using Deadline = std::chrono::steady_clock::time_point;

enum class SendResult {
  Sent,
  TooLarge,  // a datagram the system refuses for its size
  TimedOut,  // the deadline passed; a stream may have taken part of it (written)
  Failed,    // the target is gone or refuses: failure says why
};

// A stream (TCP) or datagram (UDP) socket connected to host and port; host is
// a name or a numeric address, port 1 to 65535. Resolving a name may take the
// resolver's time. A stream connection waits until deadline at most.
Socket connectInternet(const std::string& host, std::uint16_t port, bool stream, Deadline deadline,
                       std::string& failure);
// A Unix datagram socket connected to path. Windows: refused (failure).
Socket connectUnixDatagram(const std::string& path, std::string& failure);

// Writes size bytes to a connected stream, waiting until deadline at most;
// written tells how many it took.
SendResult sendStream(Socket& socket, const char* data, std::size_t size, Deadline deadline, std::size_t& written,
                      std::string& failure);
// Sends one datagram on a connected socket, waiting until deadline at most
// for room.
SendResult sendDatagram(Socket& socket, const char* data, std::size_t size, Deadline deadline, std::string& failure);
// Whether the peer of a connected stream has closed it or it failed; does not
// wait. Checked before each write, so that a collector that went away is
// noticed before records are written into a connection nobody reads.
bool streamClosedByPeer(Socket& socket) noexcept;

// Linux: hands data to the Unix datagram socket's peer as a sealed memory
// file (an empty datagram carrying the file), the journal's way for records
// larger than a datagram. TooLarge when no such file can be made for it
// (the peer is not at fault); Windows: Failed.
SendResult sendThroughMemoryFile(Socket& socket, const char* data, std::size_t size, std::string& failure);

// This machine's host name; empty when the system cannot tell.
std::string hostName();

}  // namespace QuorvixLog::Platform
