/*
 * Wraps the POSIX socket calls behind an owning descriptor type, for a server that waits on two
 * sockets at once. A listener comes first, wait_readable() then tells which side has input, and
 * accept_client() or receive_some() follows. Setup failures throw, whereas failures on a connected
 * peer come back as a flag or a return value.
 */
#include "gdb/tcp_socket.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velmor::gdb {

namespace {

// A debugger that stops reading for this long is taken as gone.
constexpr int kSendTimeoutSeconds = 5;

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    // Taking the descriptor out of `other` leaves it at -1, so exactly one object closes it.
    fd_ = other.release();
  }
  return *this;
}

int Socket::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Socket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Socket listen_on_loopback(std::uint16_t port) {
  // Reads errno, so it has to run straight after the failed call, before unwinding closes the
  // socket.
  const auto fail = [port](const char* what) {
    return std::runtime_error(
        fmt::format("cannot listen on 127.0.0.1:{}: {}: {}", port, what, std::strerror(errno)));
  };
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.open()) throw fail("socket");
  const int on = 1;
  ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw fail("bind");
  }
  if (::listen(s.fd(), 1) != 0) throw fail("listen");
  return s;
}

// Finds the port the system picked after listening on port 0. Returns 0 on failure.
std::uint16_t local_port(const Socket& socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

Socket accept_client(const Socket& listener) {
  Socket client(::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!client.open()) return client;
  const int on = 1;
  ::setsockopt(client.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  const timeval timeout{kSendTimeoutSeconds, 0};
  ::setsockopt(client.fd(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return client;
}

Readiness wait_readable(const Socket& first, const Socket& second,
                        std::chrono::milliseconds timeout) {
  // A closed socket has descriptor -1, which poll() skips, leaving its revents at 0.
  pollfd fds[2] = {{first.fd(), POLLIN, 0}, {second.fd(), POLLIN, 0}};
  Readiness ready;
  // A timeout and a failed or interrupted poll() look the same to the caller: neither side ready.
  if (::poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return ready;
  // Hang-ups and errors count as readable: the read that follows finds out.
  ready.first = first.open() && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  ready.second = second.open() && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return ready;
}

std::string receive_some(const Socket& socket, bool& closed) {
  char buffer[4096];
  const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
  // Zero bytes means the peer shut down its side. Nothing to read yet, or an interrupting signal,
  // leaves the connection open.
  closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

bool send_all(const Socket& socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a vanished peer an error return instead of a SIGPIPE that would end the
    // process. The kernel may take only part: if 4096 of 10000 bytes go out, the loop sends the
    // remaining 5904. An expired send timeout also ends here as false.
    const ssize_t n = ::send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace velmor::gdb
