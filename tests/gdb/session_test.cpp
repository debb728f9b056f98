// The packets of a debugging session, answered on a fake core.
#include "gdb/session.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fake_target.hpp"
#include "gdb/hex.hpp"
#include "gdb/target_description.hpp"

namespace velmor::gdb {
namespace {

// Drives a Session directly, with no socket or framing: packets go in as bare data without '$' or
// checksum, and replies come back the same way.
class SessionTest : public testing::Test {
 protected:
  // The single reply to a packet that answers at once.
  std::string ask(std::string_view packet) {
    const auto replies = session.handle(packet);
    EXPECT_EQ(replies.size(), 1u) << packet;
    return replies.empty() ? std::string("<none>") : replies.back();
  }

  FakeTarget target;
  Session session{target};
};

TEST_F(SessionTest, AnswersWhatGdbAsksWhenItAttaches) {
  const std::string features = ask("qSupported:multiprocess+;swbreak+;hwbreak+;vContSupported+");
  // PacketSize is in hex, so 4000 stands for 16384 bytes.
  for (const char* feature : {"PacketSize=4000", "qXfer:features:read+", "QStartNoAckMode+",
                              // Without it GDB plants a breakpoint after every instruction
                              // instead of stepping with vCont;s.
                              "vContSupported+"}) {
    EXPECT_NE(features.find(feature), std::string::npos) << feature;
  }
  // The fake core is presented as one thread with id 1: qfThreadInfo lists it, and qsThreadInfo
  // answers 'l' for the end of the list. A session that has not run yet reports its stop as signal
  // 5.
  const std::pair<const char*, const char*> replies[] = {
      {"qAttached", "1"},    {"qC", "QC1"}, {"qfThreadInfo", "m1"},
      {"qsThreadInfo", "l"}, {"Hg0", "OK"}, {"Hc-1", "OK"},
      {"T1", "OK"},          {"?", "S05"},  {"vCont?", "vCont;c;C;s;S"}};
  for (const auto& [packet, reply] : replies) EXPECT_EQ(ask(packet), reply) << packet;
}

TEST_F(SessionTest, RegistersInGdbsMProfileLayout) {
  // The pattern gives the registers distinct values, so a swapped or shifted one shows up: r1
  // holds 0x11111111 + 1 = 0x11111112, which is sent low byte first as "12111111".
  for (int n = 0; n < kCoreRegisters; ++n) target.regs[n] = 0x11111111u * (n % 16) + n;
  target.regs[kXpsr] = 0x01000000;
  const std::string all = ask("g");
  ASSERT_EQ(all.size(), 17u * 8);
  EXPECT_EQ(all.substr(8, 8), "12111111");    // r1, little-endian
  EXPECT_EQ(all.substr(16 * 8), "00000001");  // xPSR last
  EXPECT_EQ(ask("p19"), "00000001");          // xPSR is register 25 in target.xml
  // Register numbers in p and P are hex: "pf" is register 15, the program counter, and "p19" above
  // is 25.
  EXPECT_EQ(ask("pf"), le32_to_hex(target.regs[15]));

  // Values are written low byte first as well, so the bytes 41 01 00 00 store 0x00000141.
  EXPECT_EQ(ask("Pf=41010000"), "OK");
  EXPECT_EQ(target.regs[15], 0x141u);
  EXPECT_EQ(ask("P19=00000021"), "OK");
  EXPECT_EQ(target.regs[kXpsr], 0x21000000u);

  // G takes the same layout that g returns, 8 digits for each core register in order, so the
  // string written must read back unchanged.
  std::string written;
  for (int n = 0; n < kCoreRegisters; ++n) written += le32_to_hex(0xA0000000u + n);
  EXPECT_EQ(ask("G" + written), "OK");
  EXPECT_EQ(target.regs[13], 0xA000000Du);
  EXPECT_EQ(ask("g"), written);
}

// msp, psp, primask, basepri, faultmask and control: protocol numbers 26-31 (0x1a-0x1f), as
// target.xml's m-system feature gives them.
TEST_F(SessionTest, SystemRegistersByTheNumbersOfTheirFeature) {
  EXPECT_NE(std::string(target_xml()).find(R"(<feature name="org.gnu.gdb.arm.m-system">)"),
            std::string::npos);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    // Two numberings meet here: regnum is what GDB sends, while the index into target.regs starts
    // at kFirstSystemRegister. For k = 0 the packet is "p1a", register 26.
    const int regnum = kFirstSystemRegnum + k;
    target.regs[kFirstSystemRegister + k] = 0x100u + k;
    EXPECT_EQ(ask(fmt::format("p{:x}", regnum)), le32_to_hex(0x100u + k));
    EXPECT_EQ(ask(fmt::format("P{:x}={}", regnum, le32_to_hex(0x2000u + k))), "OK");
    EXPECT_EQ(target.regs[kFirstSystemRegister + k], 0x2000u + k);
  }
  EXPECT_EQ(ask("p20"), "E01");  // past control
  // Adding the system registers to g would break the fixed 17-register length; they are reached
  // only one by one with p and P.
  EXPECT_EQ(ask("g").size(), 17u * 8) << "g stays the core registers";
}

// The map GDB reads for `info mem`, and flash written the way `load` does it.
TEST_F(SessionTest, MemoryMapAndFlashPackets) {
  EXPECT_NE(ask("qSupported").find("qXfer:memory-map:read+"), std::string::npos);
  std::string xml;
  // Reads the map in pieces of 0x40 bytes, as GDB does. The first character of a reply is 'm' when
  // more follows and 'l' on the last piece, and the rest is XML. The checks on that character also
  // end the loop if an error comes back, which would otherwise repeat for ever.
  for (std::size_t offset = 0;; offset += 0x40) {
    const std::string reply = ask(fmt::format("qXfer:memory-map:read::{:x},40", offset));
    ASSERT_FALSE(reply.empty());
    xml += reply.substr(1);
    if (reply[0] == 'l') break;
    ASSERT_EQ(reply[0], 'm');
  }
  EXPECT_EQ(xml, memory_map_xml(target.memory_map()));
  EXPECT_NE(xml.find(R"(<memory type="flash" start="0x0" length="0x100">)"), std::string::npos);
  EXPECT_NE(xml.find(R"(<property name="blocksize">0x40</property>)"), std::string::npos);
  EXPECT_NE(xml.find(R"(<memory type="ram" start="0x20000000" length="0x100"/>)"),
            std::string::npos);

  // Erased flash reads 0xFF, so a different fill is needed to tell erased bytes from untouched
  // ones. The erase covers 0x40 to 0x7F, and the bytes on either side must keep 0x11.
  target.flash.fill(0x11);
  EXPECT_EQ(ask("vFlashErase:40,40"), "OK");
  EXPECT_EQ(target.flash[0x3F], 0x11);
  EXPECT_EQ(target.flash[0x40], 0xFF);
  EXPECT_EQ(target.flash[0x7F], 0xFF);
  EXPECT_EQ(target.flash[0x80], 0x11);
  // Raw bytes, as for X: '}' and NUL arrive unescaped.
  EXPECT_EQ(ask(std::string("vFlashWrite:42:}\0z", 18)), "OK");
  // Reading starts one byte early: 0x41 is still erased, then come '}', NUL and 'z' at 0x42 to
  // 0x44. The packet above is built with an explicit length of 18 because a plain C string would
  // end at the NUL.
  EXPECT_EQ(ask("m41,4"), "ff7d007a");
  EXPECT_EQ(ask("vFlashDone"), "OK");
  // Only flash is erased or written this way.
  for (const char* packet : {"vFlashErase:20000000,40", "vFlashErase:c0,80",
                             "vFlashWrite:20000000:ab", "vFlashErase:zz"}) {
    // The erase at c0 starts inside flash, but 0xC0 + 0x80 = 0x140 lies past its 0x100 bytes, so
    // it is refused as well.
    EXPECT_EQ(ask(packet), "E01") << packet;
  }
  EXPECT_EQ(target.ram[0], 0);
}

TEST_F(SessionTest, MemoryReadWriteHexAndBinary) {
  EXPECT_EQ(ask("M20000010,4:deadbeef"), "OK");
  EXPECT_EQ(ask("m20000010,4"), "deadbeef");
  // X carries raw bytes (the channel has undone the escapes): '#' and NUL here.
  EXPECT_EQ(ask(std::string("X20000020,3:#\0z", 15)), "OK");
  // The three bytes come back as hex: '#' is 23, the NUL is 00 and 'z' is 7a.
  EXPECT_EQ(ask("m20000020,3"), "23007a");
  EXPECT_EQ(ask("X20000000,0:"), "OK");  // GDB's probe for X support
}

TEST_F(SessionTest, MemoryReadStopsWhereNothingAnswers) {
  // The last 2 bytes of RAM then unmapped space: the readable part comes back.
  target.ram[254] = 0xAB;
  // RAM is 256 bytes long, so offset 254 leaves two readable bytes out of the eight asked for. A
  // short reply tells GDB where memory ends.
  EXPECT_EQ(ask("m200000fe,8"), "ab00");
  // With not even the first byte readable, the reply is an error and not an empty string, which
  // would mean that the packet is unsupported.
  EXPECT_EQ(ask("m30000000,4"), "E01");
  EXPECT_EQ(ask("M30000000,1:00"), "E01");
  // A huge length is cut to what fits in a packet, not allocated whole.
  EXPECT_EQ(ask("m20000000,ffffffff"), to_hex(target.ram.data(), target.ram.size()));
}

TEST_F(SessionTest, MalformedPacketsGetErrorsOrEmptyReplies) {
  // Among the less obvious entries, "p10" is number 16, which no register has since xPSR is 25;
  // "M20000000,2:00" brings one byte where two are announced; "m123456789,4" has an address wider
  // than 32 bits; "z0,1234,2" removes a breakpoint that was never set; and "T2" asks for a thread
  // that does not exist.
  const char* const errors[] = {"m",
                                "mzz,4",
                                "m20000000",
                                "m20000000,",
                                "m123456789,4",
                                "M20000000,2:zz",
                                "M20000000,2:00",
                                "X20000000,4:ab",
                                "Xnonsense",
                                "p",
                                "p100",
                                "p10",
                                "Pf",
                                "Pf=123",
                                "G",
                                "G123",
                                "Z9,0,2",
                                "Z0,",
                                "Z2,20000000,0",
                                "Z2,20000000,100000",
                                "z0,1234,2",
                                "qRcmd,zz",
                                "vCont;x",
                                "vCont;",
                                "cxyz",
                                "T2"};
  for (const char* packet : errors) EXPECT_EQ(ask(packet), "E01") << packet;
  // An empty reply is the protocol's way of saying that a packet is not supported, which lets GDB
  // fall back to another one. E01 is kept for known packets with bad contents.
  for (const char* packet : {"", "!", "vMustReplyEmpty", "qTStatus", "R00", "\xff\xfe"}) {
    EXPECT_EQ(ask(packet), "") << packet;
  }
  // The malformed continue packets above must not have set the target going.
  EXPECT_FALSE(session.running());
  // Nothing refused was kept: releasing removes nothing that the target does not have.
  session.release();
  EXPECT_EQ(target.bad_removals, 0);
}

TEST_F(SessionTest, BreakpointsSharedBetweenZ0AndZ1AreRemovedOnlyWithTheLast) {
  EXPECT_EQ(ask("Z0,1a4,2"), "OK");
  EXPECT_EQ(ask("Z1,1a4,2"), "OK");
  // Two requests for one address make one breakpoint in the target. It has to outlive the first
  // removal, because the other request still holds it.
  EXPECT_EQ(target.breakpoints.count(0x1a4), 1u);
  EXPECT_EQ(ask("z0,1a4,2"), "OK");
  EXPECT_EQ(target.breakpoints.count(0x1a4), 1u);
  EXPECT_EQ(ask("z1,1a4,2"), "OK");
  EXPECT_EQ(target.breakpoints.count(0x1a4), 0u);
  EXPECT_EQ(ask("z0,1a4,2"), "E01");
  // The surplus z0 was refused by the session itself, so the target never saw a removal of
  // something it did not have.
  EXPECT_EQ(target.bad_removals, 0);
}

TEST_F(SessionTest, ReleaseClearsEverythingTheDebuggerSet) {
  ask("Z0,100,2");
  ask("Z2,20000000,1");
  ask("Z3,20000004,4");
  ask("Z4,20000008,2");
  // The replies above are not checked, so this count shows that the write, read and access
  // watchpoints were really set before release() is tested.
  EXPECT_EQ(target.watchpoints.size(), 3u);
  session.release();
  EXPECT_TRUE(target.breakpoints.empty());
  EXPECT_TRUE(target.watchpoints.empty());
  EXPECT_EQ(target.bad_removals, 0);
}

TEST_F(SessionTest, ContinueRunsInSlicesUntilTheTargetHalts) {
  target.regs[15] = 0x1a4;
  // No reply yet: the session only marks itself running, and the caller then moves the target on
  // with run_slice() until a slice returns a stop.
  EXPECT_TRUE(session.handle("c").empty());
  EXPECT_TRUE(session.running());
  EXPECT_TRUE(session.run_slice(16000).empty());
  target.halt_next(Halt{HaltReason::Breakpoint, {}, {}});
  const auto stop = session.run_slice(16000);
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_EQ(stop[0].substr(0, 3), "T05");
  // The stop reply carries registers as number and value, here 0f for the program counter, with
  // 0x1a4 sent low byte first.
  EXPECT_NE(stop[0].find("0f:a4010000;"), std::string::npos);
  EXPECT_FALSE(session.running());
  // Asking again repeats the last stop reply in full, registers included, and not just its signal.
  EXPECT_EQ(ask("?"), stop[0]);
}

TEST_F(SessionTest, WatchpointStopNamesKindAndAddress) {
  const struct {
    WatchKind kind;
    const char* key;
  } cases[] = {{WatchKind::Write, "watch:20000400;"},
               {WatchKind::Read, "rwatch:20000400;"},
               {WatchKind::Access, "awatch:20000400;"}};
  for (const auto& c : cases) {
    // Each stop ends the run, so every case has to continue again before its halt can be seen.
    session.handle("c");
    target.halt_next(Halt{HaltReason::Watchpoint, {0x20000400, c.kind, 0x1c0}, {}});
    const auto stop = session.run_slice(1);
    ASSERT_EQ(stop.size(), 1u);
    // Searching with rfind from position 0 matches only at the start of the reply.
    EXPECT_EQ(stop[0].rfind("T05", 0), 0u);
    EXPECT_NE(stop[0].find(c.key), std::string::npos) << stop[0];
  }
}

TEST_F(SessionTest, LockupIsReportedAsSegvWithItsCause) {
  session.handle("c");
  target.halt_next(Halt{HaltReason::Lockup, {}, "HardFault_Handler: bus error"});
  const auto stop = session.run_slice(1);
  // The cause goes first as console text, the letter 'O' followed by hex, and the stop reply comes
  // second. The text has to precede the stop, because GDB accepts console output only while it
  // waits for the target.
  ASSERT_EQ(stop.size(), 2u);
  const auto text = from_hex(std::string_view(stop[0]).substr(1));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("HardFault_Handler: bus error"), std::string::npos);
  // Signal numbers are hex: 0b is 11, SIGSEGV.
  EXPECT_EQ(stop[1].substr(0, 3), "T0b");
}

TEST_F(SessionTest, InterruptHaltsARunningTargetOnly) {
  // A halted target gives nothing: a stop reply that no continue is waiting for would put GDB out
  // of step with the session.
  EXPECT_TRUE(session.interrupt().empty());
  session.handle("c");
  const auto stop = session.interrupt();
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_EQ(stop[0].substr(0, 3), "T02");
  EXPECT_FALSE(session.running());
}

TEST_F(SessionTest, StepFormsAnswerAtOnce) {
  // "S05" steps with a signal, and "vCont;s:1;c" steps thread 1 and continues any others. As there
  // is only one thread, that too is a single step.
  for (const char* packet : {"s", "S05", "vCont;s:1;c", "vCont;s"}) {
    const std::uint32_t pc = target.regs[15];
    EXPECT_EQ(ask(packet).substr(0, 3), "T05") << packet;
    // The fake core moves the program counter by 2 per step, so this proves that exactly one step
    // was made.
    EXPECT_EQ(target.regs[15], pc + 2) << packet;
    EXPECT_FALSE(session.running());
  }
  // The address is hex and is set before stepping, so the counter ends at 0x100 + 2.
  EXPECT_EQ(ask("s100").substr(0, 3), "T05");  // step from an address
  EXPECT_EQ(target.regs[15], 0x102u);
  EXPECT_TRUE(session.handle("vCont;c:1").empty());
  EXPECT_TRUE(session.running());
}

TEST_F(SessionTest, TargetDescriptionReadInPiecesIsTheWholeXml) {
  std::string xml;
  // Advancing by exactly the length asked for means that a piece cut short or overlapping the next
  // one would spoil the joined text compared below.
  for (std::size_t offset = 0;; offset += 0x64) {
    const std::string reply = ask(fmt::format("qXfer:features:read:target.xml:{:x},64", offset));
    ASSERT_FALSE(reply.empty());
    xml += reply.substr(1);
    if (reply[0] == 'l') break;
    ASSERT_EQ(reply[0], 'm');
  }
  EXPECT_EQ(xml, target_xml());
  EXPECT_NE(xml.find("org.gnu.gdb.arm.m-profile"), std::string::npos);
  EXPECT_EQ(ask("qXfer:features:read:other.xml:0,10"), "E00");
}

TEST_F(SessionTest, MonitorCommands) {
  // GDB sends the text of a monitor command hex-encoded after "qRcmd,".
  const auto hex = [](std::string_view s) { return "qRcmd," + to_hex(s); };
  auto replies = session.handle(hex("time"));
  ASSERT_EQ(replies.size(), 2u);
  // The first character marks the reply as console text and is not part of the hex, so it is cut
  // off before decoding.
  EXPECT_NE(from_hex(replies[0].substr(1))->find("simulated time"), std::string::npos);
  EXPECT_EQ(replies[1], "OK");

  replies = session.handle(hex("reset"));
  EXPECT_EQ(target.resets, 1);
  EXPECT_EQ(replies.back(), "OK");

  replies = session.handle(hex("help"));
  EXPECT_NE(from_hex(replies[0].substr(1))->find("monitor reset"), std::string::npos);

  // Explained and answered OK: an error reply would abort a sourced GDB script.
  replies = session.handle(hex("frobnicate"));
  EXPECT_EQ(replies.back(), "OK");
  EXPECT_NE(from_hex(replies[0].substr(1))->find("frobnicate"), std::string::npos);
}

TEST_F(SessionTest, DetachAndKillEndTheSession) {
  EXPECT_EQ(ask("D"), "OK");
  EXPECT_EQ(session.end(), Session::End::Detach);
  // The first session has already ended with the detach, so the kill needs a new one on the same
  // target. Unlike D, k gets no reply.
  Session other(target);
  EXPECT_TRUE(other.handle("k").empty());
  EXPECT_EQ(other.end(), Session::End::Kill);
}

}  // namespace
}  // namespace velmor::gdb
