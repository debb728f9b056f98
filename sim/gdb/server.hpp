// The GDB server loop over any DebugTarget: the listening socket, one client at a time, and
// the run slices between which it looks for the debugger's bytes.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "gdb/debug_target.hpp"
#include "gdb/packet_channel.hpp"
#include "gdb/session.hpp"
#include "gdb/tcp_socket.hpp"

namespace velmor::gdb {

// Simulated time the target runs between two looks at the socket.
inline constexpr Tick kRunSlice = milliseconds(1);

class Server {
 public:
  using Log = std::function<void(std::string_view)>;

  Server(DebugTarget& target, std::uint16_t port);
  std::uint16_t port() const { return port_; }
  void set_log(Log log) { log_ = std::move(log); }

  // See GdbServer::serve().
  void serve(bool wait_for_debugger, const std::function<bool()>& keep_running);
  void stop() { stop_.store(true); }

 private:
  struct Client {
    Socket socket;
    PacketChannel channel;
    Session session;
    explicit Client(Socket s, DebugTarget& target) : socket(std::move(s)), session(target) {}
  };

  void accept_pending();
  // Reads and answers what the client sent, waiting up to `timeout` for it.
  void service_client(std::chrono::milliseconds timeout);
  void dispatch(std::string_view bytes);
  void send(const std::vector<std::string>& packets);
  void flush();
  void drop_client(std::string_view why);
  void log(std::string_view message) const;

  DebugTarget& target_;
  Socket listener_;
  std::uint16_t port_ = 0;
  std::unique_ptr<Client> client_;
  bool killed_ = false;
  std::atomic<bool> stop_{false};
  Log log_;
};

}  // namespace velmor::gdb
