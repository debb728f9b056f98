/*
 * Checks the pseudo-terminal bridge from both ends: the test opens the slave side by its path, as
 * a terminal program would, and compares the bytes that cross in each direction. The bridge must
 * report a connection only while that side is open.
 */
#include "cli/pty_bridge.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>

namespace velmor::cli {
namespace {

// Gives up after 2 s without data, or at end of file or an error, and returns what it has, so
// missing bytes show as a failed comparison and not as a hang.
std::string read_some(int fd, std::size_t want) {
  std::string got;
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) break;
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(PtyBridge, PassesEveryByteUnchangedBothWays) {
  PtyBridge bridge;
  EXPECT_FALSE(bridge.connected());
  const int slave = ::open(bridge.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0) << bridge.path();
  EXPECT_TRUE(bridge.connected());

  // CR, LF, ^C and ^D would be translated or eaten by a cooked terminal.
  const std::string line = "ADC1 Data: 3FFFF \r\n\x03\x04\x7f";
  // write returns how many bytes were dropped: 0 with a listener, 2 of 2 without one.
  EXPECT_EQ(bridge.write({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}), 0u);
  EXPECT_EQ(read_some(slave, line.size()), line);
  // No echo: nothing of what the firmware sent comes back to its RX pin.
  std::uint8_t buf[16];
  usleep(10000);
  EXPECT_EQ(bridge.read(buf), 0u);

  const std::string typed = "r\r\x03";
  ASSERT_EQ(::write(slave, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::string echoed;
  for (int tries = 0; tries < 100 && echoed.size() < typed.size(); ++tries) {
    const std::size_t n = bridge.read(buf);
    echoed.append(reinterpret_cast<char*>(buf), n);
    if (n == 0) usleep(1000);
  }
  EXPECT_EQ(echoed, typed);
  ::close(slave);
  EXPECT_FALSE(bridge.connected());
}

TEST(PtyBridge, DropsBytesWhenNoOneListens) {
  PtyBridge bridge;
  const std::uint8_t bytes[] = {'A', 'B'};
  EXPECT_EQ(bridge.write(bytes), 2u);
}

}  // namespace
}  // namespace velmor::cli
