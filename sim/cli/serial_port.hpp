// The far end of the board's UART as --serial sets it: standard output (stdout), standard
// input and output (stdio), a pseudo-terminal with an optional link to it (pty[:LINK]), or
// nowhere (none). The bytes for standard output go through the session's StdoutSink, which
// the semihosting console shares; this class has the rest: the pty, the link, the raw terminal
// and what is typed for the RX pin.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "board/serial_terminal.hpp"
#include "cli/options.hpp"
#include "cli/pty_bridge.hpp"
#include "cli/pty_link.hpp"
#include "cli/stdio_serial.hpp"

namespace velmor::cli {

class SerialPort {
 public:
  // Opens the pty and makes its link, or makes a terminal on stdin raw. Throws
  // std::runtime_error with a one-line reason.
  explicit SerialPort(const Options& options);

  // The line for stderr that tells where the port is, or "" when there is nothing to tell.
  std::string announcement() const;
  // The TX bytes go to standard output.
  bool on_stdout() const { return mode_ == SerialMode::Stdout || mode_ == SerialMode::Stdio; }
  // Default pacing: real time when a program reads the line as it comes (a pty, a terminal).
  bool paced_by_default() const;

  // A byte the firmware sent, for the pty; bytes are lost while no program has it open.
  void transmit(std::uint8_t byte);
  // A run that is not paced waits for the pty's reader instead of outrunning it.
  void set_wait_for_reader(bool on) { wait_for_reader_ = on; }
  // Hands what was typed (pty, stdin) to the terminal's RX line, no more than the line carries
  // by `ahead`; the rest waits in the pty's or stdin's own buffer.
  void feed(SerialTerminal& terminal, Tick now, Tick ahead);
  // --serial-wait: waits until a program opens the pty; false when `stop` was set first.
  bool wait_for_client(const std::atomic<bool>& stop) const;
  // Puts a raw terminal back as it was (before the summary is written to it).
  void restore_terminal() { stdio_.reset(); }

 private:
  SerialMode mode_;
  std::string link_;
  bool wait_ = false;
  bool wait_for_reader_ = false;
  std::unique_ptr<PtyBridge> pty_;
  std::unique_ptr<PtyLink> pty_link_;
  std::unique_ptr<StdioSerial> stdio_;
  Tick line_free_at_ = 0;  // when the RX line has sent every byte handed to it so far
};

}  // namespace velmor::cli
