/*
 * Serves a guest's file calls from a table of slots, where a handle is the slot's index plus 3. An
 * open settles the console name and the features file first and only then asks the root for a host
 * descriptor, which the slot owns until close or close_all releases it. Later calls turn the
 * handle back into its slot through file(), so a closed or unknown one ends in kBadHandle. Host
 * failures pass through guest_errno on their way to the guest.
 */
#include "core/semihosting_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velmor {
namespace {

// ":semihosting-features": the magic bytes, then the feature byte with bit 0 SYS_EXIT_EXTENDED
// and bit 1 STDOUT_STDERR (":tt" opened for append is stderr).
constexpr std::string_view kFeatures{"SHFB\x03", 5};

// Open modes 0-11 are fopen's r, rb, r+, r+b, w, wb, w+, w+b, a, ab, a+, a+b.
int open_flags(std::uint32_t mode) {
  static constexpr int kKind[3] = {O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC,
                                   O_WRONLY | O_CREAT | O_APPEND};
  // Each group of four modes shares a kind: 0-3 read, 4-7 write, 8-11 append. A mode above 11
  // would index past the table, so open() must reject it first.
  int flags = kKind[mode / 4];
  // The upper two of each group are the `+` modes: 6 (w+) trades O_WRONLY for O_RDWR and keeps
  // O_CREAT | O_TRUNC. The `b` variants get the same flags as their neighbours.
  if (mode % 4 >= 2) flags = (flags & ~O_WRONLY) | O_RDWR;
  return flags;
}

}  // namespace

std::uint32_t guest_errno(int host_errno) {
  // Zero and negative values fall through to kIo, so the result is never 0, which an Answer would
  // take for success.
  if (host_errno >= 1 && host_errno <= 34) return static_cast<std::uint32_t>(host_errno);
  switch (host_errno) {
    case ENOSYS:
      return 88;
    case ENOTEMPTY:
      return 90;
    case ENAMETOOLONG:
      return guest_error::kNameTooLong;
    case ELOOP:
      return 92;
    case EOVERFLOW:
      return 139;
    case EDQUOT:
      return 132;
    default:
      return guest_error::kIo;
  }
}

SemihostingFiles::~SemihostingFiles() {
  close_all();
}

void SemihostingFiles::close_all() {
  for (auto& f : files_) {
    if (f && std::holds_alternative<HostFile>(*f)) ::close(std::get<HostFile>(*f).fd);
  }
  // Dropping the slots as well makes the next file opened start again at handle 3.
  files_.clear();
}

// The pointer goes into the vector: an add() that grows the table, or close_all(), invalidates it.
SemihostingFiles::File* SemihostingFiles::file(std::uint32_t handle) {
  if (handle < 3 || handle - 3 >= files_.size() || !files_[handle - 3]) return nullptr;
  return &*files_[handle - 3];
}

const SemihostingFiles::File* SemihostingFiles::file(std::uint32_t handle) const {
  return const_cast<SemihostingFiles*>(this)->file(handle);
}

std::optional<int> SemihostingFiles::console_stream(std::uint32_t handle) const {
  if (handle <= kStderr) return static_cast<int>(handle);
  return std::nullopt;
}

// Closing a file empties its slot without shrinking the table, so 64 entries with one of them
// empty still have room.
bool SemihostingFiles::full() const {
  return files_.size() >= kMaxOpen &&
         std::none_of(files_.begin(), files_.end(), [](const auto& e) { return !e; });
}

SemihostingFiles::Answer SemihostingFiles::add(File f) {
  auto free = std::find_if(files_.begin(), files_.end(), [](const auto& e) { return !e; });
  if (free == files_.end()) free = files_.insert(files_.end(), std::nullopt);
  *free = std::move(f);
  return {static_cast<std::uint32_t>(3 + (free - files_.begin()))};
}

SemihostingFiles::Answer SemihostingFiles::open(std::string_view name, std::uint32_t mode) {
  if (mode > 11) return Answer::failed(guest_error::kInvalid);
  // The console takes no slot, so this stands before the full() check and succeeds with 64 files
  // open.
  if (name == ":tt") return {mode < 4 ? kStdin : mode < 8 ? kStdout : kStderr};
  if (name == ":semihosting-features" && mode > 1) {
    return Answer::failed(guest_error::kAccess);  // it is read-only
  }
  // Must come before the root is asked: with mode 4 the host file would already be created or
  // truncated when no slot was found for it.
  if (full()) return Answer::failed(guest_error::kTooManyOpen);
  if (name == ":semihosting-features") return add(Features{});
  if (!root_) {
    if (notify_) notify_(SemihostingNotice::HostFilesOff, name);
    return Answer::failed(guest_error::kAccess);
  }
  const SemihostingRoot::Opened opened = root_->open(name, open_flags(mode));
  if (opened.fd < 0) {
    if (opened.escaped && notify_) notify_(SemihostingNotice::OutsideRoot, name);
    return Answer::failed(guest_errno(opened.error));
  }
  return add(HostFile{opened.fd});
}

