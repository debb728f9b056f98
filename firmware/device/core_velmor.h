// The part of the Cortex-M3 core the firmware uses: the NVIC's interrupt registers and
// NVIC_EnableIRQ. Included by Velmor.h after IRQn_Type is declared.
#pragma once

#include <cstddef>
#include <cstdint>

// Nested vectored interrupt controller, in the System Control Space (ARMv7-M).
struct NVIC_Type {
  volatile std::uint32_t ISER[8];  // set-enable: writing 1 to bit b of ISER[k] enables IRQ 32k+b
  const volatile std::uint32_t RESERVED0[24];
  volatile std::uint32_t ICER[8];  // clear-enable
  const volatile std::uint32_t RESERVED1[24];
  volatile std::uint32_t ISPR[8];  // set-pending
  const volatile std::uint32_t RESERVED2[24];
  volatile std::uint32_t ICPR[8];  // clear-pending
  const volatile std::uint32_t RESERVED3[24];
  const volatile std::uint32_t IABR[8];  // active bits
  const volatile std::uint32_t RESERVED4[56];
  volatile std::uint8_t IP[240];  // priority, one byte an interrupt (top __NVIC_PRIO_BITS used)
  const volatile std::uint32_t RESERVED5[644];
  volatile std::uint32_t STIR;  // software trigger
};
static_assert(offsetof(NVIC_Type, ISER) == 0x000);
static_assert(offsetof(NVIC_Type, ICER) == 0x080);
static_assert(offsetof(NVIC_Type, ISPR) == 0x100);
static_assert(offsetof(NVIC_Type, ICPR) == 0x180);
static_assert(offsetof(NVIC_Type, IABR) == 0x200);
static_assert(offsetof(NVIC_Type, IP) == 0x300);
static_assert(offsetof(NVIC_Type, STIR) == 0xE00);

#define NVIC_BASE 0xE000E100u
#define NVIC ((NVIC_Type*)NVIC_BASE)

// Enables device interrupt `IRQn`: one 32-bit write of 1 << (n % 32) to ISER[n / 32]; writing
// zeros to the other bits changes nothing. System exceptions (negative numbers) have no enable
// bit here and are left alone.
static inline void NVIC_EnableIRQ(IRQn_Type IRQn) {
  if (IRQn >= 0) {
    const auto n = static_cast<std::uint32_t>(IRQn);
    NVIC->ISER[n >> 5] = 1u << (n & 31u);
  }
}
