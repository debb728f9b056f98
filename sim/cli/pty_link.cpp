/*
 * Gives a terminal's device path a chosen name for as long as the object lives: the constructor
 * puts the symlink in place by rename, and the destructor checks the target before it removes
 * anything.
 */
#include "cli/pty_link.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace velmor::cli {
namespace {

[[noreturn]] void fail(const std::string& link, const std::string& why) {
  throw std::runtime_error(fmt::format("--serial: cannot make the link {}: {}", link, why));
}

}  // namespace

PtyLink::PtyLink(std::string link, std::string target)
    : link_(std::move(link)), target_(std::move(target)) {
  struct stat st {};
  // lstat looks at the name itself, so a dangling link left by a killed run still counts as a
  // symlink and is replaced.
  if (::lstat(link_.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    fail(link_, "it exists and is not a symlink; refusing to replace it");
  }
  // Made beside and renamed over, so an old link is replaced in one step.
  const std::string temporary = fmt::format("{}.tmp-{}", link_, ::getpid());
  ::unlink(temporary.c_str());
  if (::symlink(target_.c_str(), temporary.c_str()) != 0) fail(link_, std::strerror(errno));
  if (std::rename(temporary.c_str(), link_.c_str()) != 0) {
    // Saved first, because the unlink may overwrite errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    fail(link_, std::strerror(error));
  }
}

PtyLink::~PtyLink() {
  char points_to[4096];
  const ssize_t n = ::readlink(link_.c_str(), points_to, sizeof points_to - 1);
  // readlink adds no terminator, so n gives the length; a failed call returns -1 and removes
  // nothing.
  if (n > 0 && std::string(points_to, static_cast<std::size_t>(n)) == target_) {
    ::unlink(link_.c_str());
  }
}

}  // namespace velmor::cli
