// The host directory a semihosting program may open files under (--semihosting-root DIR).
//
// Every name is resolved here, one component at a time, under descriptors of directories
// inside DIR: each component is opened with O_NOFOLLOW relative to the directory before it, so
// nothing outside DIR is ever looked up, opened or created, whatever the host does to the tree
// meanwhile. A relative name starts at DIR, an absolute one must begin with DIR's own path (as
// given or as resolved). A symbolic link is read and its target resolved the same way: a target
// inside DIR is followed, one that leaves it is refused. `..` goes up to the directory it came
// from, and is refused at DIR itself. Only regular files open.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class SemihostingRoot {
 public:
  // Opens DIR; throws std::runtime_error("DIR: reason") when it is no directory to open.
  explicit SemihostingRoot(const std::string& dir);
  ~SemihostingRoot();
  SemihostingRoot(const SemihostingRoot&) = delete;
  SemihostingRoot& operator=(const SemihostingRoot&) = delete;

  struct Opened {
    int fd = -1;           // the open file, or -1
    int error = 0;         // when fd is -1: the host errno
    bool escaped = false;  // refused because the name leaves DIR (error is EACCES)
  };
  // Opens `name` with these open(2) flags (O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, ...); a
  // file it creates gets mode 0666 less the umask.
  Opened open(std::string_view name, int flags) const;

  const std::string& path() const { return given_; }

 private:
  int dir_fd_ = -1;
  std::string given_;
  // DIR's absolute path as given and as resolved, each split into its components.
  std::vector<std::vector<std::string>> spellings_;
};

}  // namespace velmor
