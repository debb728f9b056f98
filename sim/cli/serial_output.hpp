// Where the bytes from the UART's TX pin go with --serial stdout: standard output, written
// unbuffered between run slices so a terminal shows them as they come.
#pragma once
#include <cstdint>
#include <string>

namespace velmor::cli {

class StdoutSink {
 public:
  void put(std::uint8_t byte) { pending_ += static_cast<char>(byte); }
  // Writes what is pending. Returns 0, or the errno of the failed write: EPIPE when the reader
  // has gone (`| head`), ENOSPC or EIO when the output failed. Later bytes are dropped.
  int flush();
  // The last byte written was not a line feed.
  bool ends_mid_line() const { return mid_line_; }

 private:
  std::string pending_;
  int error_ = 0;
  bool mid_line_ = false;
};

}  // namespace velmor::cli
