// GDB remote serial protocol server for the emulated board: `target remote :PORT` in
// gdb-multiarch reaches the core's registers, memory, breakpoints and watchpoints.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/machine.hpp"

namespace velmor {

class GdbServer {
 public:
  // Listens on 127.0.0.1:port; port 0 picks a free one (see port()). Throws
  // std::runtime_error with a one-line message when the port cannot be bound.
  GdbServer(Machine& machine, std::uint16_t port);
  ~GdbServer();
  GdbServer(const GdbServer&) = delete;
  GdbServer& operator=(const GdbServer&) = delete;

  std::uint16_t port() const;

  // What `monitor reset` does; Machine::reset(ResetCause::PowerOn) unless set. A board passes
  // its own reset so that the wiring is restored too.
  void set_reset(std::function<void()> reset);

  // Where the server's one-line notes go (attach, detach, refused connection); stderr with
  // the prefix "velmor-sim: gdb: " unless set. An empty function silences them.
  void set_log(std::function<void(std::string_view)> log);

  // Runs the board and serves one debugger at a time. With wait_for_debugger the core stays at
  // reset until a debugger attaches; otherwise the firmware runs while no debugger is attached,
  // and again after it detaches. The target halts when a debugger attaches. Simulated time
  // stands still while the target is halted.
  // A firmware that locks up (Machine::lockup()) while no debugger is attached stays halted
  // in its handler until one attaches.
  // `keep_running` is called between run slices (about 1 ms of simulated time each, never
  // while halted); serve() returns when it gives false, when the debugger kills the target
  // (`kill`, packet k), after Machine::request_stop() while the target runs, or after stop().
  void serve(bool wait_for_debugger, const std::function<bool()>& keep_running = {});

  // Makes serve() return at the next slice boundary; safe from a signal handler.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmor
