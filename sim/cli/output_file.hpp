// An output the user names (--vcd, --trace), written through to what the name points at:
//   - a regular file, or a path that does not exist yet, is written beside it and renamed into
//     place only when the run succeeds, so a failed run never leaves a half-written file over a
//     good one;
//   - a symlink is followed: its target gets the data, the link stays;
//   - a device, FIFO, terminal or socket is written straight through;
//   - "-", or a path naming this process's standard output or error, writes to that stream.
#pragma once
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "cli/fd_stream.hpp"

namespace velmor::cli {

// True when `path` is "-" or names the file this process's standard output is.
bool names_standard_output(const std::string& path);

// True when writing to `a` and to `b` would land on one file: symlinks followed as OutputFile
// follows them (a dangling one too), then compared by device and inode, or by path when the
// file does not exist yet.
bool same_destination(const std::string& a, const std::string& b);

class OutputFile {
 public:
  // A signal came while a FIFO waited for its reader.
  struct Interrupted : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // Opens the output now, so an unwritable path is reported before the run. Throws
  // std::runtime_error "cannot write PATH: reason", or Interrupted.
  explicit OutputFile(std::string path);
  ~OutputFile();  // an uncommitted file output leaves the destination as it was
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& stream() { return *stream_; }
  const std::string& path() const { return path_; }
  // 0, or the errno of the first write that failed (EPIPE: a pipe's reader went away).
  int error() const { return stream_->error(); }
  // Flushes and closes; a file output is renamed over its destination. Throws
  // std::runtime_error "cannot write PATH: reason" on a failed write.
  void commit();

 private:
  [[noreturn]] void fail(int error) const;

  std::string path_;  // as the user gave it
  std::string
      destination_;  // the file a rename replaces: symlinks followed; "" when written through
  std::string temporary_;
  int fd_ = -1;
  std::unique_ptr<FdStream> stream_;
  bool committed_ = false;
};

}  // namespace velmor::cli
