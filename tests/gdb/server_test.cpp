// The server over a real loopback socket: hostile input, lost and extra clients, Ctrl-C.
#include "gdb/server.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "fake_target.hpp"
#include "test_client.hpp"

namespace velmor::gdb {
namespace {

// Runs a real Server on a background thread over a fake target. Members are built in declaration
// order, so target must stay ahead of the server that is constructed from it.
class ServerTest : public testing::Test {
 protected:
  void start(bool wait_for_debugger = true) {
    server.set_log({});
    thread = std::thread([this, wait_for_debugger] { server.serve(wait_for_debugger, {}); });
  }
  // Some tests have already joined the thread, hence the check. A thread still joinable when the
  // fixture is destroyed would terminate the whole test program.
  void TearDown() override {
    server.stop();
    if (thread.joinable()) thread.join();
  }

  FakeTarget target;
  Server server{target, 0};
  std::thread thread;
};

TEST_F(ServerTest, SurvivesHostileInputAndStillAnswers) {
  start();
  TestClient client(server.port());
  ASSERT_TRUE(client.connected());

  client.send_raw("\xff\xfe garbage \r\n+-+");
  client.send_raw("$g#00");  // wrong checksum
  // The single '-' answers the bad checksum; the noise and the stray acks before it produce no
  // output.
  EXPECT_EQ(client.read_until([](const std::string& b) { return !b.empty(); }), "-");

  // Eight megabytes of packet data with no end: discarded, memory bounded, then refused.
  const std::string chunk(1 << 16, 'a');
  client.send_raw("$");
  // 128 chunks of 65536 bytes make 2^23 times 'a', a sum of 0 modulo 256, so the closing #00 is a
  // valid checksum and the refusal is about size.
  for (int k = 0; k < 128; ++k) client.send_raw(chunk);
  client.send_raw("#00");
  EXPECT_EQ(client.reply(), "E01");

  // Each has a missing argument, a number too large or a length its data or the target cannot
  // meet. All get an error reply on a connection that stays open.
  for (const char* packet :
       {"m", "Mffffffff,ffffffff:00", "Z2,0,ffffffff", "p99999999999", "X20000000,ffffffff:"}) {
    EXPECT_EQ(client.ask(packet), "E01") << packet;
  }
  // Two hex digits per byte: the read is cut at the end of the fake RAM.
  EXPECT_EQ(client.ask("m20000000,ffffffff")->size(), 2 * FakeTarget::kRamSize);
  EXPECT_EQ(client.ask("g")->size(), 17u * 8);
}

TEST_F(ServerTest, ClientVanishingMidPacketFreesTheServerForTheNext) {
  start();
  {
    TestClient first(server.port());
    ASSERT_TRUE(first.connected());
    EXPECT_EQ(first.ask("Z0,100,2"), "OK");
    first.send_raw("$m200000");  // and gone
  }
  TestClient second(server.port());
  ASSERT_TRUE(second.connected());
  EXPECT_EQ(second.ask("?"), "S05");
  EXPECT_EQ(second.ask("z0,100,2"), "E01");  // the lost session's breakpoint went with it
  // The server thread works on target too, so it is stopped and joined before the test looks at
  // the breakpoints.
  server.stop();
  thread.join();
  EXPECT_TRUE(target.breakpoints.empty());
}

TEST_F(ServerTest, SecondDebuggerIsTurnedAwayWhileOneIsAttached) {
  start();
  TestClient first(server.port());
  ASSERT_EQ(first.ask("qC"), "QC1");
  TestClient second(server.port());
  EXPECT_TRUE(second.closed_by_peer());
  EXPECT_EQ(first.ask("qC"), "QC1");
}

TEST_F(ServerTest, CtrlCStopsARunningTargetAndTimeOnlyPassesWhileItRuns) {
  start();
  TestClient client(server.port());
  ASSERT_EQ(client.ask("?"), "S05");
  const Tick halted_at = target.now;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(target.now, halted_at);

  client.send_packet("c");
  // A continue is answered only when the target stops, so running out the 200 ms without a reply
  // is the expected result.
  EXPECT_EQ(client.reply(std::chrono::milliseconds(200)), std::nullopt);  // runs, no reply
  // Ctrl-C is a bare 0x03 byte outside any packet; the stop then carries signal 2, SIGINT.
  client.send_raw("\x03");
  const auto stop = client.reply();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->substr(0, 3), "T02");
  EXPECT_GT(target.now, halted_at);
}

TEST_F(ServerTest, BreakpointHitWhileRunningIsReported) {
  start();
  TestClient client(server.port());
  client.send_packet("c");
  // The result is ignored: this wait gives the server time to take up the continue before a halt
  // is queued.
  client.reply(std::chrono::milliseconds(50));
  target.halt_next(Halt{HaltReason::Breakpoint, {}, {}});  // read by the server thread next slice
  const auto stop = client.reply();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->substr(0, 3), "T05");
}

TEST_F(ServerTest, DetachReleasesTheTargetAndKillEndsServe) {
  start();
  {
    TestClient client(server.port());
    EXPECT_EQ(client.ask("Z0,100,2"), "OK");
    EXPECT_EQ(client.ask("D"), "OK");
    EXPECT_TRUE(client.closed_by_peer());
  }
  TestClient client(server.port());
  ASSERT_TRUE(client.connected());
  client.send_packet("k");
  // If the kill did not end serve(), this join would block for good. It also makes reading target
  // below free of the other thread.
  thread.join();  // serve() returns by itself
  EXPECT_TRUE(target.breakpoints.empty());
}

TEST_F(ServerTest, NoAckModeAfterQStartNoAckMode) {
  start();
  TestClient client(server.port());
  client.send_packet("QStartNoAckMode");
  // The request itself is still acknowledged, so '+' and "$OK#9a" make 7 characters. The later
  // reply is also 7 long, but starts directly with '$'.
  EXPECT_EQ(client.read_until([](const std::string& b) { return b.size() >= 7; }), "+$OK#9a");
  client.send_raw("+");
  client.send_packet("qC");
  EXPECT_EQ(client.read_until([](const std::string& b) { return b.size() >= 7; }), "$QC1#c5");
}

TEST(ServerSetup, BusyPortIsAOneLineError) {
  FakeTarget target;
  Server first(target, 0);
  // Port 0 gave the first server a free port, and it stays bound while first lives, so this
  // constructor has to throw.
  try {
    Server second(target, first.port());
    FAIL() << "bound a port in use";
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("127.0.0.1:" + std::to_string(first.port())), std::string::npos);
    EXPECT_NE(message.find("in use"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace velmor::gdb
