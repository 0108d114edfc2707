/*
 * Connects non-blocking TCP or UDP sockets through Winsock and sends on them, with waits for a
 * writable socket bounded by the caller's deadline. connectInternet starts Winsock, tries the
 * resolved addresses in order and returns the first socket that connects. sendStream and
 * sendDatagram then send at once and wait only when the socket has no room. A send that fails
 * leaves a text in failure, while one that times out is told by its SendResult alone. The Unix
 * datagram and memory file functions only report failure here.
 */
#include "platform/Sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>
#include <system_error>

namespace QuorvixLog::Platform {
namespace {

// Winsock is started with the first socket and never cleaned up: a sender
// thread may still hold sockets while the process ends.
bool winsockStarted(std::string& failure) {
  // The static initialiser runs once even when several threads arrive together; later calls reuse
  // its result, a failure included.
  static const int started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (started != 0) failure = "WSAStartup: " + std::system_category().message(started);
  return started == 0;
}

std::string systemText(const char* what, int error) {
  return std::string(what) + ": " + std::system_category().message(error);
}

SOCKET socketHandleOf(const Socket& socket) { return static_cast<SOCKET>(socket.handle()); }

// Waits until the socket can be written (or failed) or deadline passed.
bool waitWritable(SOCKET socket, Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
  // A deadline already passed gives 0, which makes select a plain poll, and one wait lasts at most
  // 60 s. For example, 2500000 microseconds become 2 s and 500000 us.
  const auto micros = std::clamp<std::chrono::microseconds::rep>(left.count(), 0, 60000000);
  timeval timeout{static_cast<long>(micros / 1000000), static_cast<long>(micros % 1000000)};
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(socket, &writable);
  // Winsock reports a failed non-blocking connect in this set and not in the writable one; without
  // it a refused connection would look like a timeout.
  FD_SET(socket, &failed);
  return select(0, nullptr, &writable, &failed, &timeout) > 0;
}

}  // namespace

void Socket::close() noexcept {
  if (handle_ == invalid) return;
  closesocket(static_cast<SOCKET>(handle_));
  handle_ = invalid;
}

Socket connectInternet(const std::string& host, std::uint16_t port, bool stream, Deadline deadline,
                       std::string& failure) {
  if (!winsockStarted(failure)) return Socket();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = stream ? SOCK_STREAM : SOCK_DGRAM;
  hints.ai_protocol = stream ? IPPROTO_TCP : IPPROTO_UDP;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (resolved != 0) {
    failure = "cannot resolve " + host + ": " + systemText("getaddrinfo", resolved);
    return Socket();
  }
  // Stays only if the list is empty: each address that fails overwrites it, so the caller sees the
  // last failure. All addresses share the one deadline.
  failure = "no address for " + host;
  for (addrinfo* address = found; address != nullptr; address = address->ai_next) {
    const SOCKET handle = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
    if (handle == INVALID_SOCKET) {
      failure = systemText("socket", WSAGetLastError());
      continue;
    }
    Socket result(static_cast<std::intptr_t>(handle));
    u_long nonBlocking = 1;
    // Must come before connect, which would otherwise block for as long as the system likes
    // instead of returning WSAEWOULDBLOCK for the bounded wait.
    ioctlsocket(handle, static_cast<long>(FIONBIO), &nonBlocking);
    if (stream) {
      const BOOL on = TRUE;
      setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    }
    if (connect(handle, address->ai_addr, static_cast<int>(address->ai_addrlen)) != 0) {
      const int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) {
        failure = systemText("connect", error);
        continue;
      }
      if (!waitWritable(handle, deadline)) {
        failure = "connect: timed out";
        continue;
      }
      // The wait also ends when the connection failed, so only SO_ERROR tells the outcome; 0 means
      // connected.
      int status = 0;
      int length = sizeof status;
      getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&status), &length);
      if (status != 0) {
        failure = systemText("connect", status);
        continue;
      }
    }
    freeaddrinfo(found);
    // An earlier address may have left its error here.
    failure.clear();
    return result;
  }
  freeaddrinfo(found);
  return Socket();
}

Socket connectUnixDatagram(const std::string& path, std::string& failure) {
  failure = "Unix datagram sockets do not exist on Windows: " + path;
  return Socket();
}

SendResult sendStream(Socket& socket, const char* data, std::size_t size, Deadline deadline, std::size_t& written,
                      std::string& failure) {
  // Stays correct on a timeout or failure too, so the caller can tell how much of the data was
  // taken.
  written = 0;
  while (written < size) {
    // The 1 MiB limit keeps the length within int; 2.5 MiB needs at least three sends.
    const int chunk = static_cast<int>(std::min<std::size_t>(size - written, 1 << 20));
    const int sent = send(socketHandleOf(socket), data + written, chunk, 0);
    if (sent > 0) {
      written += static_cast<std::size_t>(sent);
      continue;
    }
    // A return of 0 sets no error code, so it is given one here and ends as a failure.
    const int error = sent == 0 ? WSAECONNRESET : WSAGetLastError();
    if (error == WSAEWOULDBLOCK) {
      if (!waitWritable(socketHandleOf(socket), deadline)) return SendResult::TimedOut;
      continue;
    }
    failure = systemText("send", error);
    return SendResult::Failed;
  }
  return SendResult::Sent;
}

SendResult sendDatagram(Socket& socket, const char* data, std::size_t size, Deadline deadline, std::string& failure) {
  for (;;) {
    // A datagram is taken whole or not at all, so a retry sends it again from the start.
    if (send(socketHandleOf(socket), data, static_cast<int>(size), 0) != SOCKET_ERROR) return SendResult::Sent;
    const int error = WSAGetLastError();
    if (error == WSAEMSGSIZE) return SendResult::TooLarge;
    if (error == WSAEWOULDBLOCK || error == WSAENOBUFS) {
      if (!waitWritable(socketHandleOf(socket), deadline)) return SendResult::TimedOut;
      continue;
    }
    failure = systemText("send", error);
    return SendResult::Failed;
  }
}

// Polls without waiting: a readable socket that yields 0 bytes was closed in order, and an error
// other than WSAEWOULDBLOCK means it is broken. Anything the peer did send is read and dropped, up
// to 256 bytes a call.
bool streamClosedByPeer(Socket& socket) noexcept {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socketHandleOf(socket), &readable);
  timeval now{0, 0};
  if (select(0, &readable, nullptr, nullptr, &now) <= 0) return false;
  char scratch[256];
  const int got = recv(socketHandleOf(socket), scratch, sizeof scratch, 0);
  return got == 0 || (got < 0 && WSAGetLastError() != WSAEWOULDBLOCK);
}

SendResult sendThroughMemoryFile(Socket&, const char*, std::size_t, std::string& failure) {
  failure = "the journal exists on Linux only";
  return SendResult::Failed;
}

std::string hostName() {
  std::string failure;
  if (!winsockStarted(failure)) return {};
  char name[256] = {};
  // The last byte is held back and stays zero, so the name is terminated at any length.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace QuorvixLog::Platform
