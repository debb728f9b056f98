// velmor-sim's GDB port under abuse while the shipped image runs: many clients at once, a slow
// one, vanishing ones, an 8 MB packet and random streams. The server stays up, serves one
// debugger at a time, listens on loopback only, and the firmware's lines stay correct.

// GCC 12 with -fsanitize=address warns falsely inside std::regex's std::function members.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "cli/scratch_dir.hpp"
#include "test_client.hpp"

namespace velmor::gdb {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLine = "ADC1 Data: 2A5A5 \r\n";

// The local addresses of the listening TCP sockets on `port` from a /proc/net/tcp table
// ("0100007F" is 127.0.0.1).
std::vector<std::string> listeners(const char* table, unsigned port) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // heading
  std::vector<std::string> found;
  const std::regex row(R"(^\s*\d+:\s+([0-9A-F]+):([0-9A-F]{4})\s+[0-9A-F]+:[0-9A-F]{4}\s+0A\s)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, row) && std::stoul(m[2], nullptr, 16) == port) {
      found.push_back(m[1]);
    }
  }
  return found;
}

// A packet as it goes on the wire.
std::string framed(std::string_view data) {
  unsigned sum = 0;
  for (const char c : data) sum += static_cast<unsigned char>(c);
  return fmt::format("${}#{:02x}", data, sum & 0xFF);
}

// Noise and framed packets of the commands that only look (no writes, resumes, kills or
// detaches), with random arguments; breakpoints are among them, and must go with the client.
std::string random_stream(std::mt19937& rng, std::size_t size) {
  constexpr std::string_view kCommands = "gpmqHTZz?";
  constexpr std::string_view kArgs = "0123456789abcdef,:;";
  std::string out;
  while (out.size() < size) {
    if (rng() % 2) {
      for (int k = rng() % 64; k > 0; --k) out.push_back(static_cast<char>(rng()));
    } else {
      std::string data(1, kCommands[rng() % kCommands.size()]);
      for (int k = rng() % 24; k > 0; --k) data.push_back(kArgs[rng() % kArgs.size()]);
      out += framed(data);
    }
  }
  return out;
}

class GdbPortAbuse : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kSimulator)) << kSimulator;
    dir = fs::temp_directory_path() / fmt::format("velmor-gdb-abuse-{}", ::getpid());
    fs::create_directories(dir);
    output = dir / "serial.out";
    sim = std::make_unique<ChildProcess>(
        std::vector<std::string>{kSimulator, kFirmware, "--gdb", "0", "--fast", "-q", "--input",
                                 "const:0x2A5A5"},
        output.string());
    ASSERT_TRUE(sim->started());
    const std::regex listening(R"(127\.0\.0\.1:(\d+))");
    std::smatch match;
    const std::string banner = sim->read_stderr_until(
        [&](const std::string& s) { return std::regex_search(s, match, listening); },
        std::chrono::seconds(10));
    ASSERT_TRUE(std::regex_search(banner, match, listening)) << banner;
    port = static_cast<std::uint16_t>(std::stoul(match[1]));
  }
  void TearDown() override {
    if (sim) sim->stop(SIGINT);
    fs::remove_all(dir);
  }

  // The report lines the firmware has sent so far; each complete one must be the line.
  std::size_t good_lines() {
    const std::string text = test::slurp(output);
    std::size_t lines = 0;
    for (std::size_t at = 0; at + kLine.size() <= text.size(); at += kLine.size(), ++lines) {
      EXPECT_EQ(text.substr(at, kLine.size()), kLine) << "line " << lines;
      if (text.compare(at, kLine.size(), kLine) != 0) break;
    }
    return lines;
  }

  // Still up: a debugger attaches, sees the halted core, and lets it run on.
  void expect_served(const char* after) {
    SCOPED_TRACE(after);
    TestClient client(port);
    ASSERT_TRUE(client.connected());
    const auto stop = client.ask("?");
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->substr(0, 1), "S");
    EXPECT_EQ(client.ask("D"), "OK");
  }

  fs::path dir, output;
  std::unique_ptr<ChildProcess> sim;
  std::uint16_t port = 0;
};

TEST_F(GdbPortAbuse, StaysUpServesOneDebuggerAtATimeAndTheFirmwareRunsOn) {
  EXPECT_EQ(listeners("/proc/net/tcp", port), std::vector<std::string>{"0100007F"});
  EXPECT_TRUE(listeners("/proc/net/tcp6", port).empty());

  // Many at once: exactly one is served, every other one is turned away, none left hanging.
  constexpr int kClients = 24;
  std::atomic<int> served{0}, refused{0};
  std::latch asked(kClients);
  std::vector<std::thread> crowd;
  for (int k = 0; k < kClients; ++k) {
    crowd.emplace_back([&] {
      TestClient client(port);
      const auto answer = client.connected() ? client.ask("qC") : std::nullopt;
      if (answer == "QC1") ++served;
      if (!answer && client.closed_by_peer(std::chrono::milliseconds(0))) ++refused;
      asked.count_down();
      asked.wait();  // the served one stays attached until everyone has had an answer
    });
  }
  for (auto& t : crowd) t.join();
  EXPECT_EQ(served, 1);
  EXPECT_EQ(refused, kClients - 1);
  expect_served("a crowd");

  // A slow client, one byte at a time, holds the port; another is refused meanwhile. Then it
  // vanishes in the middle of a packet.
  {
    TestClient slow(port);
    for (const char c : framed("qC")) {
      slow.send_raw(std::string(1, c));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(slow.reply(), "QC1");
    TestClient other(port);
    EXPECT_TRUE(other.closed_by_peer());
    slow.send_raw("$m20000000,");
  }
  expect_served("a slow client vanishing mid-packet");

  // 8 MB of packet data: refused, the same connection still answered.
  {
    TestClient big(port);
    std::string packet = framed(std::string(8 << 20, 'a'));
    big.send_raw(packet);
    EXPECT_EQ(big.reply(std::chrono::seconds(20)), "E01");
    EXPECT_EQ(big.ask("qC"), "QC1");
  }
  expect_served("an 8 MB packet");

  // Random streams from clients that then vanish.
  std::mt19937 rng(17);
  for (int k = 0; k < 8; ++k) {
    TestClient noisy(port);
    noisy.send_raw(random_stream(rng, 64 * 1024));
    noisy.read_until([](const std::string&) { return false; }, std::chrono::milliseconds(50));
  }
  expect_served("random streams");

  // The firmware runs on without a debugger, and every line it sent is whole and right.
  const std::size_t before = good_lines();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(good_lines(), before + 10);
  sim->stop(SIGINT);
  EXPECT_GT(good_lines(), 10u);
  EXPECT_EQ(sim->stderr_text().find("fault"), std::string::npos) << sim->stderr_text();
  sim.reset();
}

}  // namespace
}  // namespace velmor::gdb
