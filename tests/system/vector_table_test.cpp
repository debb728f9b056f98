// The vector table at address 0, read from the shipped image.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "system/elf_image.hpp"
#include "system/firmware_images.hpp"

namespace velmor::systest {
namespace {

// Word 0 holds the top of the RAM layout, 0x20000000 + 0x450, which the core loads into the stack
// pointer at reset.
constexpr std::uint32_t kInitialSp = 0x20000450;
// "b ." in its 16-bit and its 32-bit Thumb encoding.
constexpr std::uint16_t kBranchToSelfNarrow = 0xE7FE;
// The halfword at the lower address comes first.
constexpr std::uint16_t kBranchToSelfWide[] = {0xF7FF, 0xBFFE};

// The handler name of every word from 1 on; nullptr for the words that must be 0.
constexpr std::array<const char*, 56> kSlots = {
    nullptr,  // word 0: the initial stack pointer
    "Reset_Handler", "NMI_Handler", "HardFault_Handler", "MemManage_Handler", "BusFault_Handler",
    "UsageFault_Handler", nullptr, nullptr, nullptr, nullptr, "SVC_Handler", "DebugMon_Handler",
    nullptr, "PendSV_Handler", "SysTick_Handler",
    // IRQ 0 to 39
    "WakeUp_Int_Handler", "Ext_Int0_Handler", "Ext_Int1_Handler", "Ext_Int2_Handler",
    "Ext_Int3_Handler", "Ext_Int4_Handler", "Ext_Int5_Handler", "Ext_Int6_Handler",
    "Ext_Int7_Handler", "WDog_Tmr_Int_Handler", nullptr, "GP_Tmr0_Int_Handler",
    "GP_Tmr1_Int_Handler", "ADC0_Int_Handler", "ADC1_Int_Handler", "SINC2_Int_Handler",
    "Flsh_Int_Handler", "UART_Int_Handler", "SPI0_Int_Handler", "SPI1_Int_Handler",
    "I2C0_Slave_Int_Handler", "I2C0_Master_Int_Handler", "DMA_Err_Int_Handler",
    "DMA_SPI1_TX_Int_Handler", "DMA_SPI1_RX_Int_Handler", "DMA_UART_TX_Int_Handler",
    "DMA_UART_RX_Int_Handler", "DMA_I2C0_STX_Int_Handler", "DMA_I2C0_SRX_Int_Handler",
    "DMA_I2C0_MTX_Int_Handler", "DMA_I2C0_MRX_Int_Handler", "DMA_DAC_Out_Int_Handler",
    "DMA_ADC0_Int_Handler", "DMA_ADC1_Int_Handler", "DMA_SINC2_Int_Handler", "PWMTRIP_Int_Handler",
    "PWM0_Int_Handler", "PWM1_Int_Handler", "PWM2_Int_Handler",
    nullptr,  // IRQ 39
};

// Device interrupts start at word 16, so the UART, IRQ 17, has word 16 + 17 = 33.
constexpr int kUartWord = 33;
// Word 1 is left out because Reset_Handler has to run on to main, not loop.
constexpr std::array<int, 9> kSystemHandlerWords = {2, 3, 4, 5, 6, 11, 12, 14, 15};

class VectorTable : public testing::Test {
 protected:
  // Words are 4 bytes wide, so word 33 is read at address 132 (0x84).
  std::uint32_t word(int n) const { return elf.word(4 * n).value(); }
  std::uint32_t address_of(const char* name) const { return elf.symbol(name).value().value; }
  // Takes a table word or an address: bit 0 only selects Thumb state, so it is cleared to find the
  // code, and 0x101 is looked up at 0x100. Either encoding of the branch is accepted, since the
  // choice between them doesn't change the behaviour.
  bool is_branch_to_self(std::uint32_t handler) const {
    const std::uint32_t at = handler & ~1u;
    return elf.halfword(at) == kBranchToSelfNarrow ||
           (elf.halfword(at) == kBranchToSelfWide[0] &&
            elf.halfword(at + 2) == kBranchToSelfWide[1]);
  }

  ElfImage elf{shipped_image()};
};

TEST_F(VectorTable, Spans56WordsAtAddressZero) {
  EXPECT_EQ(address_of("__Vectors"), 0u);
  // 56 words of 4 bytes are 224 bytes, 0xE0.
  EXPECT_EQ(address_of("__Vectors_End"), 0xE0u);
  EXPECT_EQ(address_of("__Vectors_Size"), 0xE0u);
  EXPECT_EQ(word(0), kInitialSp);
}

TEST_F(VectorTable, EveryWordNamesItsHandlerInThumbStateOrIsZero) {
  int zero_words = 0;
  // Starts at 1 because the null entry for word 0 stands for the stack pointer, not for a zero
  // word.
  for (int n = 1; n < 56; ++n) {
    SCOPED_TRACE("word " + std::to_string(n));
    if (kSlots[n] == nullptr) {
      EXPECT_EQ(word(n), 0u);
      ++zero_words;
    } else {
      // Setting bit 0 gives the same expected word whether or not the symbol's value already
      // carries the Thumb bit.
      EXPECT_EQ(word(n), address_of(kSlots[n]) | 1u) << kSlots[n];
    }
  }
  // Words 7 to 10, 13, 26 (IRQ 10) and 55 (IRQ 39).
  EXPECT_EQ(zero_words, 7);
}

TEST_F(VectorTable, SystemHandlersAreEndlessLoopsOfTheirOwn) {
  std::set<std::uint32_t> seen;
  for (int n : kSystemHandlerWords) {
    SCOPED_TRACE(kSlots[n]);
    EXPECT_TRUE(is_branch_to_self(word(n)));
    // insert reports false for an address already in the set. With separate loops, the address
    // where the core hangs tells which exception was taken.
    EXPECT_TRUE(seen.insert(word(n)).second) << "shares its loop with another handler";
  }
}

TEST_F(VectorTable, DeviceInterruptsShareOneDefaultLoopExceptTheUart) {
  const std::uint32_t default_handler = address_of("Default_Handler") | 1u;
  EXPECT_TRUE(is_branch_to_self(default_handler));
  int shared = 0;
  for (int n = 16; n < 56; ++n) {
    if (kSlots[n] == nullptr || n == kUartWord) continue;
    EXPECT_EQ(word(n), default_handler) << kSlots[n];
    ++shared;
  }
  // 40 device words less the two zero words and the UART's.
  EXPECT_EQ(shared, 37);
  EXPECT_NE(word(kUartWord), default_handler);
  // Differing from the default is not enough: a separate endless loop would pass the check above.
  EXPECT_FALSE(is_branch_to_self(word(kUartWord)));
}

TEST_F(VectorTable, StartUpHandlersAreWeakAndTheApplicationsUartHandlerIsNot) {
  for (int n = 1; n < 56; ++n) {
    if (kSlots[n] == nullptr) continue;
    const auto s = elf.symbol(kSlots[n]);
    ASSERT_TRUE(s.has_value()) << kSlots[n];
    // A weak definition gives way to a strong one of the same name at link time, which is how the
    // application's UART handler gets into the table.
    EXPECT_EQ(s->weak, n != kUartWord) << kSlots[n];
  }
}

}  // namespace
}  // namespace velmor::systest
