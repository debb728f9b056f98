// Placeholder start-up: a two-word vector table and a reset handler that idles.
extern "C" {
extern char __initial_sp[];
[[noreturn]] void Reset_Handler(void) {
  for (;;) {
  }
}
__attribute__((section(".vectors"), used)) void* const __Vectors[2] = {
    __initial_sp, reinterpret_cast<void*>(&Reset_Handler)};
}