SemihostingFiles::Answer SemihostingFiles::close(std::uint32_t handle) {
  if (console_stream(handle)) return {0};  // the console stays open
  File* f = file(handle);
  if (!f) return Answer::failed(guest_error::kBadHandle);
  int error = 0;
  // The slot is emptied below even when this fails: Linux has released the descriptor by then, and
  // closing it again could hit another file that took its number.
  if (auto* host = std::get_if<HostFile>(f); host && ::close(host->fd) != 0) error = errno;
  files_[handle - 3].reset();
  return error ? Answer::failed(guest_errno(error)) : Answer{0};
}

SemihostingFiles::Answer SemihostingFiles::write(std::uint32_t handle, std::string_view data) {
  File* f = file(handle);
  if (!f || std::holds_alternative<Features>(*f)) return Answer::failed(guest_error::kBadHandle);
  const int fd = std::get<HostFile>(*f).fd;
  std::size_t done = 0;
  // The host may take only part of the data, so the rest is offered again. If 100 of 300 bytes are
  // written before the disk fills, the answer holds both the count 100 and the error 28.
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as an I/O error, since trying again could loop forever.
    if (n <= 0) {
      const std::uint32_t error = n < 0 ? guest_errno(errno) : guest_error::kIo;
      return {static_cast<std::uint32_t>(done), error};
    }
    done += static_cast<std::size_t>(n);
  }
  return {static_cast<std::uint32_t>(done)};
}

std::variant<std::string, std::uint32_t> SemihostingFiles::read(std::uint32_t handle,
                                                                std::size_t size) {
  File* f = file(handle);
  if (!f) return guest_error::kBadHandle;
  if (auto* features = std::get_if<Features>(f)) {
    // seek() stores any position unchecked, and substr throws beyond the end, hence the clamp.
    // From position 3, a read of 10 gives the last 2 bytes and leaves the position at 5.
    const std::size_t at = std::min(features->position, kFeatures.size());
    std::string data(kFeatures.substr(at, size));
    features->position = at + data.size();
    return data;
  }
  const int fd = std::get<HostFile>(*f).fd;
  std::string data(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // An error after some bytes have arrived is dropped in favour of those bytes; only a read
      // that got nothing reports it.
      if (done == 0) return guest_errno(errno);
      break;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return data;
}

SemihostingFiles::Answer SemihostingFiles::seek(std::uint32_t handle, std::uint32_t position) {
  if (console_stream(handle)) return Answer::failed(guest_error::kNoSeek);
  File* f = file(handle);
  if (!f) return Answer::failed(guest_error::kBadHandle);
  if (auto* features = std::get_if<Features>(f)) {
    features->position = position;
    return {0};
  }
  if (::lseek(std::get<HostFile>(*f).fd, static_cast<off_t>(position), SEEK_SET) < 0) {
    return Answer::failed(guest_errno(errno));
  }
  return {0};
}

SemihostingFiles::Answer SemihostingFiles::length(std::uint32_t handle) {
  if (console_stream(handle)) return {0};
  File* f = file(handle);
  if (!f) return Answer::failed(guest_error::kBadHandle);
  if (std::holds_alternative<Features>(*f)) return {static_cast<std::uint32_t>(kFeatures.size())};
  struct stat st {};
  if (::fstat(std::get<HostFile>(*f).fd, &st) != 0) return Answer::failed(guest_errno(errno));
  // Keeps the length positive when the guest takes it as a signed 32-bit number: a file of
  // 2147483648 bytes fails with 139.
  if (st.st_size > 0x7FFFFFFF) return Answer::failed(guest_errno(EOVERFLOW));
  return {static_cast<std::uint32_t>(st.st_size)};
}

SemihostingFiles::Answer SemihostingFiles::is_tty(std::uint32_t handle) const {
  if (console_stream(handle)) return {1};
  if (!file(handle)) return Answer::failed(guest_error::kBadHandle);
  return {0};
}

}  // namespace velmor
