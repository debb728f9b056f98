// A debugging session on the emulated board running the shipped image.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "board/board.hpp"
#include "gdb/hex.hpp"
#include "gdb/machine_target.hpp"
#include "gdb/session.hpp"

namespace velmor::gdb {
namespace {

constexpr std::uint32_t kExcReturnThreadMsp = 0xFFFFFFF9;

class BoardSession : public testing::Test {
 protected:
  void SetUp() override {
    board.load_firmware(VELMOR_FIRMWARE_DIR "/Korlithtest.elf");
    target = std::make_unique<MachineTarget>(board.machine(),
                                             [this] { board.reset(ResetCause::PowerOn); });
    session = std::make_unique<Session>(*target);
  }

  std::uint32_t address_of(std::string_view symbol) {
    const auto s = board.machine().symbols().find(symbol);
    EXPECT_TRUE(s) << symbol;
    return s ? s->address : 0;
  }
  std::string ask(std::string_view packet) {
    const auto replies = session->handle(packet);
    return replies.empty() ? std::string() : replies.back();
  }
  // Continues until the target halts; the stop reply.
  std::string run_to_stop() {
    session->handle("c");
    for (int slice = 0; slice < 10'000 && session->running(); ++slice) {
      const auto stop = session->run_slice(milliseconds(1));
      if (!stop.empty()) return stop.back();
    }
    return "still running";
  }
  std::uint32_t pc() { return board.machine().reg(15); }
  std::uint32_t sp() { return board.machine().reg(13); }

