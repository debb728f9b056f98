// The board's serial port on a pseudo-terminal: any terminal program or serial library opens the
// slave side (/dev/pts/N) and talks to the UART as to a USB serial adapter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velmor::cli {

class PtyBridge {
 public:
  // Opens a pseudo-terminal in raw mode, so bytes pass unchanged (no echo, no line editing).
  // Throws std::runtime_error with a one-line reason.
  PtyBridge();
  ~PtyBridge();
  PtyBridge(const PtyBridge&) = delete;
  PtyBridge& operator=(const PtyBridge&) = delete;

  const std::string& path() const { return path_; }

  // True while some program holds the slave side open.
  bool connected() const;
  // Sends bytes to the program on the other side; returns how many were dropped. Like a serial
  // line, bytes are lost when no one listens. When the reader falls a whole buffer behind, the
  // bytes are lost too, unless `wait_for_room`: then the write waits for the reader, as a pipe
  // does (a run that is not paced would otherwise outrun any reader); a signal or the reader
  // going away ends the wait.
  std::size_t write(std::span<const std::uint8_t> bytes, bool wait_for_room = false);
  // Bytes the program on the other side typed; never blocks.
  std::size_t read(std::span<std::uint8_t> buffer);

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace velmor::cli
