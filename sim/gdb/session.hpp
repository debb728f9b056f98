// One debugger's session: answers the packets of the GDB remote protocol on a DebugTarget,
// keeps the breakpoints and watchpoints it set, and tracks whether the target runs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gdb/debug_points.hpp"
#include "gdb/debug_target.hpp"

namespace velmor::gdb {

class Session {
 public:
  enum class End { None, Detach, Kill };

  explicit Session(DebugTarget& target);

  // Answers one packet (its data, unescaped). Returns the packets to send, in order. A resume
  // (c, s, vCont) returns nothing while the target keeps running: see run_slice().
  std::vector<std::string> handle(std::string_view packet);

  bool running() const { return running_; }
  // While running: runs the target for one slice; once it halts, returns the stop reply.
  std::vector<std::string> run_slice(Tick ticks);
  // The 0x03 byte: halts a running target and returns its stop reply.
  std::vector<std::string> interrupt();

  End end() const { return end_; }
  // Something outside the debugger stopped the emulator (Machine::request_stop()).
  bool stop_requested() const { return stop_requested_; }
  // True once after QStartNoAckMode was answered: acks stop after that reply.
  bool take_no_ack_request();

  // Removes every breakpoint and watchpoint of this session, so that the firmware runs
  // freely after a detach or a lost connection.
  void release() { points_.release(); }

 private:
  std::vector<std::string> resume(bool step, std::string_view address);
  std::vector<std::string> resume_vcont(std::string_view actions);
  std::vector<std::string> report(const Halt& halt);
  std::string read_registers();
  std::string write_registers(std::string_view hex);
  std::string read_register(std::string_view args);
  std::string write_register(std::string_view args);
  std::string read_memory(std::string_view args);
  std::string write_memory_hex(std::string_view args);
  std::string write_memory_binary(std::string_view args);
  std::vector<std::string> query(std::string_view packet);
  std::string read_xfer(std::string_view xml, std::string_view args);
  std::string flash(std::string_view args);
  bool in_flash(std::uint32_t address, std::uint32_t length);

  DebugTarget& target_;
  bool running_ = false;
  End end_ = End::None;
  bool stop_requested_ = false;
  bool no_ack_requested_ = false;
  std::string last_stop_ = "S05";
  DebugPoints points_;
};

}  // namespace velmor::gdb
