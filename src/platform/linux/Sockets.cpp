/*
 * Connects non-blocking sockets and sends log data through them, so that waiting happens in poll,
 * under a time limit, and not in connect or send. The connect functions return a default Socket
 * and a failure text when they cannot connect. The send functions try first and wait only when the
 * kernel has no room, then report the outcome as a SendResult. A datagram refused as too large can
 * go as a sealed memory file instead, over a Unix socket, since descriptors pass only between
 * processes of one machine.
 */
#include "platform/Sockets.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace QuorvixLog::Platform {
namespace {

std::string systemText(const char* what, int error) {
  return std::string(what) + ": " + std::system_category().message(error);
}

// The lower bound matters because poll takes a negative timeout as waiting for ever: a deadline
// 250 ms past gives -250, which becomes 0, a check without waiting.
int millisecondsUntil(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60000));
}

// Waits for events on the socket until deadline; false when it passed.
bool waitFor(int fd, short events, Deadline deadline) {
  // After a signal the remaining time is computed afresh, so interruptions do not extend the
  // deadline.
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // the next call reports the failure
  }
}

// A failure that means the peer is away rather than this socket broken.
bool datagramFull(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS; }

}  // namespace

void Socket::close() noexcept {
  if (handle_ == invalid) return;
  ::close(static_cast<int>(handle_));
  handle_ = invalid;
}

// Tries the resolved addresses in order and returns the first that connects. They share one
// deadline, so a slow address leaves less time for the next. If none connects, failure describes
// the last attempt.
Socket connectInternet(const std::string& host, std::uint16_t port, bool stream, Deadline deadline,
                       std::string& failure) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = stream ? SOCK_STREAM : SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int resolved = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (resolved != 0) {
    failure = "cannot resolve " + host + ": " + ::gai_strerror(resolved);
    return Socket();
  }
  // Stands only if the loop has no address to try; each failed attempt overwrites it.
  failure = "no address for " + host;
  for (addrinfo* address = found; address != nullptr; address = address->ai_next) {
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      failure = systemText("socket", errno);
      continue;
    }
    Socket socket(fd);
    if (stream) {
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    int result = ::connect(fd, address->ai_addr, address->ai_addrlen);
    // A non-blocking TCP connect usually ends up here, while a datagram connect only records the
    // peer and finishes at once.
    if (result != 0 && errno == EINPROGRESS) {
      if (!waitFor(fd, POLLOUT, deadline)) {
        failure = "connect: timed out";
        continue;
      }
      // The socket turns writable on failure too, so only SO_ERROR tells how the connect ended.
      // The value is put into errno for the shared failure branch below.
      int error = 0;
      socklen_t length = sizeof error;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
      errno = error;
      result = error == 0 ? 0 : -1;
    }
    if (result != 0) {
      failure = systemText("connect", errno);
      continue;
    }
    ::freeaddrinfo(found);
    // An earlier address may have left its error here.
    failure.clear();
    return socket;
  }
  ::freeaddrinfo(found);
  return Socket();
}

Socket connectUnixDatagram(const std::string& path, std::string& failure) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte stays free for the terminating zero, which the zeroed address already holds: with
  // Linux's 108-byte sun_path, the longest path accepted has 107 bytes.
  if (path.size() >= sizeof address.sun_path) {
    failure = "socket path too long: " + path;
    return Socket();
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    failure = systemText("socket", errno);
    return Socket();
  }
  Socket socket(fd);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    failure = systemText(("connect " + path).c_str(), errno);
    return Socket();
  }
  // Room for the large records the journal takes in one datagram.
  const int size = 8 * 1024 * 1024;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  return socket;
}

