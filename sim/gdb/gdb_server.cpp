/*
 * Keeps the debug target and the socket server behind a private struct and forwards the public
 * calls to them, so users of the header need neither type.
 */
#include "gdb/gdb_server.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "gdb/machine_target.hpp"
#include "gdb/server.hpp"

namespace velmor {

struct GdbServer::Impl {
  // The server holds a reference to target, so target must stay declared first: built before the
  // server and destroyed after it.
  Impl(Machine& machine, std::uint16_t port) : target(machine, {}), server(target, port) {}
  gdb::MachineTarget target;
  gdb::Server server;
};

GdbServer::GdbServer(Machine& machine, std::uint16_t port)
    : impl_(std::make_unique<Impl>(machine, port)) {
  impl_->server.set_log(
      [](std::string_view message) { fmt::print(stderr, "velmor-sim: gdb: {}\n", message); });
}

// Defined here because unique_ptr can delete Impl only where it is complete.
GdbServer::~GdbServer() = default;

std::uint16_t GdbServer::port() const {
  return impl_->server.port();
}

void GdbServer::set_reset(std::function<void()> reset) {
  impl_->target.set_reset(std::move(reset));
}

void GdbServer::set_log(std::function<void(std::string_view)> log) {
  impl_->server.set_log(std::move(log));
}

void GdbServer::serve(bool wait_for_debugger, const std::function<bool()>& keep_running) {
  impl_->server.serve(wait_for_debugger, keep_running);
}

void GdbServer::stop() {
  impl_->server.stop();
}

}  // namespace velmor
