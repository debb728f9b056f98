// Framing of the remote protocol: acks, checksums, escapes, interrupts and bounds.
#include "gdb/packet_channel.hpp"

#include <gtest/gtest.h>

namespace velmor::gdb {
namespace {

// An interrupt becomes the marker "<^C>" in its place among the packets, so comparing the result
// with a list of strings checks order as well as content.
std::vector<std::string> packets_of(const std::vector<ChannelEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) {
    out.push_back(e.kind == ChannelEvent::Kind::Interrupt ? std::string("<^C>") : e.data);
  }
  return out;
}

struct FramingCase {
  const char* name;
  std::string input;
  std::vector<std::string> packets;
  std::string reply;  // what the channel sends back
};

class Framing : public testing::TestWithParam<FramingCase> {};

TEST_P(Framing, DecodesAndAcknowledges) {
  const FramingCase& c = GetParam();
  PacketChannel channel;
  EXPECT_EQ(packets_of(channel.receive(c.input)), c.packets);
  EXPECT_EQ(channel.take_output(), c.reply);
}

// Each checksum is the sum of the data bytes modulo 256: "qC" gives 0x71 + 0x43 = 0xB4. In the
// escaped case '}' is dropped and the next byte is XORed with 0x20, so 0x03 becomes '#'. A packet
// cut off by a new '$' gets neither '+' nor '-'.
INSTANTIATE_TEST_SUITE_P(
    Cases, Framing,
    testing::Values(
        FramingCase{"plain", "$g#67", {"g"}, "+"},
        FramingCase{"upper_case_checksum", "$qC#B4", {"qC"}, "+"},
        FramingCase{"two_in_a_row_with_acks_between", "+$g#67+$?#3f", {"g", "?"}, "++"},
        FramingCase{"bad_checksum_is_refused", "$g#68", {}, "-"},
        FramingCase{"non_hex_checksum_is_refused", "$g#zz", {}, "-"},
        // X data with '#' and '}' escaped; the checksum covers the escaped bytes.
        FramingCase{"escapes_undone", std::string("$X0,2:}\x03}]#") + "7a", {"X0,2:#}"}, "+"},
        FramingCase{"interrupt_between_packets", "\x03$c#63", {"<^C>", "c"}, "+"},
        FramingCase{"restart_inside_packet_drops_the_cut_one", "$m0,4$g#67", {"g"}, "+"},
        FramingCase{"noise_between_packets_is_ignored", "xyz\r\n$g#67", {"g"}, "+"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PacketChannel, AcceptsBytesInAnySplit) {
  const std::string stream = "$m20000000,4#4f$qSupported:multiprocess+#c6";
  PacketChannel channel;
  std::vector<std::string> got;
  for (char c : stream) {
    // One byte per call means the channel must carry a half-read packet over from one receive() to
    // the next.
    for (auto& p : packets_of(channel.receive(std::string(1, c)))) got.push_back(p);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"m20000000,4", "qSupported:multiprocess+"}));
}

TEST(PacketChannel, OversizedPacketIsAnsweredWithAnErrorAndMemoryStaysBounded) {
  PacketChannel channel(16);
  std::string big(1 << 20, 'a');
  // 'a' * 2^20 sums to 0 modulo 256.
  EXPECT_TRUE(channel.receive("$" + big + "#00").empty());
  // The '+' shows that the checksum is still summed over data too long to keep; E01 then follows
  // as a packet of its own.
  EXPECT_EQ(channel.take_output(), "+$E01#a6");
  // The stream is still in step afterwards.
  EXPECT_EQ(packets_of(channel.receive("$g#67")), std::vector<std::string>{"g"});
}

TEST(PacketChannel, FramesRepliesAndRepeatsTheLastOnNak) {
  PacketChannel channel;
  channel.send("OK");
  EXPECT_EQ(channel.take_output(), "$OK#9a");
  channel.receive("-");
  EXPECT_EQ(channel.take_output(), "$OK#9a");
  // A peer that refuses for ever gets a bounded number of repeats.
  for (int k = 0; k < 100; ++k) channel.receive("-");
  // Output was drained above, so this counts repeats only: at most 8 copies of 6 bytes for 100
  // refusals.
  EXPECT_LE(channel.take_output().size(), 8 * std::string("$OK#9a").size());
}

TEST(PacketChannel, WithoutAcksSendsNoneAndDropsCorruptPackets) {
  PacketChannel channel;
  channel.disable_acks();
  // The second packet's checksum is wrong, and without acks it vanishes with no '-' to report it.
  EXPECT_EQ(packets_of(channel.receive("$g#67$g#00")), std::vector<std::string>{"g"});
  channel.receive("-");
  EXPECT_EQ(channel.take_output(), "");
}

TEST(EscapeBinary, EscapesTheFourReservedBytes) {
  // Each reserved byte turns into '}' and the byte XOR 0x20, so '*' (0x2A) becomes 0x0A. The
  // expected literal is split because "\x03b" would be read as one hex escape.
  EXPECT_EQ(escape_binary("a#b$c}d*e"),
            "a}\x03"
            "b}\x04"
            "c}]d}\x0a"
            "e");
}

}  // namespace
}  // namespace velmor::gdb