  Board board;
  std::unique_ptr<MachineTarget> target;
  std::unique_ptr<Session> session;
};

TEST_F(BoardSession, PeripheralRegistersReadThroughTheDeviceModels) {
  EXPECT_EQ(ask(fmt::format("Z0,{:x},2", address_of("SendResultToUART"))), "OK");
  EXPECT_EQ(run_to_stop().substr(0, 3), "T05");
  EXPECT_EQ(pc(), address_of("SendResultToUART"));
  EXPECT_EQ(ask("m40006030,2"), "00aa");  // GP1CON after bring-up, little-endian
}

TEST_F(BoardSession, SystemSpaceReadsWholeAndTakesByteWritesToThePriorities) {
  // 0xE000E000 is reserved and 0xE000E004 is ICTR: the reserved word reads 0, not an error.
  EXPECT_EQ(ask("me000e000,8"), "0000000001000000");
  EXPECT_EQ(ask("me000ed00,4"), le32_to_hex(0x412FC231));  // CPUID
  // NVIC_IPR of the UART (IRQ 17) by itself, as STRB would write it.
  EXPECT_EQ(ask("Me000e411,1:40"), "OK");
  EXPECT_EQ(ask("me000e410,4"), "00400000");
  EXPECT_EQ(ask("Me000e412,2:8060"), "OK");
  EXPECT_EQ(ask("me000e410,4"), "00408060");
  EXPECT_EQ(ask("Me000ed04,1:00"), "E01") << "ICSR takes words only";
}

TEST_F(BoardSession, SystemRegistersReadAndWriteTheCore) {
  // At the reset vector: on the main stack, privileged, nothing masked.
  EXPECT_EQ(ask("p1a"), le32_to_hex(sp()));  // msp
  EXPECT_EQ(ask("p1f"), "00000000");         // control
  EXPECT_EQ(ask("P1c=01000000"), "OK");      // primask = 1
  EXPECT_EQ(ask("P1d=40000000"), "OK");      // basepri = 0x40
  EXPECT_EQ(ask("p1c"), "01000000");
  EXPECT_EQ(ask("p1d"), "40000000");
  EXPECT_EQ(ask("P1a=00040020"), "OK");  // msp = 0x20000400: the current stack pointer
  EXPECT_EQ(sp(), 0x20000400u);
  EXPECT_EQ(ask("P1b=00030020"), "OK");  // psp = 0x20000300
  EXPECT_EQ(ask("P1f=02000000"), "OK");  // control.SPSEL: thread mode on the process stack
  EXPECT_EQ(sp(), 0x20000300u);
  EXPECT_EQ(ask("p1a"), "00040020");
  // Unprivileged Thread code reads them as 0 and cannot write them; the debugger can.
  EXPECT_EQ(ask("P1f=03000000"), "OK");
  EXPECT_EQ(ask("p1a"), "00040020");
  EXPECT_EQ(ask("P1c=00000000"), "OK");
  EXPECT_EQ(ask("p1c"), "00000000");
  EXPECT_EQ(ask("p1f"), "03000000");
}

TEST_F(BoardSession, StepsIntoTheUartHandlerAndBackToTheInterruptedInstruction) {
  const std::uint32_t handler = address_of("UART_Int_Handler");
  // The first byte of the first line is on its way once SendString runs.
  ask(fmt::format("Z0,{:x},2", address_of("SendString")));
  ASSERT_EQ(run_to_stop().substr(0, 3), "T05");
  ask(fmt::format("z0,{:x},2", address_of("SendString")));

  std::uint32_t before = 0;
  for (int k = 0; k < 100'000 && pc() != handler; ++k) {
    before = pc();
    ASSERT_EQ(ask("s").substr(0, 3), "T05");
  }
  ASSERT_EQ(pc(), handler) << "no interrupt within 100000 steps";
  EXPECT_EQ(board.machine().reg(14), kExcReturnThreadMsp);
  // The frame holds where the loop resumes: the instruction stepped from or the next one.
  const std::uint32_t entry_sp = sp();
  std::uint32_t frame[8];
  ASSERT_TRUE(board.machine().read_memory(entry_sp, frame, sizeof frame));
  const std::uint32_t resume_at = frame[6];
  EXPECT_LE(resume_at - before, 4u);
  const std::uint32_t aligner = (frame[7] >> 9 & 1) * 4;

  // Through the handler (and UrtIntSta, which it calls) until the core is back in Thread mode.
  const auto in_handler_mode = [this] { return (board.machine().reg(16) & 0x1FF) != 0; };
  EXPECT_TRUE(in_handler_mode());
  for (int k = 0; k < 1000 && in_handler_mode(); ++k) ask("s");
  EXPECT_EQ(pc(), resume_at);
  EXPECT_EQ(sp(), entry_sp + 32 + aligner);
}

TEST_F(BoardSession, WriteWatchpointOnTheFlagStopsInTheHandler) {
  const std::uint32_t flag = address_of("ucTxBufferEmpty");
  const auto handler = board.machine().symbols().find("UART_Int_Handler");
  ASSERT_TRUE(handler);
  ASSERT_EQ(ask(fmt::format("Z2,{:x},1", flag)), "OK");
  // SendString clears the flag and the handler sets it: the stops take turns.
  bool in_handler = false;
  for (int stop = 0; stop < 4 && !in_handler; ++stop) {
    const std::string reply = run_to_stop();
    ASSERT_NE(reply.find(fmt::format("watch:{:x};", flag)), std::string::npos) << reply;
    in_handler = pc() >= handler->address && pc() < handler->address + handler->size;
  }
  EXPECT_TRUE(in_handler);
}

// A core in lockup (a fault inside the HardFault handler) runs no instruction until a reset.
// A step there is answered with the lockup at once, while the watchdog keeps scheduling its
// time-outs, instead of waiting for an instruction that never comes.
TEST_F(BoardSession, StepOnALockedUpCoreIsAnsweredWithTheLockup) {
  // Past bring-up, whose watchdog set-up means a time-out never resets the chip.
  const std::string loop = fmt::format("{:x},2", address_of("CSmode_3Wire"));
  EXPECT_EQ(ask("Z0," + loop), "OK");
  EXPECT_EQ(run_to_stop().substr(0, 3), "T05");
  EXPECT_EQ(ask("z0," + loop), "OK");
  EXPECT_EQ(ask("Pf=00000030"), "OK");  // PC to 0x30000000, where nothing answers a fetch
  EXPECT_EQ(run_to_stop().substr(0, 3), "T0b");
  EXPECT_EQ(pc(), address_of("HardFault_Handler"));
  EXPECT_EQ(ask("Pf=00000030"), "OK");  // and again, from inside the handler: lockup
  EXPECT_EQ(run_to_stop().substr(0, 3), "T0b");
  const Tick locked_at = board.machine().now();
  EXPECT_EQ(ask("s").substr(0, 3), "T0b");
  EXPECT_EQ(ask("s30").substr(0, 3), "T0b");
  EXPECT_EQ(board.machine().now(), locked_at);
  EXPECT_EQ(ask("qRcmd,7265736574").substr(0, 1), "O");  // monitor reset ends it
  EXPECT_EQ(ask("s").substr(0, 3), "T05");
}

// A step over WFI with nothing to wake the core (the UART quiet): the step wakes it, as a debug
// event does on the chip, instead of sleeping for ever while the watchdog keeps scheduling.
TEST_F(BoardSession, StepOverWfiReturnsWithNothingToWakeTheCore) {
  const std::string loop = fmt::format("{:x},2", address_of("CSmode_3Wire"));
  EXPECT_EQ(ask("Z0," + loop), "OK");
  EXPECT_EQ(run_to_stop().substr(0, 3), "T05");
  EXPECT_EQ(ask("z0," + loop), "OK");
  EXPECT_EQ(ask("M20001000,4:30bf30bf"), "OK");  // wfi; wfi
  EXPECT_EQ(ask("Pf=00100020"), "OK");            // PC to 0x20001000
  EXPECT_EQ(ask("s").substr(0, 3), "T05");
  EXPECT_EQ(pc(), 0x20001002u);
  EXPECT_EQ(ask("s").substr(0, 3), "T05");
  EXPECT_EQ(pc(), 0x20001004u);
}

TEST_F(BoardSession, MonitorResetRestartsFromTheVectorTable) {
  ask(fmt::format("Z0,{:x},2", address_of("SendResultToUART")));
  run_to_stop();
  std::uint32_t vector[2];
  ASSERT_TRUE(board.machine().read_memory(0, vector, sizeof vector));
  const auto replies = session->handle("qRcmd," + to_hex("reset"));
  EXPECT_EQ(replies.back(), "OK");
  EXPECT_EQ(sp(), vector[0]);
  EXPECT_EQ(pc(), vector[1] & ~1u);
  EXPECT_EQ(ask("m40006030,2"), "0000");  // back to its reset value
}

}  // namespace
}  // namespace velmor::gdb
