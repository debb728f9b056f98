/*
 * Batches bytes between flushes; once a write fails, later flushes discard their bytes and return
 * the same errno.
 */
#include "cli/serial_output.hpp"

#include <unistd.h>

#include "cli/fd_stream.hpp"

namespace velmor::cli {

int StdoutSink::flush() {
  if (error_ == 0 && !pending_.empty()) {
    error_ = write_all(STDOUT_FILENO, pending_.data(), pending_.size());
    if (error_ == 0) mid_line_ = pending_.back() != '\n';
  }
  pending_.clear();
  return error_;
}

}  // namespace velmor::cli
