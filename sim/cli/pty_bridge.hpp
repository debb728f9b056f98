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
  // Sends bytes to the program on the other side. Like a serial line, bytes are lost when no
  // one listens or the reader falls a whole buffer behind; returns how many were dropped.
  std::size_t write(std::span<const std::uint8_t> bytes);
  // Bytes the program on the other side typed; never blocks.
  std::size_t read(std::span<std::uint8_t> buffer);

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace velmor::cli
