// Simulated ticks per host second, and the real-time factor against the 16 MHz core, for a
// compute loop and for a loop that waits for an interrupt on a RAM flag (idle fast-forward
// on and off). Uses the core probe program of the tests.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "core/machine.hpp"
#include "harness/call.hpp"

using namespace velmor;

namespace {

const std::string kProbeElf = std::string(VELMOR_TARGETS_DIR) + "/core_probe.elf";

constexpr regmap::Register kAck[] = {{"ACK", 0x4, 4, 0, false, true}};
constexpr regmap::Peripheral kProbe{"PROBE", "PROBE", 0x40001000, 0x20, kAck};

// Writing bit n of ACK lowers interrupt line n, as the probe handlers expect.
class AckDevice : public Device {
 public:
  explicit AckDevice(InterruptSink& irq) : irq_(irq) {}
  std::uint32_t read(std::uint32_t, unsigned) override { return 0; }
  void write(std::uint32_t, unsigned, std::uint32_t value) override {
    for (int n = 0; n < 3; ++n) {
      if (value & (1u << n)) irq_.set_irq_level(n, false);
    }
  }
  void reset() override {}

 private:
  InterruptSink& irq_;
};

void report(const char* name, Tick ticks, double seconds, Tick idle) {
  double rate = static_cast<double>(ticks) / seconds;
  std::printf("%-34s %9.1f M ticks/s  %8.1f x real time  (%4.1f%% idle)\n", name, rate / 1e6,
              rate / static_cast<double>(kOscillatorHz),
              100.0 * static_cast<double>(idle) / static_cast<double>(ticks));
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void compute_loop() {
  Machine m;
  m.load_elf(kProbeElf);
  m.reset();
  auto start = std::chrono::steady_clock::now();
  Tick before = m.now();
  call_function(m, "compute", {40'000'000}, 1'000'000'000);
  report("compute loop", m.now() - before, seconds_since(start), m.idle_ticks());
}

// An interrupt every 16 667 ticks (a 9600 baud character time); the thread waits between.
void interrupt_wait(bool fast_forward) {
  Machine m;
  AckDevice ack(m);
  m.map_device(kProbe, ack);
  m.load_elf(kProbeElf);
  m.reset();
  m.set_fast_forward(fast_forward);
  std::function<void()> tick = [&] {
    m.set_irq_level(0, true);
    m.scheduler().schedule_in(16'667, tick);
  };
  m.scheduler().schedule_in(16'667, tick);
  call_function(m, "enable_irq", {0});
  m.set_reg(15, m.symbols().find("serve_forever")->address);
  Tick span = fast_forward ? 16'000'000'000 : 1'600'000'000;  // 1000 s or 100 s simulated
  auto start = std::chrono::steady_clock::now();
  Tick before = m.now();
  m.run_until(before + span);
  report(fast_forward ? "interrupt wait, fast-forward" : "interrupt wait, spinning",
         m.now() - before, seconds_since(start), m.idle_ticks());
}

}  // namespace

int main() {
  std::printf("core_bench: one instruction = one tick of the 16 MHz core clock\n");
  compute_loop();
  interrupt_wait(false);
  interrupt_wait(true);
  return 0;
}
