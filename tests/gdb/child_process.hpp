// Runs a program for a test, with a hard time limit, and ends it by its own pid only; and the
// programs the tests run.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmor::gdb {

// What the tests run: the emulator and the shipped image, from the build under test.
inline const std::string kSimulator = VELMOR_BINARY_DIR "/velmor-sim";
inline const std::string kFirmware = VELMOR_FIRMWARE_DIR "/Korlithtest.elf";

class ChildProcess {
 public:
  // Starts argv[0] with stdout to `stdout_path` (or /dev/null) and stderr into a pipe that
  // read_stderr_until() reads.
  explicit ChildProcess(const std::vector<std::string>& argv, const std::string& stdout_path = "") {
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(stdout_path.empty() ? "/dev/null" : stdout_path.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(err[1]);
    stderr_fd_ = err[0];
  }
  ~ChildProcess() {
    stop();
    if (stderr_fd_ >= 0) ::close(stderr_fd_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads stderr until `found(text)` holds, the child closes it, or the timeout passes.
  template <typename Found>
  std::string read_stderr_until(Found found, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!found(stderr_) && !stderr_closed_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      drain_stderr(left);
    }
    return stderr_;
  }
  // Everything read from stderr so far.
  const std::string& stderr_text() const { return stderr_; }

  // Waits for the exit; nullopt when it did not end within the timeout.
  std::optional<int> wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      // Keeps the pipe drained so that a talkative child never blocks on it.
      if (stderr_closed_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      } else {
        drain_stderr(std::chrono::milliseconds(20));
      }
    }
    return std::nullopt;
  }

  // Asks it to end with `signal`, then kills it if it does not within two seconds.
  void stop(int signal = SIGINT) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    if (!wait(std::chrono::seconds(2))) {
      ::kill(pid_, SIGKILL);
      wait(std::chrono::seconds(2));
    }
  }

 private:
  // Waits up to `timeout` for stderr and reads one chunk of it.
  void drain_stderr(std::chrono::milliseconds timeout) {
    pollfd p{stderr_fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return;
    char chunk[1024];
    const ssize_t n = ::read(stderr_fd_, chunk, sizeof chunk);
    if (n <= 0) {
      stderr_closed_ = true;
    } else {
      stderr_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int stderr_fd_ = -1;
  std::string stderr_;
  bool stderr_closed_ = false;
};

}  // namespace velmor::gdb
