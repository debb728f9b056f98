// The UART on the program's own standard input and output (--serial stdio), as QEMU's
// -serial stdio: TX goes to stdout, what comes on stdin goes to RX.
//
// A terminal on stdin is made raw for the run (no echo, no line editing, bytes passed unchanged)
// and restored at exit, also when a signal or an error ends the run. Its signal keys stay on, as
// with QEMU's signal=on: Ctrl-C still ends the run, so 0x03 cannot be typed to the firmware
// this way (--serial pty passes every byte).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmor::cli {

class StdioSerial {
 public:
  StdioSerial();
  ~StdioSerial();  // restores the terminal
  StdioSerial(const StdioSerial&) = delete;
  StdioSerial& operator=(const StdioSerial&) = delete;

  // Bytes that have come on stdin, up to the buffer's size; never blocks. After the end of
  // stdin, always 0.
  std::size_t read(std::span<std::uint8_t> buffer);

  // Puts the terminal back as it was; safe to call from a signal handler.
  static void restore_terminal();

 private:
  bool ended_ = false;
};

}  // namespace velmor::cli
