// The architecture conformance suite: each program in tests/arch/programs checks rules of the
// ARMv7-M architecture and reports what it saw through semihosting. It must report exactly its
// .expected text on velmor-sim from flash and from SRAM, with and without idle fast-forward,
// executing the same number of instructions each way; and QEMU's Cortex-M3 must report the same,
// except for the lines a case lists where QEMU departs from the architecture.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.hpp"

namespace velmor {
namespace {

const std::string kPrograms = std::string(VELMOR_SOURCE_DIR) + "/tests/arch/programs/";
const std::string kBuilt = std::string(VELMOR_TARGETS_DIR) + "/arch/";

struct Difference {
  const char* architecture;  // the line the architecture gives (and velmor-sim reports)
  const char* qemu;          // what QEMU reports instead
};

struct Case {
  const char* program;
  bool board_only = false;  // uses this board's peripherals, which QEMU does not have
  std::vector<Difference> qemu_differs{};
};

const Case kCases[] = {
    {"alignment"},
    {"bitband", true},
    {"bkpt",
     false,
     // QEMU 7.2 escalates the debug event as FORCED; the architecture: HFSR.DEBUGEVT.
     {{"hfsr 0x80000000", "hfsr 0x40000000"}}},
    {"exc_return",
     false,
     // QEMU 7.2 calls the fault of a Thumb-less return UNALIGNED; the architecture: INVSTATE.
     {{"cfsr 0x00020000", "cfsr 0x01000000"}}},
    {"exceptions"},
    {"exclusives"},
    {"faults"},
    {"it_blocks"},
    {"nvic_latch", true},
    {"priority_groups"},
    {"privilege"},
    {"return_to_handler"},
    {"return_to_thread"},
    {"semihosting"},
    {"stack_frame"},
    {"systick"},
    {"unmask"},
    {"wait_window"},
    {"wfi"},
    {"bad_exc_return"},
    {"fetch_from_nothing"},
    {"handler_control"},
    {"it_block_faults"},
    {"no_coprocessor"},
    {"scs_id_registers",
     false,
     // QEMU 7.2's Cortex-M3 has an MPU with 8 regions; this chip has none.
     {{"mpu_type 0x00000000", "mpu_type 0x00000800"}}},
    {"shcsr_pending"},
    {"thread_branch_to_system",
     false,
     // QEMU 7.2 fetches before it looks at the Thumb bit, so a branch to 0xF0000000 faults as a
     // fetch from the system region (MemManage IACCVIOL); the architecture: INVSTATE.
     {{" exception 6", " exception 4"}, {" cfsr 0x00020000", " cfsr 0x00000001"}}},
    {"unaligned_trap_forms"},
    {"unprivileged_scs"},
    {"vector_thumb_bit"},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.program;
}

struct Outcome {
  std::string output;
  int status = -1;
  std::uint64_t instructions = 0;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// At most 2 s of simulated time: every program ends well before.
Outcome run_on_velmor(const std::string& elf, bool fast_forward) {
  Board board;
  Outcome outcome;
  SemihostingSettings semihosting;
  semihosting.console.write = [&](int stream, std::string_view text) {
    outcome.output += stream == 1 ? std::string(text) : "stderr: " + std::string(text);
  };
  board.machine().set_semihosting(std::move(semihosting));
  board.load_firmware(elf);
  board.machine().set_fast_forward(fast_forward);
  Machine& m = board.machine();
  while (m.now() < milliseconds(2000)) {
    const Tick slice_start = m.now();
    StopReason why = m.run_until(slice_start + milliseconds(100));
    if (why == StopReason::Exited) {
      const ProgramExit exit = *m.program_exit();
      outcome.status = exit.status;
      if (!exit.error.empty()) outcome.output += exit.error + "\n";
      break;
    }
    if (why == StopReason::Locked) {
      outcome.output += "lockup: " + m.lockup()->handler + ": " + m.lockup()->cause + "\n";
      break;
    }
    // A core that spins without time going on would hold the run here for ever.
    if (m.now() == slice_start) {
      outcome.output += "simulated time stopped\n";
      break;
    }
  }
  outcome.instructions = m.instructions();
  return outcome;
}

// QEMU's MPS2 board with a Cortex-M3, every instruction counted (-icount) so that its timers
// run on the instructions executed; semihosting output on stdout.
Outcome run_on_qemu(const std::string& elf) {
  const std::string command =
      "timeout 20 qemu-system-arm -M mps2-an385 -display none -monitor none -serial none "
      "-icount shift=0 -chardev stdio,id=console "
      "-semihosting-config enable=on,target=native,chardev=console -kernel '" +
      elf + "' 2>&1";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot start qemu-system-arm");
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::string with_qemu_differences(std::string text, const Case& c) {
  for (const Difference& d : c.qemu_differs) {
    const std::string from = std::string(d.architecture) + "\n";
    const auto at = text.find(from);
    if (at == std::string::npos) {
      ADD_FAILURE() << c.program << ": the expected output has no line '" << d.architecture << "'";
      continue;
    }
    text.replace(at, from.size(), std::string(d.qemu) + "\n");
  }
  return text;
}

class Architecture : public ::testing::TestWithParam<Case> {};

TEST_P(Architecture, SameOnVelmorFromFlashAndSramWithAndWithoutFastForward) {
  const Case& c = GetParam();
  const std::string expected = read_file(kPrograms + c.program + ".expected");
  const std::string flash = kBuilt + c.program + ".flash.elf";
  const Outcome reference = run_on_velmor(flash, true);
  EXPECT_EQ(reference.output, expected);
  EXPECT_EQ(reference.status, 0);
  for (const char* where : {"flash", "sram"}) {
    for (bool fast_forward : {true, false}) {
      const Outcome run = run_on_velmor(kBuilt + c.program + "." + where + ".elf", fast_forward);
      const std::string how = std::string(where) + (fast_forward ? "" : ", no fast-forward");
      EXPECT_EQ(run.output, expected) << how;
      EXPECT_EQ(run.status, 0) << how;
      EXPECT_EQ(run.instructions, reference.instructions) << how;
    }
  }
}

class ArchitectureOnQemu : public ::testing::TestWithParam<Case> {};

TEST_P(ArchitectureOnQemu, AgreesExceptWhereTheCaseSaysWhy) {
  const Case& c = GetParam();
  const std::string expected =
      with_qemu_differences(read_file(kPrograms + c.program + ".expected"), c);
  for (const char* where : {"flash", "sram"}) {
    const Outcome run = run_on_qemu(kBuilt + c.program + "." + where + ".elf");
    EXPECT_EQ(run.output, expected) << where;
    EXPECT_EQ(run.status, 0) << where;
  }
}

std::vector<Case> velmor_cases() {
  return {std::begin(kCases), std::end(kCases)};
}

std::vector<Case> qemu_cases() {
  std::vector<Case> cases;
  for (const Case& c : kCases) {
    if (!c.board_only) cases.push_back(c);
  }
  return cases;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.program;
}

INSTANTIATE_TEST_SUITE_P(Programs, Architecture, ::testing::ValuesIn(velmor_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Programs, ArchitectureOnQemu, ::testing::ValuesIn(qemu_cases()),
                         case_name);

}  // namespace
}  // namespace velmor