// A stream may take any part of the data, so written is kept current and is valid after a timeout
// or failure too: those bytes are already with the kernel, and sending them again would duplicate
// them.
SendResult sendStream(Socket& socket, const char* data, std::size_t size, Deadline deadline, std::size_t& written,
                      std::string& failure) {
  const int fd = static_cast<int>(socket.handle());
  written = 0;
  while (written < size) {
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; otherwise SIGPIPE could end
    // the process.
    const ssize_t sent = ::send(fd, data + written, size - written, MSG_NOSIGNAL);
    if (sent > 0) {
      written += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFor(fd, POLLOUT, deadline)) return SendResult::TimedOut;
      continue;
    }
    failure = systemText("send", sent < 0 ? errno : EPIPE);
    return SendResult::Failed;
  }
  return SendResult::Sent;
}

SendResult sendDatagram(Socket& socket, const char* data, std::size_t size, Deadline deadline, std::string& failure) {
  const int fd = static_cast<int>(socket.handle());
  // A datagram goes whole or not at all, so every retry sends the full data and no progress is
  // counted.
  for (;;) {
    if (::send(fd, data, size, MSG_NOSIGNAL) >= 0) return SendResult::Sent;
    const int error = errno;
    if (error == EINTR) continue;
    // Returned apart from Failed and without a failure text, so the caller can choose another way
    // for this record.
    if (error == EMSGSIZE) return SendResult::TooLarge;
    if (datagramFull(error)) {
      if (!waitFor(fd, POLLOUT, deadline)) return SendResult::TimedOut;
      continue;
    }
    failure = systemText("send", error);
    return SendResult::Failed;
  }
}

bool streamClosedByPeer(Socket& socket) noexcept {
  pollfd entry{static_cast<int>(socket.handle()), POLLIN | POLLRDHUP, 0};
  // The zero timeout makes this a check that never waits. With no event pending, the connection
  // counts as open.
  if (::poll(&entry, 1, 0) <= 0) return false;
  if ((entry.revents & (POLLERR | POLLHUP | POLLRDHUP)) != 0) return true;
  // A collector does not answer; whatever it sends is read and dropped, and
  // the end of the stream shows as a read of nothing.
  char scratch[256];
  const ssize_t got = ::recv(entry.fd, scratch, sizeof scratch, MSG_DONTWAIT);
  // Received data or an empty queue means still open; a read of 0 or an error such as ECONNRESET
  // means closed.
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// The datagram itself carries no bytes, only the descriptor of a file holding the record. Trouble
// while preparing that file gives TooLarge, as the record still cannot be delivered; trouble with
// the socket gives Failed or TimedOut.
SendResult sendThroughMemoryFile(Socket& socket, const char* data, std::size_t size, std::string& failure) {
  const int file = ::memfd_create("journal-record", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (file < 0) {
    failure = systemText("memfd_create", errno);
    return SendResult::TooLarge;
  }
  Socket held(file);  // closes the file here; the receiver has its own copy
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::write(file, data + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      failure = systemText("write", wrote < 0 ? errno : EIO);
      return SendResult::TooLarge;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // The journal takes only a file that nobody can change any more.
  if (::fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    failure = systemText("F_ADD_SEALS", errno);
    return SendResult::TooLarge;
  }
  // The alignment lets the buffer be accessed as a cmsghdr. CMSG_SPACE includes trailing padding
  // and CMSG_LEN does not: on 64-bit Linux, 24 and 20 bytes for one int.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &file, sizeof(int));
  for (;;) {
    if (::sendmsg(static_cast<int>(socket.handle()), &message, MSG_NOSIGNAL) >= 0) return SendResult::Sent;
    if (errno == EINTR) continue;
    if (datagramFull(errno)) {
      // The caller passes no deadline, so each wait for room gets one second.
      if (!waitFor(static_cast<int>(socket.handle()), POLLOUT,
                   std::chrono::steady_clock::now() + std::chrono::seconds(1)))
        return SendResult::TimedOut;
      continue;
    }
    failure = systemText("sendmsg", errno);
    return SendResult::Failed;
  }
}

std::string hostName() {
  // The zeroed array and the length of 255 keep the last byte zero, so the name is terminated even
  // if it fills the rest.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace QuorvixLog::Platform
