// Speed of the bare core (no machine around it): guest instructions per second on an ALU loop,
// a load/store loop and a call-heavy loop, each run from flash with its data in SRAM, and on
// library code (picolibc's qsort and floating-point snprintf, bench/programs). Prints
// M instructions/s, best of five runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "cpu/cpu.hpp"

namespace {

using velmor::cpu::Cpu;
using velmor::cpu::ExitKind;

class NoDevices : public velmor::cpu::SystemBus {
 public:
  std::optional<std::uint32_t> read(std::uint32_t, unsigned, bool) override { return std::nullopt; }
  bool write(std::uint32_t, unsigned, std::uint32_t, bool) override { return false; }
  LoopAnswer backward_branch(std::uint32_t, std::uint32_t, std::uint32_t) override { return {}; }
};

struct Kernel {
  const char* name;
  std::vector<std::uint16_t> code;  // at 0x100; r5 counts the rounds down
  unsigned per_round;               // instructions a round
};

const Kernel kKernels[] = {
    {"ALU loop",
     {
         0x1840,          // 1: adds r0, r0, r1
         0x4042,          //    eors r2, r0
         0x00D3,          //    lsls r3, r2, #3
         0x1A1C,          //    subs r4, r3, r0
         0xEA44, 0x0692,  //    orr.w r6, r4, r2, lsr #2
         0xF506, 0x7780,  //    add.w r7, r6, #256
         0x3D01,          //    subs r5, #1
         0xD1F5,          //    bne 1b
         0xBE00,          //    bkpt
     },
     8},
    {"load/store loop",
     {
         0x6802,          // 1: ldr r2, [r0, #0]
         0x6843,          //    ldr r3, [r0, #4]
         0x18D2,          //    adds r2, r2, r3
         0x600A,          //    str r2, [r1, #0]
         0x714B,          //    strb r3, [r1, #5]
         0x884C,          //    ldrh r4, [r1, #2]
         0xF080, 0x0008,  //    eor.w r0, r0, #8
         0x3D01,          //    subs r5, #1
         0xD1F5,          //    bne 1b
         0xBE00,          //    bkpt
     },
     9},
    {"call loop",
     {
         0x4628,          // 1: mov r0, r5
         0xF000, 0xF804,  //    bl 2f
         0x4406,          //    add r6, r0
         0x3D01,          //    subs r5, #1
         0xD1F9,          //    bne 1b
         0xBE00,          //    bkpt
         0xB530,          // 2: push {r4, r5, lr}
         0x9C00,          //    ldr r4, [sp, #0]
         0x2807,          //    cmp r0, #7
         0xBF88,          //    it hi
         0x3807,          //    subhi r0, #7
         0x9000,          //    str r0, [sp, #0]
         0x9D00,          //    ldr r5, [sp, #0]
         0x1928,          //    adds r0, r5, r4
         0xBD30,          //    pop {r4, r5, pc}
     },
     14},
};

double run_kernel(const Kernel& kernel, std::uint32_t rounds) {
  std::vector<std::uint8_t> flash(0x20000, 0xFF), sram(0x2000, 0);
  std::memcpy(flash.data() + 0x100, kernel.code.data(), kernel.code.size() * 2);
  NoDevices bus;
  Cpu cpu(flash, 0, sram, 0x20000000, bus);
  auto& r = cpu.regs().r;
  r[0] = 0x20000100;
  r[1] = 0x20000200;
  r[13] = 0x20002000;
  r[5] = rounds;
  r[15] = 0x100;
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t executed = 0;
  for (;;) {
    const auto exit = cpu.run(10'000'000);
    executed += exit.executed;
    if (exit.kind != ExitKind::Budget) break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (executed != std::uint64_t{rounds} * kernel.per_round + 1) {
    std::fprintf(stderr, "%s: %llu instructions, expected %llu\n", kernel.name,
                 static_cast<unsigned long long>(executed),
                 static_cast<unsigned long long>(std::uint64_t{rounds} * kernel.per_round + 1));
  }
  return static_cast<double>(executed) / seconds / 1e6;
}

// A flash image that runs from reset with picolibc's semihosting runtime: the few semihosting
// calls it makes are answered here (its console output is dropped), up to its SYS_EXIT.
struct Workload {
  double mips = 0;
  std::uint64_t executed = 0;
};

std::optional<Workload> run_image(const std::vector<std::uint8_t>& image) {
  std::vector<std::uint8_t> flash(0x20000, 0xFF), sram(0x2000, 0);
  std::copy(image.begin(), image.end(), flash.begin());
  NoDevices bus;
  Cpu cpu(flash, 0, sram, 0x20000000, bus);
  auto& r = cpu.regs().r;
  std::memcpy(&r[13], flash.data(), 4);
  std::uint32_t reset;
  std::memcpy(&reset, flash.data() + 4, 4);
  r[15] = reset & ~1u;
  constexpr std::uint32_t kOpen = 0x01, kWrite = 0x05, kIsTty = 0x09, kFlen = 0x0C, kExit = 0x18,
                          kExitExtended = 0x20;
  Workload result;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const auto exit = cpu.run(100'000'000);
    result.executed += exit.executed;
    if (exit.kind == ExitKind::Budget) continue;
    if (exit.kind != ExitKind::Bkpt || exit.value != 0xAB) {
      std::fprintf(stderr, "library workload stopped at 0x%08x (exit %d)\n", r[15],
                   static_cast<int>(exit.kind));
      return std::nullopt;
    }
    const std::uint32_t op = r[0];
    if (op == kExit || op == kExitExtended) break;
    std::uint32_t result_value = 0;
    if (op == kOpen) {
      std::uint32_t name = 0, first = 0;
      cpu.read32(r[1], name);
      cpu.read32(name, first);
      result_value = (first & 0xFFFFFF) == 0x74743A ? 1 : 0xFFFFFFFF;  // ":tt"
    } else if (op == kIsTty) {
      result_value = 1;
    } else if (op == kWrite || op == kFlen) {
      result_value = 0;
    } else {
      result_value = 0xFFFFFFFF;
    }
    r[0] = result_value;
    r[15] += 2;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.mips = static_cast<double>(result.executed) / seconds / 1e6;
  return result;
}

std::optional<std::vector<std::uint8_t>> read_file(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) {
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  std::fclose(file);
  return bytes;
}

}  // namespace

// Arguments: a part of a kernel's name to run only those; the library image (default: the one
// `make bench` builds).
int main(int argc, char** argv) {
  const char* only = argc > 1 ? argv[1] : "";
  const char* image_path = argc > 2 ? argv[2] : VELMOR_BENCH_PROGRAMS_DIR "/library_workload_80.bin";
  std::printf("Bare core, guest instructions per second (best of 5):\n");
  for (const Kernel& kernel : kKernels) {
    if (!std::strstr(kernel.name, only)) continue;
    double best = 0;
    for (int i = 0; i < 5; ++i) best = std::max(best, run_kernel(kernel, 20'000'000));
    std::printf("  %-24s %7.0f M/s\n", kernel.name, best);
  }
  if (!std::strstr("qsort and float snprintf", only)) return 0;
  const auto image = read_file(image_path);
  if (!image) {
    std::printf("  (no %s: `make bench` builds it)\n", image_path);
    return 0;
  }
  Workload best;
  for (int i = 0; i < 5; ++i) {
    const auto run = run_image(*image);
    if (!run) return 1;
    if (run->mips > best.mips) best = *run;
  }
  std::printf("  %-24s %7.0f M/s (%.0f M instructions)\n", "qsort and float snprintf", best.mips,
              static_cast<double>(best.executed) / 1e6);
  return 0;
}
