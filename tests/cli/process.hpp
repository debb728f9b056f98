// Runs velmor-sim as a child process for the tests: its stdout, stderr and exit code, with a
// time limit so that a hang fails the test instead of stalling the suite. Its standard input is
// /dev/null, a pipe filled before it starts, or a pipe the test writes to as it runs.
// With VELMOR_COVERAGE_DIR set (`make coverage`), each run of the shipped image also writes an
// lcov tracefile of its own into that folder.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace velmor::test {

inline const std::string kSimBinary = VELMOR_BINARY_DIR "/velmor-sim";
inline const std::string kFirmware = VELMOR_FIRMWARE_DIR "/Korlithtest.elf";

// The words of a run with `--coverage DIR/run-XXXXXX.info` added when VELMOR_COVERAGE_DIR names
// a folder and the run is one of the shipped image that does not write coverage already. The
// file is made here, empty, so that no two runs share a name.
inline std::vector<std::string> with_coverage(std::vector<std::string> words) {
  const char* dir = std::getenv("VELMOR_COVERAGE_DIR");
  const auto has = [&](const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  };
  if (!dir || !*dir || !has(kFirmware) || has("--coverage")) return words;
  std::string name = std::string(dir) + "/run-XXXXXX.info";
  const int fd = mkstemps(name.data(), 5);
  if (fd < 0) throw std::runtime_error("cannot make a tracefile in " + std::string(dir));
  close(fd);
  words.insert(words.end(), {"--coverage", name});
  return words;
}

struct Finished {
  int exit_code = -1;  // -1: killed at the time limit
  std::string out, err;
};

// Child(args, Stdin::Pipe): stdin is a pipe the test writes to with send() while the child runs.
enum class Stdin { Pipe };

class Child {
 public:
  // With `input`, stdin is a pipe that holds all of it, then its end, before the child starts;
  // without, stdin is /dev/null.
  explicit Child(const std::vector<std::string>& args,
                 const std::optional<std::string>& input = std::nullopt) {
    int in[2] = {-1, -1};
    if (input) {
      // A pipe holds 64 KiB, more than any test types.
      if (pipe2(in, O_CLOEXEC) != 0 ||
          write(in[1], input->data(), input->size()) != static_cast<ssize_t>(input->size())) {
        throw std::runtime_error("stdin pipe");
      }
      close(in[1]);
    }
    start(args, in[0]);
  }
  Child(const std::vector<std::string>& args, Stdin) {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("stdin pipe");
    start(args, in[0]);
    in_ = in[1];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
    close_input();
  }

  // With Stdin::Pipe: writes to the child's standard input (a pipe's worth at most, 64 KiB,
  // before the child reads), and closes it: the child reads the end of its input.
  void send(const std::string& text) {
    signal(SIGPIPE, SIG_IGN);  // a child that ended without reading is no failure of the test
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(in_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EPIPE) return;
      if (n <= 0) throw std::runtime_error("cannot write the child's standard input");
      done += static_cast<std::size_t>(n);
    }
  }
  void close_input() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

 private:
  // Starts the child with `in` (closed here) as its stdin, or /dev/null for -1.
  void start(const std::vector<std::string>& args, int in) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (in >= 0) {
      posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    std::vector<std::string> words = with_coverage(args);
    words.insert(words.begin(), kSimBinary);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, kSimBinary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("cannot start " + kSimBinary);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (in >= 0) close(in);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }

 public:

  pid_t pid() const { return pid_; }
  const std::string& err_so_far() const { return err_text_; }
  const std::string& out_so_far() const { return out_text_; }

  // Reads output until `done` holds for the stderr seen so far, or the time limit.
  template <typename Done>
  bool read_err_until(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done(err_text_)) {
      if (!pump(end)) return false;
    }
    return true;
  }
  // The same for the stdout seen so far.
  template <typename Done>
  bool read_out_until(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done(out_text_)) {
      if (!pump(end)) return false;
    }
    return true;
  }

  // Collects everything until the child exits; kills it at the time limit.
  Finished finish(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (out_ >= 0 || err_ >= 0) {
      if (!pump(end)) {
        kill(pid_, SIGKILL);
        break;
      }
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    Finished f;
    f.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    f.out = out_text_;
    f.err = err_text_;
    return f;
  }

 private:
  // One round of reading; false at the time limit.
  bool pump(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) return false;
    drain(fds[0], out_, out_text_);
    drain(fds[1], err_, err_text_);
    return true;
  }
  static void drain(const pollfd& p, int& fd, std::string& text) {
    if (fd < 0 || p.revents == 0) return;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<std::size_t>(n));
    } else {
      close(fd);
      fd = -1;
    }
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1, in_ = -1;
  std::string out_text_, err_text_;
};

inline Finished run_sim(const std::vector<std::string>& args,
                        std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  return Child(args).finish(limit);
}

// The value of a "name: value" line of velmor-sim's summary (standard error), or "".
inline std::string field(const std::string& err, const std::string& name) {
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(name + ": ")) return line.substr(name.size() + 2);
  }
  return "";
}

}  // namespace velmor::test
