// A minimal remote-protocol client over a real TCP socket, for driving the server in tests.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmor::gdb {

class TestClient {
 public:
  explicit TestClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~TestClient() { close(); }
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool connected() const { return connected_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  void send_raw(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void send_packet(std::string_view data) {
    unsigned sum = 0;
    for (char c : data) sum += static_cast<unsigned char>(c);
    char tail[4];
    std::snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
    send_raw("$" + std::string(data) + tail);
  }

  // Bytes until `done(received)` holds, the peer closes, or the timeout passes.
  template <typename Done>
  std::string read_until(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(buffer_) && !closed_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    return std::exchange(buffer_, {});
  }

  // The data of the next reply packet (acks before it skipped), or nullopt on timeout.
  std::optional<std::string> reply(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto complete = [](const std::string& b) {
      const auto hash = b.find('#', b.find('$'));
      return b.find('$') != std::string::npos && hash != std::string::npos && b.size() >= hash + 3;
    };
    std::string got = read_until(complete, timeout);
    const auto start = got.find('$');
    const auto hash = start == std::string::npos ? std::string::npos : got.find('#', start);
    if (hash == std::string::npos || got.size() < hash + 3) return std::nullopt;
    buffer_ = got.substr(hash + 3);  // keep what came after
    return got.substr(start + 1, hash - start - 1);
  }

  // Sends one packet and returns the data of its reply.
  std::optional<std::string> ask(std::string_view data) {
    send_packet(data);
    return reply();
  }

  // True when the server closes the connection within the timeout.
  bool closed_by_peer(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    read_until([](const std::string&) { return false; }, timeout);
    return closed_;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string buffer_;
};

}  // namespace velmor::gdb
