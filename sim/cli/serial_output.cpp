#include "cli/serial_output.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace velmor::cli {

bool StdoutSink::flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, pending_.data() + done, pending_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      pending_.clear();
      return false;
    }
  }
  pending_.clear();
  return true;
}

}  // namespace velmor::cli
