// Writing to a file descriptor with the failure kept, so a full disk or a closed pipe is seen
// and reported instead of dropping bytes in silence.
#pragma once
#include <array>
#include <cstddef>
#include <ostream>
#include <streambuf>

namespace velmor::cli {

// Writes all `size` bytes to `fd`, retrying after EINTR and waiting out EAGAIN. Returns 0, or the
// errno of the write that failed (EPIPE: the reader went away; ENOSPC, EIO: the output failed).
int write_all(int fd, const char* data, std::size_t size);

// A buffered std::ostream over a descriptor it does not own. After the first failed write it
// drops what follows and keeps that write's errno.
class FdStream : public std::ostream {
 public:
  explicit FdStream(int fd);
  FdStream(const FdStream&) = delete;
  FdStream& operator=(const FdStream&) = delete;

  int error() const { return buffer_.error; }
  // The last byte that reached the descriptor was not a line feed.
  bool ends_mid_line() const { return buffer_.mid_line; }

 private:
  struct Buffer : std::streambuf {
    explicit Buffer(int fd);
    int_type overflow(int_type ch) override;
    int sync() override;
    bool drain();

    int fd;
    int error = 0;
    bool mid_line = false;
    std::array<char, 64 * 1024> bytes{};
  };
  Buffer buffer_;
};

}  // namespace velmor::cli
