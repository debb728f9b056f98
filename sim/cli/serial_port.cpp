/*
 * Connects the simulated UART to a pty or to stdin. Sent bytes go straight to the pty, while typed
 * bytes are taken in small batches, metered by a running time at which the RX line falls free.
 * That time keeps input at the line's rate however often feed is called.
 */
#include "cli/serial_port.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <span>
#include <thread>

namespace velmor::cli {

SerialPort::SerialPort(const Options& options)
    : mode_(options.serial), link_(options.serial_link), wait_(options.serial_wait) {
  if (mode_ == SerialMode::Pty) {
    pty_ = std::make_unique<PtyBridge>();
    // The link needs the pty's path, so the pty comes first; members are destroyed in reverse, so
    // the link goes before it.
    if (!link_.empty()) pty_link_ = std::make_unique<PtyLink>(link_, pty_->path());
  }
  if (mode_ == SerialMode::Stdio) stdio_ = std::make_unique<StdioSerial>();
}

std::string SerialPort::announcement() const {
  if (!pty_) return "";
  return "serial on " + pty_->path() + (link_.empty() ? "" : " (" + link_ + ")") +
         (wait_ ? ", waiting for a program to open it" : "");
}

bool SerialPort::paced_by_default() const {
  // Lines that go nowhere, into a file or into a pipe need no pacing.
  if (mode_ == SerialMode::Pty) return true;
  return on_stdout() && isatty(STDOUT_FILENO) == 1;
}

void SerialPort::transmit(std::uint8_t byte) {
  if (pty_) pty_->write({&byte, 1}, wait_for_reader_);
}

void SerialPort::feed(SerialTerminal& terminal, Tick now, Tick ahead) {
  if (!pty_ && !stdio_) return;
  const SerialFormat& f = terminal.format();
  const Tick frame =
      (1 + f.data_bits + (f.parity == 'N' ? 0 : 1) + f.stop_bits) * kOscillatorHz / f.baud;
  // Idle time earns no credit: without this, a long pause would let a burst through faster than
  // the baud rate.
  line_free_at_ = std::max(line_free_at_, now);
  if (line_free_at_ >= now + ahead) return;
  std::array<std::uint8_t, 256> typed;
  // The extra one admits a byte that starts before the limit and ends after it: 2.5 frames of
  // space give room for 3.
  const std::size_t room =
      std::min<std::size_t>(typed.size(), (now + ahead - line_free_at_) / frame + 1);
  const std::span<std::uint8_t> buffer(typed.data(), room);
  const std::size_t n = pty_ ? pty_->read(buffer) : stdio_->read(buffer);
  for (std::size_t i = 0; i < n; ++i) terminal.send(typed[i]);
  line_free_at_ += n * frame;
}

bool SerialPort::wait_for_client(const std::atomic<bool>& stop) const {
  // Without a pty this returns true at once.
  while (pty_ && !pty_->connected()) {
    if (stop.load()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace velmor::cli
