// A symlink to the pseudo-terminal for the length of the run (--serial pty:LINK), so a script
// opens a fixed name instead of reading /dev/pts/N from stderr, as with socat's link=.
#pragma once
#include <string>

namespace velmor::cli {

class PtyLink {
 public:
  // Makes `link` point to `target`, replacing an old symlink there. Throws std::runtime_error
  // when something other than a symlink has that name: it is never replaced.
  PtyLink(std::string link, std::string target);
  ~PtyLink();  // removes the link, unless it has been pointed elsewhere meanwhile
  PtyLink(const PtyLink&) = delete;
  PtyLink& operator=(const PtyLink&) = delete;

 private:
  std::string link_, target_;
};

}  // namespace velmor::cli
