// Where the bytes from the UART's TX pin go with --serial stdout: standard output, written
// unbuffered between run slices so a terminal shows them as they come.
#pragma once
#include <cstdint>
#include <string>

namespace velmor::cli {

class StdoutSink {
 public:
  void put(std::uint8_t byte) { pending_ += static_cast<char>(byte); }
  // Writes what is pending; false once the reader has gone (EPIPE): the run should stop.
  bool flush();

 private:
  std::string pending_;
};

}  // namespace velmor::cli
