#include "cli/stdio_serial.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace velmor::cli {
namespace {

// The terminal's settings before the run, for the signal handler too.
termios g_saved{};
std::atomic<bool> g_raw{false};

}  // namespace

StdioSerial::StdioSerial() {
  if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &g_saved) != 0) return;
  termios raw = g_saved;
  cfmakeraw(&raw);
  raw.c_lflag |= ISIG;  // Ctrl-C, Ctrl-\ and Ctrl-Z keep their meaning
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) g_raw = true;
}

StdioSerial::~StdioSerial() {
  restore_terminal();
}

void StdioSerial::restore_terminal() {
  // tcsetattr is async-signal-safe; the exchange makes it happen once.
  if (g_raw.exchange(false)) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved);
}

std::size_t StdioSerial::read(std::span<std::uint8_t> buffer) {
  if (ended_ || buffer.empty()) return 0;
  // stdin is shared with the shell, so it is polled rather than made non-blocking.
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return 0;
  if ((p.revents & (POLLIN | POLLHUP)) == 0) {
    ended_ = true;  // POLLNVAL, POLLERR: no stdin to read
    return 0;
  }
  const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
  if (n > 0) return static_cast<std::size_t>(n);
  if (n == 0 || errno != EINTR) ended_ = true;
  return 0;
}

}  // namespace velmor::cli
