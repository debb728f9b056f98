// What a semihosting program reads from its console (SYS_READ of stdin, SYS_READC): velmor-sim's
// standard input, a line at a time.
//
// A read gives the rest of the current line, up to and with its line feed, or as much of it as
// was asked for: at least one byte, or none at the end of the input. That is what a terminal
// gives, and it does not depend on how a file or a pipe happens to deliver its bytes, so a run
// with its input from a file or a pipe does the same every time. The read blocks until a whole
// line (or the end of the input) is there; simulated time does not pass meanwhile.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>

namespace velmor::cli {

class ConsoleInput {
 public:
  // Reads `fd`; a read that a signal interrupts while `interrupted` is set ends the input.
  ConsoleInput(int fd, const std::atomic<bool>& interrupted) : fd_(fd), interrupted_(interrupted) {}

  std::string read(std::size_t size);

 private:
  // Reads from the descriptor until a line feed is buffered or the input ends.
  void fill_line();

  int fd_;
  const std::atomic<bool>& interrupted_;
  std::string buffered_;
  bool ended_ = false;
};

}  // namespace velmor::cli
