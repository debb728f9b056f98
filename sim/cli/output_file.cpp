#include "cli/output_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace velmor::cli {

OutputFile::OutputFile(std::filesystem::path destination) : destination_(std::move(destination)) {
  std::string pattern = destination_.string() + ".tmp-XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error(
        fmt::format("cannot write {}: {}", destination_.string(), std::strerror(errno)));
  }
  // mkstemp makes the file private; give it the permissions a plainly created file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  temporary_ = pattern;
  stream_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!stream_) {
    std::filesystem::remove(temporary_);
    throw std::runtime_error(fmt::format("cannot write {}", destination_.string()));
  }
}

OutputFile::~OutputFile() {
  if (committed_) return;
  stream_.close();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void OutputFile::commit() {
  stream_.flush();
  const bool written = static_cast<bool>(stream_);
  stream_.close();
  if (!written || stream_.fail()) {
    throw std::runtime_error(
        fmt::format("cannot write {}: write failed (disk full?)", destination_.string()));
  }
  if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    throw std::runtime_error(
        fmt::format("cannot write {}: {}", destination_.string(), std::strerror(errno)));
  }
  committed_ = true;
}

}  // namespace velmor::cli
