/*
 * Sends stream output to a descriptor through a fixed buffer. overflow() and sync() both empty it
 * with drain(), which calls write_all() and keeps the first error; from then on drain() discards
 * what is buffered and reports failure.
 */
#include "cli/fd_stream.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace velmor::cli {

int write_all(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      // The result is not needed: the write is tried again after 100 ms at the latest.
      poll(&p, 1, 100);
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

FdStream::Buffer::Buffer(int fd_) : fd(fd_) {
  setp(bytes.data(), bytes.data() + bytes.size());
}

bool FdStream::Buffer::drain() {
  const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
  if (size != 0 && error == 0) {
    error = write_all(fd, pbase(), size);
    if (error == 0) mid_line = pbase()[size - 1] != '\n';
  }
  // Reset after a failure too, so the buffer has room again.
  setp(bytes.data(), bytes.data() + bytes.size());
  return error == 0;
}

FdStream::Buffer::int_type FdStream::Buffer::overflow(int_type ch) {
  if (!drain()) return traits_type::eof();
  // An eof argument asks for a flush only; a real character goes into the buffer just emptied.
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

int FdStream::Buffer::sync() {
  return drain() ? 0 : -1;
}

// The base is built before buffer_, so it starts with no buffer, which sets badbit; rdbuf() then
// attaches the buffer and clears that state.
FdStream::FdStream(int fd) : std::ostream(nullptr), buffer_(fd) {
  rdbuf(&buffer_);
}

}  // namespace velmor::cli
