/*
 * Serves input in pieces of at most one line: read() has fill_line() buffer up to a line feed or
 * the end, then cuts its piece off the front, leaving the rest for later calls.
 */
#include "cli/console_input.hpp"

#include <unistd.h>

#include <cerrno>

namespace velmor::cli {

void ConsoleInput::fill_line() {
  while (!ended_ && buffered_.find('\n') == std::string::npos) {
    char chunk[4096];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffered_.append(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR && !interrupted_.load()) {
      continue;
    } else {
      ended_ = true;  // the end of the input, an error, or Ctrl-C
    }
  }
}

std::string ConsoleInput::read(std::size_t size) {
  if (size == 0) return {};
  fill_line();
  const std::size_t line_end = buffered_.find('\n');
  // With "ab\ncd" buffered the line is 3 bytes long: a read of 2 gives "ab", the next only the
  // line feed. With no line feed the input has ended, and what is left counts as the last line.
  const std::size_t line = line_end == std::string::npos ? buffered_.size() : line_end + 1;
  std::string out = buffered_.substr(0, std::min(line, size));
  buffered_.erase(0, out.size());
  return out;
}

}  // namespace velmor::cli
