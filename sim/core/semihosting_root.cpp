#include "core/semihosting_root.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace velmor {
namespace {

// Symbolic links followed in one name at most, as Linux allows (beyond: ELOOP).
constexpr int kMaxLinks = 40;

std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const std::size_t end = std::min(path.find('/', begin), path.size());
    parts.emplace_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

// The components that name something: no empty ones (from "//" or a leading "/") and no ".".
std::vector<std::string> named(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const std::string& p : parts) {
    if (!p.empty() && p != ".") out.push_back(p);
  }
  return out;
}

// The directories entered so far below the root: `..` leaves the last one.
class Walk {
 public:
  explicit Walk(int root) : root_(root) {}
  ~Walk() { clear(); }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  int here() const { return dirs_.empty() ? root_ : dirs_.back(); }
  void enter(int fd) { dirs_.push_back(fd); }
  bool leave() {
    if (dirs_.empty()) return false;
    ::close(dirs_.back());
    dirs_.pop_back();
    return true;
  }
  void clear() {
    while (leave()) {
    }
  }

 private:
  int root_;
  std::vector<int> dirs_;
};

SemihostingRoot::Opened failed(int error) {
  return {-1, error, false};
}

SemihostingRoot::Opened escaped() {
  return {-1, EACCES, true};
}

}  // namespace

SemihostingRoot::SemihostingRoot(const std::string& dir) : given_(dir) {
  dir_fd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) {
    throw std::runtime_error(dir + ": " +
                             (errno == ENOTDIR ? "not a directory" : std::strerror(errno)));
  }
  std::string absolute = dir;
  if (!absolute.starts_with('/')) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) absolute = std::string(cwd) + "/" + dir;
  }
  spellings_.push_back(named(components(absolute)));
  if (char* resolved = realpath(dir.c_str(), nullptr)) {
    spellings_.push_back(named(components(resolved)));
    std::free(resolved);
  }
}

SemihostingRoot::~SemihostingRoot() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

SemihostingRoot::Opened SemihostingRoot::open(std::string_view name, int flags) const {
  if (name.empty()) return failed(ENOENT);
  if (name.find('\0') != std::string_view::npos) return failed(EINVAL);
  if (name.size() >= PATH_MAX) return failed(ENAMETOOLONG);

  // What is left to resolve, component by component, from the directory the walk stands in.
  std::deque<std::string> pending;
  Walk walk(dir_fd_);
  // An absolute name (or link target) must begin with the root's own path; the walk goes
  // back to the root and resolves the rest there.
  auto start = [&](std::string_view path) {
    std::vector<std::string> parts = components(path);
    if (path.starts_with('/')) {
      const std::vector<std::string> given = named(parts);
      bool inside = false;
      for (const auto& root : spellings_) {
        if (root.size() <= given.size() && std::equal(root.begin(), root.end(), given.begin())) {
          parts.assign(given.begin() + static_cast<std::ptrdiff_t>(root.size()), given.end());
          if (path.ends_with('/')) parts.emplace_back();
          inside = true;
          break;
        }
      }
      if (!inside) return false;
      walk.clear();
    }
    pending.insert(pending.begin(), parts.begin(), parts.end());
    return true;
  };
  if (!start(name)) return escaped();

  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.front());
    pending.pop_front();
    const bool last = pending.empty();
    if (part.empty() || part == "." || part == "..") {
      if (part == ".." && !walk.leave()) return escaped();
      if (last) return failed(EISDIR);  // the name ends at a directory
      continue;
    }
    int fd;
    if (last) {
      // A device or a FIFO is refused before it is opened: opening one can act on it.
      struct stat st {};
      if (::fstatat(walk.here(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        return failed(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
      }
      // O_NONBLOCK: should a FIFO take the entry's place meanwhile, it does not hold the open.
      fd = ::openat(walk.here(), part.c_str(),
                    flags | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    } else {
      fd = ::openat(walk.here(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd >= 0) {
      if (!last) {
        walk.enter(fd);
        continue;
      }
      struct stat st {};
      if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        ::close(fd);
        return failed(error);
      }
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return {fd, 0, false};
    }
    const int error = errno;
    // O_NOFOLLOW met a symbolic link (ELOOP; ENOTDIR with O_DIRECTORY): resolve its target.
    if (error != ELOOP && error != ENOTDIR) return failed(error);
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(walk.here(), part.c_str(), target, sizeof target);
    if (n < 0) return failed(error);  // not a link: the error stands
    if (n == 0 || n >= static_cast<ssize_t>(sizeof target)) return failed(ENAMETOOLONG);
    if (++links > kMaxLinks) return failed(ELOOP);
    if (!start(std::string_view(target, static_cast<std::size_t>(n)))) return escaped();
  }
  return failed(EISDIR);  // the root itself
}

}  // namespace velmor
