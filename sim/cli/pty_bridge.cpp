#include "cli/pty_bridge.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace velmor::cli {
namespace {

[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string("cannot open a pseudo-terminal: ") + what + ": " +
                           std::strerror(errno));
}

}  // namespace

PtyBridge::PtyBridge() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    const int saved = errno;
    close(master_);
    errno = saved;
    fail("grantpt/unlockpt");
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    const int saved = errno;
    close(master_);
    errno = saved;
    fail("ptsname");
  }
  path_ = name;

  // The line settings belong to the slave side and stay while the master is open, so they are
  // set once here; closing the slave again lets connected() see when a program opens it.
  const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios tio{};
  if (slave < 0 || tcgetattr(slave, &tio) != 0) {
    const int saved = errno;
    if (slave >= 0) close(slave);
    close(master_);
    errno = saved;
    fail(path_.c_str());
  }
  cfmakeraw(&tio);
  cfsetispeed(&tio, B9600);
  cfsetospeed(&tio, B9600);
  tcsetattr(slave, TCSANOW, &tio);
  close(slave);
}

PtyBridge::~PtyBridge() {
  if (master_ >= 0) close(master_);
}

bool PtyBridge::connected() const {
  // With no slave open, the master reports a hang-up.
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, 0) < 0) return false;
  return (p.revents & POLLHUP) == 0;
}

std::size_t PtyBridge::write(std::span<const std::uint8_t> bytes, bool wait_for_room) {
  if (bytes.empty()) return 0;
  if (!connected()) return bytes.size();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && wait_for_room && connected()) {
      pollfd p{master_, POLLOUT, 0};
      if (poll(&p, 1, 100) < 0) break;  // a signal (Ctrl-C) ends the wait
    } else {
      break;  // buffer full (EAGAIN) or the other side went away (EIO)
    }
  }
  return bytes.size() - done;
}

std::size_t PtyBridge::read(std::span<std::uint8_t> buffer) {
  if (buffer.empty()) return 0;
  const ssize_t n = ::read(master_, buffer.data(), buffer.size());
  return n > 0 ? static_cast<std::size_t>(n) : 0;  // EAGAIN, or EIO when no one is connected
}

}  // namespace velmor::cli
