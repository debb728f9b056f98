/* Exception entry pushes r0-r3, r12, LR, the return address and xPSR. With CCR.STKALIGN (the
 * reset value) a frame is 8-byte aligned: from an SP 4 bytes off, the core skips a word and sets
 * bit 9 of the stacked xPSR, and the return takes the word back. Without STKALIGN the frame
 * goes right below the SP. */
#include "arch.h"

volatile uint32_t frame_at, stacked[8], sp_before, sp_after;

void on_svc(struct frame *f, uint32_t exc_return) {
  (void)exc_return;
  frame_at = (uint32_t)f;
  const uint32_t *words = (const uint32_t *)f;
  for (int n = 0; n < 8; ++n) stacked[n] = words[n];
}
HANDLER(SVC, on_svc)

static void svc_from_sp_off_by_4(void) {
  __asm volatile(
      "  mov r4, sp\n"
      "  bic r1, r4, #7\n"
      "  sub r1, #4\n"
      "  mov sp, r1\n" /* 4 bytes off an 8-byte boundary */
      "  ldr r2, =sp_before\n str r1, [r2]\n"
      "  movs r0, #0x10\n movs r1, #0x11\n movs r2, #0x12\n movs r3, #0x13\n"
      "  movs r5, #0x1C\n mov r12, r5\n"
      "  svc #0\n"
      "  ldr r2, =sp_after\n mov r1, sp\n str r1, [r2]\n"
      "  mov sp, r4\n"
      :
      :
      : "r0", "r1", "r2", "r3", "r4", "r5", "r12", "memory");
}

static void show(void) {
  report(" frame below the sp", sp_before - frame_at);
  report(" r0-r3", stacked[0] << 24 | stacked[1] << 16 | stacked[2] << 8 | stacked[3]);
  report(" r12", stacked[4]);
  report(" xpsr bit 9", stacked[7] >> 9 & 1);
  report(" xpsr T", stacked[7] >> 24 & 1);
  report(" sp back", sp_after == sp_before);
}

int main(void) {
  say("with STKALIGN\n");
  svc_from_sp_off_by_4();
  show();
  CCR &= ~(1u << 9);
  say("without STKALIGN\n");
  svc_from_sp_off_by_4();
  show();
  CCR |= 1u << 9;
  return 0;
}
