// The files a semihosting program has open, by handle: the console, the static file
// ":semihosting-features", and host files under a SemihostingRoot.
//
// Handles 0, 1 and 2 are the console's stdin, stdout and stderr, open from the start (newlib's
// rdimon opens ":tt" three times and gets them; mode 0-3 is stdin, 4-7 stdout, 8-11 stderr).
// Closing them leaves the console open. Other files get the lowest free handle from 3 up.
// Errors are errno values as newlib and picolibc number them (guest_errno below).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/semihosting_notice.hpp"
#include "core/semihosting_root.hpp"

namespace velmor {

// The guest's number for a host errno: the same for 1-34, which Linux and newlib share;
// newlib's own numbers for the few others a file call gives; EIO for the rest.
std::uint32_t guest_errno(int host_errno);

// Guest errno values the calls give themselves.
namespace guest_error {
inline constexpr std::uint32_t kNoEntry = 2, kIo = 5, kBadHandle = 9, kAccess = 13, kFault = 14,
                               kInvalid = 22, kTooManyOpen = 24, kNoSeek = 29, kNameTooLong = 91;
}

class SemihostingFiles {
 public:
  static constexpr std::uint32_t kStdin = 0, kStdout = 1, kStderr = 2;
  static constexpr std::size_t kMaxOpen = 64;

  // What a call gives back: a value (a handle, a count, a length), or the errno of its failure.
  struct Answer {
    std::uint32_t value = 0;
    std::uint32_t error = 0;  // 0: it did not fail
    static Answer failed(std::uint32_t error) { return {0, error}; }
  };

  // `notify` is told of a refused open (SemihostingNotice::HostFilesOff, OutsideRoot).
  SemihostingFiles(std::shared_ptr<const SemihostingRoot> root, SemihostingNotify notify)
      : root_(std::move(root)), notify_(std::move(notify)) {}
  ~SemihostingFiles();
  SemihostingFiles(const SemihostingFiles&) = delete;
  SemihostingFiles& operator=(const SemihostingFiles&) = delete;

  Answer open(std::string_view name, std::uint32_t mode);
  Answer close(std::uint32_t handle);
  // The console is written by the caller: stream() says which one a handle is.
  std::optional<int> console_stream(std::uint32_t handle) const;  // 0, 1, 2
  // Writes to a file that is not the console: the bytes written.
  Answer write(std::uint32_t handle, std::string_view data);
  // Reads from a file that is not the console: up to `size` bytes, fewer only at its end.
  std::variant<std::string, std::uint32_t> read(std::uint32_t handle, std::size_t size);
  Answer seek(std::uint32_t handle, std::uint32_t position);
  Answer length(std::uint32_t handle);
  Answer is_tty(std::uint32_t handle) const;

  // Closes every file but the console (a reset of the chip starts the program anew).
  void close_all();

 private:
  struct Features {
    std::size_t position = 0;
  };
  struct HostFile {
    int fd;
  };
  using File = std::variant<Features, HostFile>;
  File* file(std::uint32_t handle);
  const File* file(std::uint32_t handle) const;
  bool full() const;
  Answer add(File f);  // when not full()

  std::shared_ptr<const SemihostingRoot> root_;
  SemihostingNotify notify_;
  std::vector<std::optional<File>> files_;  // handle 3 + index
};

}  // namespace velmor
