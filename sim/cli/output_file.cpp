#include "cli/output_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velmor::cli {
namespace {

bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The standard stream (1 or 2) that `path` names, or -1.
int standard_stream_named(const std::string& path) {
  if (path == "-") return STDOUT_FILENO;
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return -1;
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && same_inode(named, stream)) return fd;
  }
  return -1;
}

// The path a write to `path` lands on: every symlink in the last component followed, also a
// dangling one (its target is created). Throws ELOOP for a cycle.
std::string follow_links(std::string path) {
  namespace fs = std::filesystem;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) return path;
    path =
        target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
  }
  throw std::system_error(ELOOP, std::generic_category());
}

}  // namespace

bool same_destination(const std::string& a, const std::string& b) {
  std::string to_a, to_b;
  try {
    to_a = follow_links(a);
    to_b = follow_links(b);
  } catch (const std::system_error&) {
    return false;  // a symlink cycle: opening it fails anyway
  }
  struct stat sa {}, sb{};
  if (::stat(to_a.c_str(), &sa) == 0 && ::stat(to_b.c_str(), &sb) == 0) return same_inode(sa, sb);
  namespace fs = std::filesystem;
  std::error_code ec;
  return fs::weakly_canonical(fs::absolute(to_a, ec), ec) ==
         fs::weakly_canonical(fs::absolute(to_b, ec), ec);
}

bool names_standard_output(const std::string& path) {
  return standard_stream_named(path) == STDOUT_FILENO;
}

void OutputFile::fail(int error) const {
  throw std::runtime_error(fmt::format("cannot write {}: {}", path_, std::strerror(error)));
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (const int stream = standard_stream_named(path_); stream >= 0) {
    fd_ = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) fail(errno);
  } else {
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      if (S_ISDIR(st.st_mode)) fail(EISDIR);
      // A device, FIFO or terminal: written as `>` would write it. A FIFO waits for its reader.
      fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      // Only the run's stop signals have handlers, so EINTR means one of them came.
      if (fd_ < 0 && errno == EINTR) throw Interrupted(path_ + ": interrupted");
      if (fd_ < 0) fail(errno);
    } else {
      try {
        destination_ = follow_links(path_);
      } catch (const std::system_error& e) {
        fail(e.code().value());
      }
      std::string pattern = destination_ + ".tmp-XXXXXX";
      fd_ = mkostemp(pattern.data(), O_CLOEXEC);
      if (fd_ < 0) fail(errno);
      temporary_ = pattern;
      // mkstemp makes the file private; give it the permissions a plainly created file gets.
      const mode_t mask = umask(0);
      umask(mask);
      fchmod(fd_, 0666 & ~mask);
    }
  }
  stream_ = std::make_unique<FdStream>(fd_);
}

OutputFile::~OutputFile() {
  if (committed_) return;
  stream_.reset();
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::commit() {
  stream_->flush();
  int error = stream_->error();
  if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
  fd_ = -1;
  // A pipe whose reader has had enough (`| head`) is a normal end, not a failed write.
  if (error != 0 && !(error == EPIPE && temporary_.empty())) fail(error);
  if (!temporary_.empty()) {
    if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) fail(errno);
  }
  committed_ = true;
}

}  // namespace velmor::cli
