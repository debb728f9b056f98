#include "gdb/server.hpp"

#include <fmt/format.h>

namespace velmor::gdb {

namespace {

// How long a halted target waits for the debugger before it looks at stop() again.
constexpr std::chrono::milliseconds kIdlePoll{100};
// Reads of the client's input in one look, so that a flood cannot hold up a running target.
constexpr int kMaxChunksPerLook = 16;

}  // namespace

Server::Server(DebugTarget& target, std::uint16_t port)
    : target_(target), listener_(listen_on_loopback(port)), port_(local_port(listener_)) {}

void Server::log(std::string_view message) const {
  if (log_) log_(message);
}

void Server::serve(bool wait_for_debugger, const std::function<bool()>& keep_running) {
  killed_ = false;
  bool waiting = wait_for_debugger;
  while (!stop_.load() && !killed_) {
    if (!client_) {
      if (waiting) {
        if (wait_readable(listener_, Socket{}, kIdlePoll).first) accept_pending();
        waiting = !client_;
        continue;
      }
      // No debugger: the firmware runs as it would without one.
      const Halt halt = target_.run_for(kRunSlice);
      if (halt.reason == HaltReason::Requested) break;
      if (halt.reason == HaltReason::Lockup) {
        // As on the chip, the core sits in its handler until a debugger looks at it.
        log(fmt::format("core locked up: {}; waiting for a debugger", halt.detail));
        waiting = true;
        continue;
      }
      if (keep_running && !keep_running()) break;
      if (wait_readable(listener_, Socket{}, std::chrono::milliseconds{0}).first) accept_pending();
      continue;
    }
    if (client_->session.running()) {
      send(client_->session.run_slice(kRunSlice));
      flush();
      if (client_ && client_->session.stop_requested()) break;
      if (client_ && client_->session.running() && keep_running && !keep_running()) break;
      service_client(std::chrono::milliseconds{0});
    } else {
      service_client(kIdlePoll);
    }
  }
  if (client_) drop_client(killed_ ? "debugger killed the target" : "emulator stopping");
}

void Server::accept_pending() {
  Socket socket = accept_client(listener_);
  if (!socket.open()) return;
  if (client_) {
    // One debugger at a time: a second one is turned away at once rather than left hanging.
    log("refused a second debugger connection (one is attached)");
    return;
  }
  client_ = std::make_unique<Client>(std::move(socket), target_);
  log("debugger attached; target halted");
}

void Server::service_client(std::chrono::milliseconds timeout) {
  const Readiness ready = wait_readable(client_->socket, listener_, timeout);
  // The attached client first: when it has just gone, a debugger reconnecting is let in.
  if (ready.first) {
    for (int chunk = 0; chunk < kMaxChunksPerLook && client_; ++chunk) {
      bool closed = false;
      const std::string bytes = receive_some(client_->socket, closed);
      if (closed) {
        drop_client("debugger connection lost; target runs on");
        break;
      }
      if (bytes.empty()) break;
      dispatch(bytes);
    }
  }
  if (ready.second) accept_pending();
}

void Server::dispatch(std::string_view bytes) {
  for (const ChannelEvent& event : client_->channel.receive(bytes)) {
    if (!client_) return;  // a failed send dropped it
    Session& session = client_->session;
    if (event.kind == ChannelEvent::Kind::Interrupt) {
      send(session.interrupt());
      continue;
    }
    send(session.handle(event.data));
    if (session.take_no_ack_request()) {
      flush();  // the reply to QStartNoAckMode still expects its ack
      if (!client_) return;
      client_->channel.disable_acks();
    }
    if (session.end() == Session::End::Detach) {
      flush();
      drop_client("debugger detached; target runs on");
      return;
    }
    if (session.end() == Session::End::Kill) {
      flush();
      killed_ = true;
      return;
    }
  }
  flush();
}

void Server::send(const std::vector<std::string>& packets) {
  if (!client_) return;
  for (const std::string& packet : packets) client_->channel.send(packet);
}

void Server::flush() {
  if (!client_) return;
  const std::string out = client_->channel.take_output();
  if (!out.empty() && !send_all(client_->socket, out)) {
    drop_client("debugger stopped reading; connection closed");
  }
}

void Server::drop_client(std::string_view why) {
  client_->session.release();
  client_.reset();
  log(why);
}

}  // namespace velmor::gdb
