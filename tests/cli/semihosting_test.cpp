// velmor-sim --semihosting: a test program's console output and exit status, and the one-line
// error for a call it does not serve. Without the option bkpt 0xab is a plain BKPT.
#include <gtest/gtest.h>

#include "process.hpp"

namespace velmor::test {
namespace {

const std::string kPrograms = VELMOR_TARGETS_DIR "/arch/";

TEST(Semihosting, ExitStatusAndBothStreamsOfTheProgram) {
  // main returns 7: SYS_EXIT_EXTENDED with ApplicationExit and subcode 7.
  auto r = run_sim({kPrograms + "exit_status.flash.elf", "--semihosting", "-q"});
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.out, "on stdout\n");
  EXPECT_EQ(r.err, "on stderr\n");
}

TEST(Semihosting, AnUnservedCallIsOneLineAndExitThree) {
  auto r = run_sim({kPrograms + "unsupported_call.flash.elf", "--semihosting", "-q"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "velmor-sim: semihosting: unsupported call SYS_FLEN (0x0c)\n");
}

TEST(Semihosting, WithoutTheOptionTheCallIsABkptThatFaults) {
  auto r = run_sim({kPrograms + "exit_status.flash.elf", "--duration", "10ms"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("BKPT at pc"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace velmor::test
