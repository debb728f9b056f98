// The few socket operations the GDB server needs, on the loopback interface only.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::gdb {

// Owns a file descriptor; closes it when destroyed.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  ~Socket() { close(); }

  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  int release();
  void close();

 private:
  int fd_ = -1;
};

// Listens on 127.0.0.1:port (0: any free port). Throws std::runtime_error with a one-line
// message naming the port and the reason.
Socket listen_on_loopback(std::uint16_t port);
std::uint16_t local_port(const Socket& socket);

// Accepts a pending connection, with Nagle off and a bounded send time; closed when none.
Socket accept_client(const Socket& listener);

// Waits up to `timeout` for input on either socket (a closed one is ignored).
struct Readiness {
  bool first = false;
  bool second = false;
};
Readiness wait_readable(const Socket& first, const Socket& second,
                        std::chrono::milliseconds timeout);

// Reads what is there without blocking. Empty with `closed` set when the peer has gone.
std::string receive_some(const Socket& socket, bool& closed);
// Sends all of `bytes`; false when the peer has gone or stopped reading.
bool send_all(const Socket& socket, std::string_view bytes);

}  // namespace velmor::gdb
