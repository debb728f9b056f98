// Velmor device header: register blocks, handles, field constants, bit-band alias
// words and interrupt numbers; generated from Velmor.svd by scripts/gen_device.py; do not edit.
#pragma once
// clang-format off

#include <cstddef>
#include <cstdint>

// Interrupt numbers: system exceptions negative, device interrupts from 0.
enum IRQn_Type : int {
  Reset_IRQn = -15,  // Reset
  NonMaskableInt_IRQn = -14,  // Non-maskable interrupt
  HardFault_IRQn = -13,  // Hard fault
  MemoryManagement_IRQn = -12,  // Memory management fault
  BusFault_IRQn = -11,  // Bus fault
  UsageFault_IRQn = -10,  // Usage fault
  SVCall_IRQn = -5,  // Supervisor call
  DebugMonitor_IRQn = -4,  // Debug monitor
  PendSV_IRQn = -2,  // Pendable service request
  SysTick_IRQn = -1,  // System tick timer
  WUT_IRQn = 0,  // Wake-up timer
  EINT0_IRQn = 1,  // External interrupt 0
  EINT1_IRQn = 2,  // External interrupt 1
  EINT2_IRQn = 3,  // External interrupt 2
  EINT3_IRQn = 4,  // External interrupt 3
  EINT4_IRQn = 5,  // External interrupt 4
  EINT5_IRQn = 6,  // External interrupt 5
  EINT6_IRQn = 7,  // External interrupt 6
  EINT7_IRQn = 8,  // External interrupt 7
  WDT_IRQn = 9,  // Watchdog timer
  TIMER0_IRQn = 11,  // Timer 0
  TIMER1_IRQn = 12,  // Timer 1
  ADC0_IRQn = 13,  // ADC0
  ADC1_IRQn = 14,  // ADC1
  SINC2_IRQn = 15,  // SINC2 filter
  FLASH_IRQn = 16,  // Flash controller
  UART_IRQn = 17,  // UART
  SPI0_IRQn = 18,  // SPI0
  SPI1_IRQn = 19,  // SPI1
  I2CS_IRQn = 20,  // I2C slave
  I2CM_IRQn = 21,  // I2C master
  DMA_ERR_IRQn = 22,  // DMA error
  DMA_SPI1_TX_IRQn = 23,  // DMA SPI1 transmit
  DMA_SPI1_RX_IRQn = 24,  // DMA SPI1 receive
  DMA_UART_TX_IRQn = 25,  // DMA UART transmit
  DMA_UART_RX_IRQn = 26,  // DMA UART receive
  DMA_I2CS_TX_IRQn = 27,  // DMA I2C slave transmit
  DMA_I2CS_RX_IRQn = 28,  // DMA I2C slave receive
  DMA_I2CM_TX_IRQn = 29,  // DMA I2C master transmit
  DMA_I2CM_RX_IRQn = 30,  // DMA I2C master receive
  DMA_DAC_IRQn = 31,  // DMA DAC output
  DMA_ADC0_IRQn = 32,  // DMA ADC0
  DMA_ADC1_IRQn = 33,  // DMA ADC1
  DMA_SINC2_IRQn = 34,  // DMA SINC2
  PWM_TRIP_IRQn = 35,  // PWM trip
  PWM_PAIR0_IRQn = 36,  // PWM pair 0
  PWM_PAIR1_IRQn = 37,  // PWM pair 1
  PWM_PAIR2_IRQn = 38,  // PWM pair 2
};

#define __NVIC_PRIO_BITS 3

#include "core_velmor.h"

// ------------------------------------------------------------------------------------------------
// GPIO: GP0, GP1, GP2

struct QEL_GPIO_TypeDef {
  volatile std::uint16_t GPCON;  // Pin function select, two bits a pin
  const volatile std::uint16_t RESERVED0;
  volatile std::uint8_t GPOEN;  // Output enable
  const volatile std::uint8_t RESERVED1[3];
  volatile std::uint8_t GPPUL;  // Pull-up enable
  const volatile std::uint8_t RESERVED2[3];
  volatile std::uint8_t GPOCE;  // Tri-state (OCE) enable
  const volatile std::uint8_t RESERVED3[7];
  volatile std::uint8_t GPIN;  // Input level
  const volatile std::uint8_t RESERVED4[3];
  volatile std::uint8_t GPOUT;  // Output level
  const volatile std::uint8_t RESERVED5[3];
  volatile std::uint8_t GPSET;  // Write one to set outputs
  const volatile std::uint8_t RESERVED6[3];
  volatile std::uint8_t GPCLR;  // Write one to clear outputs
  const volatile std::uint8_t RESERVED7[3];
  volatile std::uint8_t GPTGL;  // Write one to toggle outputs
};
static_assert(offsetof(QEL_GPIO_TypeDef, GPCON) == 0x00);
static_assert(offsetof(QEL_GPIO_TypeDef, RESERVED0) == 0x02);
static_assert(offsetof(QEL_GPIO_TypeDef, GPOEN) == 0x04);
static_assert(offsetof(QEL_GPIO_TypeDef, RESERVED1) == 0x05);
static_assert(offsetof(QEL_GPIO_TypeDef, GPPUL) == 0x08);
static_assert(offsetof(QEL_GPIO_TypeDef, RESERVED2) == 0x09);
static_assert(offsetof(QEL_GPIO_TypeDef, GPOCE) == 0x0C);
static_assert(offsetof(QEL_GPIO_TypeDef, RESERVED3) == 0x0D);
static_assert(offsetof(QEL_GPIO_TypeDef, GPIN) == 0x14);
static_assert(offsetof(QEL_GPIO_TypeDef, RESERVED4) == 0x15);
static_assert(offsetof(QEL_GPIO_TypeDef, GPOUT) == 0x18);
static_assert(offsetof(QEL_GPIO_TypeDef, RESERVED5) == 0x19);
static_assert(offsetof(QEL_GPIO_TypeDef, GPSET) == 0x1C);
static_assert(offsetof(QEL_GPIO_TypeDef, RESERVED6) == 0x1D);
static_assert(offsetof(QEL_GPIO_TypeDef, GPCLR) == 0x20);
static_assert(offsetof(QEL_GPIO_TypeDef, RESERVED7) == 0x21);
static_assert(offsetof(QEL_GPIO_TypeDef, GPTGL) == 0x24);
static_assert(sizeof(QEL_GPIO_TypeDef) == 0x26);

#define QEL_GP0_ADDR 0x40006000u
#define QEL_GP1_ADDR 0x40006030u
#define QEL_GP2_ADDR 0x40006060u
#define pQEL_GP0 ((QEL_GPIO_TypeDef *) QEL_GP0_ADDR)
#define pQEL_GP1 ((QEL_GPIO_TypeDef *) QEL_GP1_ADDR)
#define pQEL_GP2 ((QEL_GPIO_TypeDef *) QEL_GP2_ADDR)

// GPCON: Pin function select, two bits a pin
// GPCON masks of every GPIO instance
inline constexpr std::uint16_t GPCON_CON0_MSK = 0x0003;
inline constexpr unsigned GPCON_CON0_POS = 0;
inline constexpr std::uint16_t GPCON_CON0 = 0x0003;
inline constexpr std::uint16_t GPCON_CON1_MSK = 0x000C;
inline constexpr unsigned GPCON_CON1_POS = 2;
inline constexpr std::uint16_t GPCON_CON1 = 0x000C;
inline constexpr std::uint16_t GPCON_CON2_MSK = 0x0030;
inline constexpr unsigned GPCON_CON2_POS = 4;
inline constexpr std::uint16_t GPCON_CON2 = 0x0030;
inline constexpr std::uint16_t GPCON_CON3_MSK = 0x00C0;
inline constexpr unsigned GPCON_CON3_POS = 6;
inline constexpr std::uint16_t GPCON_CON3 = 0x00C0;
inline constexpr std::uint16_t GPCON_CON4_MSK = 0x0300;
inline constexpr unsigned GPCON_CON4_POS = 8;
inline constexpr std::uint16_t GPCON_CON4 = 0x0300;
inline constexpr std::uint16_t GPCON_CON5_MSK = 0x0C00;
inline constexpr unsigned GPCON_CON5_POS = 10;
inline constexpr std::uint16_t GPCON_CON5 = 0x0C00;
inline constexpr std::uint16_t GPCON_CON6_MSK = 0x3000;
inline constexpr unsigned GPCON_CON6_POS = 12;
inline constexpr std::uint16_t GPCON_CON6 = 0x3000;
inline constexpr std::uint16_t GPCON_CON7_MSK = 0xC000;
inline constexpr unsigned GPCON_CON7_POS = 14;
inline constexpr std::uint16_t GPCON_CON7 = 0xC000;
// GP0CON, GPCON of GP0 at 0x40006000
inline constexpr std::uint16_t GP0CON_RVAL = 0x0000;
inline constexpr std::uint16_t GP0CON_CON0_MSK = 0x0003;
inline constexpr unsigned GP0CON_CON0_POS = 0;
inline constexpr std::uint16_t GP0CON_CON0 = 0x0003;
inline constexpr std::uint16_t GP0CON_CON0_GPIO = 0x0000;
inline constexpr std::uint16_t GP0CON_CON0_SPI1MISO = 0x0001;
inline constexpr std::uint16_t GP0CON_CON1_MSK = 0x000C;
inline constexpr unsigned GP0CON_CON1_POS = 2;
inline constexpr std::uint16_t GP0CON_CON1 = 0x000C;
inline constexpr std::uint16_t GP0CON_CON1_GPIO = 0x0000;
inline constexpr std::uint16_t GP0CON_CON1_SPI1SCLK = 0x0004;
inline constexpr std::uint16_t GP0CON_CON1_I2CSCL = 0x0008;
inline constexpr std::uint16_t GP0CON_CON1_UARTRXD = 0x000C;
inline constexpr std::uint16_t GP0CON_CON2_MSK = 0x0030;
inline constexpr unsigned GP0CON_CON2_POS = 4;
inline constexpr std::uint16_t GP0CON_CON2 = 0x0030;
inline constexpr std::uint16_t GP0CON_CON2_GPIO = 0x0000;
inline constexpr std::uint16_t GP0CON_CON2_SPI1MOSI = 0x0010;
inline constexpr std::uint16_t GP0CON_CON2_I2CSDA = 0x0020;
inline constexpr std::uint16_t GP0CON_CON2_UARTTXD = 0x0030;
inline constexpr std::uint16_t GP0CON_CON3_MSK = 0x00C0;
inline constexpr unsigned GP0CON_CON3_POS = 6;
inline constexpr std::uint16_t GP0CON_CON3 = 0x00C0;
inline constexpr std::uint16_t GP0CON_CON3_GPIOIRQ0 = 0x0000;
inline constexpr std::uint16_t GP0CON_CON3_SPI1CS0 = 0x0040;
inline constexpr std::uint16_t GP0CON_CON4_MSK = 0x0300;
inline constexpr unsigned GP0CON_CON4_POS = 8;
inline constexpr std::uint16_t GP0CON_CON4 = 0x0300;
inline constexpr std::uint16_t GP0CON_CON4_GPIO = 0x0000;
inline constexpr std::uint16_t GP0CON_CON4_UARTRTS = 0x0100;
inline constexpr std::uint16_t GP0CON_CON4_ECLKOUT = 0x0200;
inline constexpr std::uint16_t GP0CON_CON5_MSK = 0x0C00;
inline constexpr unsigned GP0CON_CON5_POS = 10;
inline constexpr std::uint16_t GP0CON_CON5 = 0x0C00;
inline constexpr std::uint16_t GP0CON_CON5_GPIOIRQ1 = 0x0000;
inline constexpr std::uint16_t GP0CON_CON5_UARTCTS = 0x0400;
inline constexpr std::uint16_t GP0CON_CON6_MSK = 0x3000;
inline constexpr unsigned GP0CON_CON6_POS = 12;
inline constexpr std::uint16_t GP0CON_CON6 = 0x3000;
inline constexpr std::uint16_t GP0CON_CON6_GPIOIRQ2 = 0x0000;
inline constexpr std::uint16_t GP0CON_CON6_UARTRXD = 0x1000;
inline constexpr std::uint16_t GP0CON_CON7_MSK = 0xC000;
inline constexpr unsigned GP0CON_CON7_POS = 14;
inline constexpr std::uint16_t GP0CON_CON7 = 0xC000;
inline constexpr std::uint16_t GP0CON_CON7_PORB = 0x0000;
inline constexpr std::uint16_t GP0CON_CON7_GPIO = 0x4000;
inline constexpr std::uint16_t GP0CON_CON7_UARTTXD = 0x8000;
// GP1CON, GPCON of GP1 at 0x40006030
inline constexpr std::uint16_t GP1CON_RVAL = 0x0000;
inline constexpr std::uint16_t GP1CON_CON0_MSK = 0x0003;
inline constexpr unsigned GP1CON_CON0_POS = 0;
inline constexpr std::uint16_t GP1CON_CON0 = 0x0003;
inline constexpr std::uint16_t GP1CON_CON0_GPIOIRQ3 = 0x0000;
inline constexpr std::uint16_t GP1CON_CON0_PWMSYNC = 0x0001;
inline constexpr std::uint16_t GP1CON_CON0_EXTCLKIN = 0x0002;
inline constexpr std::uint16_t GP1CON_CON1_MSK = 0x000C;
inline constexpr unsigned GP1CON_CON1_POS = 2;
inline constexpr std::uint16_t GP1CON_CON1 = 0x000C;
inline constexpr std::uint16_t GP1CON_CON1_GPIOIRQ4 = 0x0000;
inline constexpr std::uint16_t GP1CON_CON1_PWMTRIP = 0x0004;
inline constexpr std::uint16_t GP1CON_CON2_MSK = 0x0030;
inline constexpr unsigned GP1CON_CON2_POS = 4;
inline constexpr std::uint16_t GP1CON_CON2 = 0x0030;
inline constexpr std::uint16_t GP1CON_CON2_GPIO = 0x0000;
inline constexpr std::uint16_t GP1CON_CON2_PWM0 = 0x0010;
inline constexpr std::uint16_t GP1CON_CON3_MSK = 0x00C0;
inline constexpr unsigned GP1CON_CON3_POS = 6;
inline constexpr std::uint16_t GP1CON_CON3 = 0x00C0;
inline constexpr std::uint16_t GP1CON_CON3_GPIO = 0x0000;
inline constexpr std::uint16_t GP1CON_CON3_PWM1 = 0x0040;
inline constexpr std::uint16_t GP1CON_CON4_MSK = 0x0300;
inline constexpr unsigned GP1CON_CON4_POS = 8;
inline constexpr std::uint16_t GP1CON_CON4 = 0x0300;
inline constexpr std::uint16_t GP1CON_CON4_GPIO = 0x0000;
inline constexpr std::uint16_t GP1CON_CON4_PWM2 = 0x0100;
inline constexpr std::uint16_t GP1CON_CON4_SPI0MISO = 0x0200;
inline constexpr std::uint16_t GP1CON_CON5_MSK = 0x0C00;
inline constexpr unsigned GP1CON_CON5_POS = 10;
inline constexpr std::uint16_t GP1CON_CON5 = 0x0C00;
inline constexpr std::uint16_t GP1CON_CON5_GPIOIRQ5 = 0x0000;
inline constexpr std::uint16_t GP1CON_CON5_PWM3 = 0x0400;
inline constexpr std::uint16_t GP1CON_CON5_SPI0SCLK = 0x0800;
inline constexpr std::uint16_t GP1CON_CON6_MSK = 0x3000;
inline constexpr unsigned GP1CON_CON6_POS = 12;
inline constexpr std::uint16_t GP1CON_CON6 = 0x3000;
inline constexpr std::uint16_t GP1CON_CON6_GPIOIRQ6 = 0x0000;
inline constexpr std::uint16_t GP1CON_CON6_PWM4 = 0x1000;
inline constexpr std::uint16_t GP1CON_CON6_SPI0MOSI = 0x2000;
inline constexpr std::uint16_t GP1CON_CON7_MSK = 0xC000;
inline constexpr unsigned GP1CON_CON7_POS = 14;
inline constexpr std::uint16_t GP1CON_CON7 = 0xC000;
inline constexpr std::uint16_t GP1CON_CON7_GPIOIRQ7 = 0x0000;
inline constexpr std::uint16_t GP1CON_CON7_PWM5 = 0x4000;
inline constexpr std::uint16_t GP1CON_CON7_SPI0CS = 0x8000;
// GP2CON, GPCON of GP2 at 0x40006060
inline constexpr std::uint16_t GP2CON_RVAL = 0x0000;
inline constexpr std::uint16_t GP2CON_CON0_MSK = 0x0003;
inline constexpr unsigned GP2CON_CON0_POS = 0;
inline constexpr std::uint16_t GP2CON_CON0 = 0x0003;
inline constexpr std::uint16_t GP2CON_CON0_GPIO = 0x0000;
inline constexpr std::uint16_t GP2CON_CON0_I2CSCL = 0x0001;
inline constexpr std::uint16_t GP2CON_CON1_MSK = 0x000C;
inline constexpr unsigned GP2CON_CON1_POS = 2;
inline constexpr std::uint16_t GP2CON_CON1 = 0x000C;
inline constexpr std::uint16_t GP2CON_CON1_GPIO = 0x0000;
inline constexpr std::uint16_t GP2CON_CON1_I2CSDA = 0x0004;
inline constexpr std::uint16_t GP2CON_CON2_MSK = 0x0030;
inline constexpr unsigned GP2CON_CON2_POS = 4;
inline constexpr std::uint16_t GP2CON_CON2 = 0x0030;
inline constexpr std::uint16_t GP2CON_CON2_GPIO = 0x0000;
inline constexpr std::uint16_t GP2CON_CON3_MSK = 0x00C0;
inline constexpr unsigned GP2CON_CON3_POS = 6;
inline constexpr std::uint16_t GP2CON_CON3 = 0x00C0;
inline constexpr std::uint16_t GP2CON_CON3_SWCLK = 0x0040;
inline constexpr std::uint16_t GP2CON_CON4_MSK = 0x0300;
inline constexpr unsigned GP2CON_CON4_POS = 8;
inline constexpr std::uint16_t GP2CON_CON4 = 0x0300;
inline constexpr std::uint16_t GP2CON_CON4_SWDATA = 0x0100;

// GPOEN: Output enable
// GPOEN fields of every GPIO instance
inline constexpr std::uint8_t GPOEN_OEN0_MSK = 0x01;
inline constexpr unsigned GPOEN_OEN0_POS = 0;
inline constexpr std::uint8_t GPOEN_OEN0 = 0x01;
inline constexpr std::uint8_t GPOEN_OEN0_IN = 0x00;
inline constexpr std::uint8_t GPOEN_OEN0_OUT = 0x01;
inline constexpr std::uint8_t GPOEN_OEN1_MSK = 0x02;
inline constexpr unsigned GPOEN_OEN1_POS = 1;
inline constexpr std::uint8_t GPOEN_OEN1 = 0x02;
inline constexpr std::uint8_t GPOEN_OEN1_IN = 0x00;
inline constexpr std::uint8_t GPOEN_OEN1_OUT = 0x02;
inline constexpr std::uint8_t GPOEN_OEN2_MSK = 0x04;
inline constexpr unsigned GPOEN_OEN2_POS = 2;
inline constexpr std::uint8_t GPOEN_OEN2 = 0x04;
inline constexpr std::uint8_t GPOEN_OEN2_IN = 0x00;
inline constexpr std::uint8_t GPOEN_OEN2_OUT = 0x04;
inline constexpr std::uint8_t GPOEN_OEN3_MSK = 0x08;
inline constexpr unsigned GPOEN_OEN3_POS = 3;
inline constexpr std::uint8_t GPOEN_OEN3 = 0x08;
inline constexpr std::uint8_t GPOEN_OEN3_IN = 0x00;
inline constexpr std::uint8_t GPOEN_OEN3_OUT = 0x08;
inline constexpr std::uint8_t GPOEN_OEN4_MSK = 0x10;
inline constexpr unsigned GPOEN_OEN4_POS = 4;
inline constexpr std::uint8_t GPOEN_OEN4 = 0x10;
inline constexpr std::uint8_t GPOEN_OEN4_IN = 0x00;
inline constexpr std::uint8_t GPOEN_OEN4_OUT = 0x10;
inline constexpr std::uint8_t GPOEN_OEN5_MSK = 0x20;
inline constexpr unsigned GPOEN_OEN5_POS = 5;
inline constexpr std::uint8_t GPOEN_OEN5 = 0x20;
inline constexpr std::uint8_t GPOEN_OEN5_IN = 0x00;
inline constexpr std::uint8_t GPOEN_OEN5_OUT = 0x20;
inline constexpr std::uint8_t GPOEN_OEN6_MSK = 0x40;
inline constexpr unsigned GPOEN_OEN6_POS = 6;
inline constexpr std::uint8_t GPOEN_OEN6 = 0x40;
inline constexpr std::uint8_t GPOEN_OEN6_IN = 0x00;
inline constexpr std::uint8_t GPOEN_OEN6_OUT = 0x40;
inline constexpr std::uint8_t GPOEN_OEN7_MSK = 0x80;
inline constexpr unsigned GPOEN_OEN7_POS = 7;
inline constexpr std::uint8_t GPOEN_OEN7 = 0x80;
inline constexpr std::uint8_t GPOEN_OEN7_IN = 0x00;
inline constexpr std::uint8_t GPOEN_OEN7_OUT = 0x80;
// GP0OEN, GPOEN of GP0 at 0x40006004
inline constexpr std::uint8_t GP0OEN_RVAL = 0x00;
inline constexpr std::uint8_t GP0OEN_OEN0_MSK = 0x01;
inline constexpr unsigned GP0OEN_OEN0_POS = 0;
inline constexpr std::uint8_t GP0OEN_OEN0 = 0x01;
inline constexpr std::uint8_t GP0OEN_OEN0_IN = 0x00;
inline constexpr std::uint8_t GP0OEN_OEN0_OUT = 0x01;
inline constexpr std::uint8_t GP0OEN_OEN1_MSK = 0x02;
inline constexpr unsigned GP0OEN_OEN1_POS = 1;
inline constexpr std::uint8_t GP0OEN_OEN1 = 0x02;
inline constexpr std::uint8_t GP0OEN_OEN1_IN = 0x00;
inline constexpr std::uint8_t GP0OEN_OEN1_OUT = 0x02;
inline constexpr std::uint8_t GP0OEN_OEN2_MSK = 0x04;
inline constexpr unsigned GP0OEN_OEN2_POS = 2;
inline constexpr std::uint8_t GP0OEN_OEN2 = 0x04;
inline constexpr std::uint8_t GP0OEN_OEN2_IN = 0x00;
inline constexpr std::uint8_t GP0OEN_OEN2_OUT = 0x04;
inline constexpr std::uint8_t GP0OEN_OEN3_MSK = 0x08;
inline constexpr unsigned GP0OEN_OEN3_POS = 3;
inline constexpr std::uint8_t GP0OEN_OEN3 = 0x08;
inline constexpr std::uint8_t GP0OEN_OEN3_IN = 0x00;
inline constexpr std::uint8_t GP0OEN_OEN3_OUT = 0x08;
inline constexpr std::uint8_t GP0OEN_OEN4_MSK = 0x10;
inline constexpr unsigned GP0OEN_OEN4_POS = 4;
inline constexpr std::uint8_t GP0OEN_OEN4 = 0x10;
inline constexpr std::uint8_t GP0OEN_OEN4_IN = 0x00;
inline constexpr std::uint8_t GP0OEN_OEN4_OUT = 0x10;
inline constexpr std::uint8_t GP0OEN_OEN5_MSK = 0x20;
inline constexpr unsigned GP0OEN_OEN5_POS = 5;
inline constexpr std::uint8_t GP0OEN_OEN5 = 0x20;
inline constexpr std::uint8_t GP0OEN_OEN5_IN = 0x00;
inline constexpr std::uint8_t GP0OEN_OEN5_OUT = 0x20;
inline constexpr std::uint8_t GP0OEN_OEN6_MSK = 0x40;
inline constexpr unsigned GP0OEN_OEN6_POS = 6;
inline constexpr std::uint8_t GP0OEN_OEN6 = 0x40;
inline constexpr std::uint8_t GP0OEN_OEN6_IN = 0x00;
inline constexpr std::uint8_t GP0OEN_OEN6_OUT = 0x40;
inline constexpr std::uint8_t GP0OEN_OEN7_MSK = 0x80;
inline constexpr unsigned GP0OEN_OEN7_POS = 7;
inline constexpr std::uint8_t GP0OEN_OEN7 = 0x80;
inline constexpr std::uint8_t GP0OEN_OEN7_IN = 0x00;
inline constexpr std::uint8_t GP0OEN_OEN7_OUT = 0x80;
// GP1OEN, GPOEN of GP1 at 0x40006034
inline constexpr std::uint8_t GP1OEN_RVAL = 0x00;
inline constexpr std::uint8_t GP1OEN_OEN0_MSK = 0x01;
inline constexpr unsigned GP1OEN_OEN0_POS = 0;
inline constexpr std::uint8_t GP1OEN_OEN0 = 0x01;
inline constexpr std::uint8_t GP1OEN_OEN0_IN = 0x00;
inline constexpr std::uint8_t GP1OEN_OEN0_OUT = 0x01;
inline constexpr std::uint8_t GP1OEN_OEN1_MSK = 0x02;
inline constexpr unsigned GP1OEN_OEN1_POS = 1;
inline constexpr std::uint8_t GP1OEN_OEN1 = 0x02;
inline constexpr std::uint8_t GP1OEN_OEN1_IN = 0x00;
inline constexpr std::uint8_t GP1OEN_OEN1_OUT = 0x02;
inline constexpr std::uint8_t GP1OEN_OEN2_MSK = 0x04;
inline constexpr unsigned GP1OEN_OEN2_POS = 2;
inline constexpr std::uint8_t GP1OEN_OEN2 = 0x04;
inline constexpr std::uint8_t GP1OEN_OEN2_IN = 0x00;
inline constexpr std::uint8_t GP1OEN_OEN2_OUT = 0x04;
inline constexpr std::uint8_t GP1OEN_OEN3_MSK = 0x08;
inline constexpr unsigned GP1OEN_OEN3_POS = 3;
inline constexpr std::uint8_t GP1OEN_OEN3 = 0x08;
inline constexpr std::uint8_t GP1OEN_OEN3_IN = 0x00;
inline constexpr std::uint8_t GP1OEN_OEN3_OUT = 0x08;
inline constexpr std::uint8_t GP1OEN_OEN4_MSK = 0x10;
inline constexpr unsigned GP1OEN_OEN4_POS = 4;
inline constexpr std::uint8_t GP1OEN_OEN4 = 0x10;
inline constexpr std::uint8_t GP1OEN_OEN4_IN = 0x00;
inline constexpr std::uint8_t GP1OEN_OEN4_OUT = 0x10;
inline constexpr std::uint8_t GP1OEN_OEN5_MSK = 0x20;
inline constexpr unsigned GP1OEN_OEN5_POS = 5;
inline constexpr std::uint8_t GP1OEN_OEN5 = 0x20;
inline constexpr std::uint8_t GP1OEN_OEN5_IN = 0x00;
inline constexpr std::uint8_t GP1OEN_OEN5_OUT = 0x20;
inline constexpr std::uint8_t GP1OEN_OEN6_MSK = 0x40;
inline constexpr unsigned GP1OEN_OEN6_POS = 6;
inline constexpr std::uint8_t GP1OEN_OEN6 = 0x40;
inline constexpr std::uint8_t GP1OEN_OEN6_IN = 0x00;
inline constexpr std::uint8_t GP1OEN_OEN6_OUT = 0x40;
inline constexpr std::uint8_t GP1OEN_OEN7_MSK = 0x80;
inline constexpr unsigned GP1OEN_OEN7_POS = 7;
inline constexpr std::uint8_t GP1OEN_OEN7 = 0x80;
inline constexpr std::uint8_t GP1OEN_OEN7_IN = 0x00;
inline constexpr std::uint8_t GP1OEN_OEN7_OUT = 0x80;
// GP2OEN, GPOEN of GP2 at 0x40006064
inline constexpr std::uint8_t GP2OEN_RVAL = 0x00;
inline constexpr std::uint8_t GP2OEN_OEN0_MSK = 0x01;
inline constexpr unsigned GP2OEN_OEN0_POS = 0;
inline constexpr std::uint8_t GP2OEN_OEN0 = 0x01;
inline constexpr std::uint8_t GP2OEN_OEN0_IN = 0x00;
inline constexpr std::uint8_t GP2OEN_OEN0_OUT = 0x01;
inline constexpr std::uint8_t GP2OEN_OEN1_MSK = 0x02;
inline constexpr unsigned GP2OEN_OEN1_POS = 1;
inline constexpr std::uint8_t GP2OEN_OEN1 = 0x02;
inline constexpr std::uint8_t GP2OEN_OEN1_IN = 0x00;
inline constexpr std::uint8_t GP2OEN_OEN1_OUT = 0x02;
inline constexpr std::uint8_t GP2OEN_OEN2_MSK = 0x04;
inline constexpr unsigned GP2OEN_OEN2_POS = 2;
inline constexpr std::uint8_t GP2OEN_OEN2 = 0x04;
inline constexpr std::uint8_t GP2OEN_OEN2_IN = 0x00;
inline constexpr std::uint8_t GP2OEN_OEN2_OUT = 0x04;
inline constexpr std::uint8_t GP2OEN_OEN3_MSK = 0x08;
inline constexpr unsigned GP2OEN_OEN3_POS = 3;
inline constexpr std::uint8_t GP2OEN_OEN3 = 0x08;
inline constexpr std::uint8_t GP2OEN_OEN3_IN = 0x00;
inline constexpr std::uint8_t GP2OEN_OEN3_OUT = 0x08;
inline constexpr std::uint8_t GP2OEN_OEN4_MSK = 0x10;
inline constexpr unsigned GP2OEN_OEN4_POS = 4;
inline constexpr std::uint8_t GP2OEN_OEN4 = 0x10;
inline constexpr std::uint8_t GP2OEN_OEN4_IN = 0x00;
inline constexpr std::uint8_t GP2OEN_OEN4_OUT = 0x10;
inline constexpr std::uint8_t GP2OEN_OEN5_MSK = 0x20;
inline constexpr unsigned GP2OEN_OEN5_POS = 5;
inline constexpr std::uint8_t GP2OEN_OEN5 = 0x20;
inline constexpr std::uint8_t GP2OEN_OEN5_IN = 0x00;
inline constexpr std::uint8_t GP2OEN_OEN5_OUT = 0x20;
inline constexpr std::uint8_t GP2OEN_OEN6_MSK = 0x40;
inline constexpr unsigned GP2OEN_OEN6_POS = 6;
inline constexpr std::uint8_t GP2OEN_OEN6 = 0x40;
inline constexpr std::uint8_t GP2OEN_OEN6_IN = 0x00;
inline constexpr std::uint8_t GP2OEN_OEN6_OUT = 0x40;
inline constexpr std::uint8_t GP2OEN_OEN7_MSK = 0x80;
inline constexpr unsigned GP2OEN_OEN7_POS = 7;
inline constexpr std::uint8_t GP2OEN_OEN7 = 0x80;
inline constexpr std::uint8_t GP2OEN_OEN7_IN = 0x00;
inline constexpr std::uint8_t GP2OEN_OEN7_OUT = 0x80;

// GPPUL: Pull-up enable
// GP0PUL, GPPUL of GP0 at 0x40006008
inline constexpr std::uint8_t GP0PUL_RVAL = 0xFF;
inline constexpr std::uint8_t GP0PUL_PUL0_MSK = 0x01;
inline constexpr unsigned GP0PUL_PUL0_POS = 0;
inline constexpr std::uint8_t GP0PUL_PUL0 = 0x01;
inline constexpr std::uint8_t GP0PUL_PUL0_DIS = 0x00;
inline constexpr std::uint8_t GP0PUL_PUL0_EN = 0x01;
inline constexpr std::uint8_t GP0PUL_PUL1_MSK = 0x02;
inline constexpr unsigned GP0PUL_PUL1_POS = 1;
inline constexpr std::uint8_t GP0PUL_PUL1 = 0x02;
inline constexpr std::uint8_t GP0PUL_PUL1_DIS = 0x00;
inline constexpr std::uint8_t GP0PUL_PUL1_EN = 0x02;
inline constexpr std::uint8_t GP0PUL_PUL2_MSK = 0x04;
inline constexpr unsigned GP0PUL_PUL2_POS = 2;
inline constexpr std::uint8_t GP0PUL_PUL2 = 0x04;
inline constexpr std::uint8_t GP0PUL_PUL2_DIS = 0x00;
inline constexpr std::uint8_t GP0PUL_PUL2_EN = 0x04;
inline constexpr std::uint8_t GP0PUL_PUL3_MSK = 0x08;
inline constexpr unsigned GP0PUL_PUL3_POS = 3;
inline constexpr std::uint8_t GP0PUL_PUL3 = 0x08;
inline constexpr std::uint8_t GP0PUL_PUL3_DIS = 0x00;
inline constexpr std::uint8_t GP0PUL_PUL3_EN = 0x08;
inline constexpr std::uint8_t GP0PUL_PUL4_MSK = 0x10;
inline constexpr unsigned GP0PUL_PUL4_POS = 4;
inline constexpr std::uint8_t GP0PUL_PUL4 = 0x10;
inline constexpr std::uint8_t GP0PUL_PUL4_DIS = 0x00;
inline constexpr std::uint8_t GP0PUL_PUL4_EN = 0x10;
inline constexpr std::uint8_t GP0PUL_PUL5_MSK = 0x20;
inline constexpr unsigned GP0PUL_PUL5_POS = 5;
inline constexpr std::uint8_t GP0PUL_PUL5 = 0x20;
inline constexpr std::uint8_t GP0PUL_PUL5_DIS = 0x00;
inline constexpr std::uint8_t GP0PUL_PUL5_EN = 0x20;
inline constexpr std::uint8_t GP0PUL_PUL6_MSK = 0x40;
inline constexpr unsigned GP0PUL_PUL6_POS = 6;
inline constexpr std::uint8_t GP0PUL_PUL6 = 0x40;
inline constexpr std::uint8_t GP0PUL_PUL6_DIS = 0x00;
inline constexpr std::uint8_t GP0PUL_PUL6_EN = 0x40;
inline constexpr std::uint8_t GP0PUL_PUL7_MSK = 0x80;
inline constexpr unsigned GP0PUL_PUL7_POS = 7;
inline constexpr std::uint8_t GP0PUL_PUL7 = 0x80;
inline constexpr std::uint8_t GP0PUL_PUL7_DIS = 0x00;
inline constexpr std::uint8_t GP0PUL_PUL7_EN = 0x80;
// GP1PUL, GPPUL of GP1 at 0x40006038
inline constexpr std::uint8_t GP1PUL_RVAL = 0xFF;
inline constexpr std::uint8_t GP1PUL_PUL0_MSK = 0x01;
inline constexpr unsigned GP1PUL_PUL0_POS = 0;
inline constexpr std::uint8_t GP1PUL_PUL0 = 0x01;
inline constexpr std::uint8_t GP1PUL_PUL0_DIS = 0x00;
inline constexpr std::uint8_t GP1PUL_PUL0_EN = 0x01;
inline constexpr std::uint8_t GP1PUL_PUL1_MSK = 0x02;
inline constexpr unsigned GP1PUL_PUL1_POS = 1;
inline constexpr std::uint8_t GP1PUL_PUL1 = 0x02;
inline constexpr std::uint8_t GP1PUL_PUL1_DIS = 0x00;
inline constexpr std::uint8_t GP1PUL_PUL1_EN = 0x02;
inline constexpr std::uint8_t GP1PUL_PUL2_MSK = 0x04;
inline constexpr unsigned GP1PUL_PUL2_POS = 2;
inline constexpr std::uint8_t GP1PUL_PUL2 = 0x04;
inline constexpr std::uint8_t GP1PUL_PUL2_DIS = 0x00;
inline constexpr std::uint8_t GP1PUL_PUL2_EN = 0x04;
inline constexpr std::uint8_t GP1PUL_PUL3_MSK = 0x08;
inline constexpr unsigned GP1PUL_PUL3_POS = 3;
inline constexpr std::uint8_t GP1PUL_PUL3 = 0x08;
inline constexpr std::uint8_t GP1PUL_PUL3_DIS = 0x00;
inline constexpr std::uint8_t GP1PUL_PUL3_EN = 0x08;
inline constexpr std::uint8_t GP1PUL_PUL4_MSK = 0x10;
inline constexpr unsigned GP1PUL_PUL4_POS = 4;
inline constexpr std::uint8_t GP1PUL_PUL4 = 0x10;
inline constexpr std::uint8_t GP1PUL_PUL4_DIS = 0x00;
inline constexpr std::uint8_t GP1PUL_PUL4_EN = 0x10;
inline constexpr std::uint8_t GP1PUL_PUL5_MSK = 0x20;
inline constexpr unsigned GP1PUL_PUL5_POS = 5;
inline constexpr std::uint8_t GP1PUL_PUL5 = 0x20;
inline constexpr std::uint8_t GP1PUL_PUL5_DIS = 0x00;
inline constexpr std::uint8_t GP1PUL_PUL5_EN = 0x20;
inline constexpr std::uint8_t GP1PUL_PUL6_MSK = 0x40;
inline constexpr unsigned GP1PUL_PUL6_POS = 6;
inline constexpr std::uint8_t GP1PUL_PUL6 = 0x40;
inline constexpr std::uint8_t GP1PUL_PUL6_DIS = 0x00;
inline constexpr std::uint8_t GP1PUL_PUL6_EN = 0x40;
inline constexpr std::uint8_t GP1PUL_PUL7_MSK = 0x80;
inline constexpr unsigned GP1PUL_PUL7_POS = 7;
inline constexpr std::uint8_t GP1PUL_PUL7 = 0x80;
inline constexpr std::uint8_t GP1PUL_PUL7_DIS = 0x00;
inline constexpr std::uint8_t GP1PUL_PUL7_EN = 0x80;
// GP2PUL, GPPUL of GP2 at 0x40006068
inline constexpr std::uint8_t GP2PUL_RVAL = 0xFF;
inline constexpr std::uint8_t GP2PUL_PUL0_MSK = 0x01;
inline constexpr unsigned GP2PUL_PUL0_POS = 0;
inline constexpr std::uint8_t GP2PUL_PUL0 = 0x01;
inline constexpr std::uint8_t GP2PUL_PUL0_DIS = 0x00;
inline constexpr std::uint8_t GP2PUL_PUL0_EN = 0x01;
inline constexpr std::uint8_t GP2PUL_PUL1_MSK = 0x02;
inline constexpr unsigned GP2PUL_PUL1_POS = 1;
inline constexpr std::uint8_t GP2PUL_PUL1 = 0x02;
inline constexpr std::uint8_t GP2PUL_PUL1_DIS = 0x00;
inline constexpr std::uint8_t GP2PUL_PUL1_EN = 0x02;
inline constexpr std::uint8_t GP2PUL_PUL2_MSK = 0x04;
inline constexpr unsigned GP2PUL_PUL2_POS = 2;
inline constexpr std::uint8_t GP2PUL_PUL2 = 0x04;
inline constexpr std::uint8_t GP2PUL_PUL2_DIS = 0x00;
inline constexpr std::uint8_t GP2PUL_PUL2_EN = 0x04;
inline constexpr std::uint8_t GP2PUL_PUL3_MSK = 0x08;
inline constexpr unsigned GP2PUL_PUL3_POS = 3;
inline constexpr std::uint8_t GP2PUL_PUL3 = 0x08;
inline constexpr std::uint8_t GP2PUL_PUL3_DIS = 0x00;
inline constexpr std::uint8_t GP2PUL_PUL3_EN = 0x08;
inline constexpr std::uint8_t GP2PUL_PUL4_MSK = 0x10;
inline constexpr unsigned GP2PUL_PUL4_POS = 4;
inline constexpr std::uint8_t GP2PUL_PUL4 = 0x10;
inline constexpr std::uint8_t GP2PUL_PUL4_DIS = 0x00;
inline constexpr std::uint8_t GP2PUL_PUL4_EN = 0x10;
inline constexpr std::uint8_t GP2PUL_PUL5_MSK = 0x20;
inline constexpr unsigned GP2PUL_PUL5_POS = 5;
inline constexpr std::uint8_t GP2PUL_PUL5 = 0x20;
inline constexpr std::uint8_t GP2PUL_PUL5_DIS = 0x00;
inline constexpr std::uint8_t GP2PUL_PUL5_EN = 0x20;
inline constexpr std::uint8_t GP2PUL_PUL6_MSK = 0x40;
inline constexpr unsigned GP2PUL_PUL6_POS = 6;
inline constexpr std::uint8_t GP2PUL_PUL6 = 0x40;
inline constexpr std::uint8_t GP2PUL_PUL6_DIS = 0x00;
inline constexpr std::uint8_t GP2PUL_PUL6_EN = 0x40;
inline constexpr std::uint8_t GP2PUL_PUL7_MSK = 0x80;
inline constexpr unsigned GP2PUL_PUL7_POS = 7;
inline constexpr std::uint8_t GP2PUL_PUL7 = 0x80;
inline constexpr std::uint8_t GP2PUL_PUL7_DIS = 0x00;
inline constexpr std::uint8_t GP2PUL_PUL7_EN = 0x80;

// GPOCE: Tri-state (OCE) enable
// GP0OCE, GPOCE of GP0 at 0x4000600C
inline constexpr std::uint8_t GP0OCE_RVAL = 0x00;
inline constexpr std::uint8_t GP0OCE_OCE0_MSK = 0x01;
inline constexpr unsigned GP0OCE_OCE0_POS = 0;
inline constexpr std::uint8_t GP0OCE_OCE0 = 0x01;
inline constexpr std::uint8_t GP0OCE_OCE0_DIS = 0x00;
inline constexpr std::uint8_t GP0OCE_OCE0_EN = 0x01;
inline constexpr std::uint8_t GP0OCE_OCE1_MSK = 0x02;
inline constexpr unsigned GP0OCE_OCE1_POS = 1;
inline constexpr std::uint8_t GP0OCE_OCE1 = 0x02;
inline constexpr std::uint8_t GP0OCE_OCE1_DIS = 0x00;
inline constexpr std::uint8_t GP0OCE_OCE1_EN = 0x02;
inline constexpr std::uint8_t GP0OCE_OCE2_MSK = 0x04;
inline constexpr unsigned GP0OCE_OCE2_POS = 2;
inline constexpr std::uint8_t GP0OCE_OCE2 = 0x04;
inline constexpr std::uint8_t GP0OCE_OCE2_DIS = 0x00;
inline constexpr std::uint8_t GP0OCE_OCE2_EN = 0x04;
inline constexpr std::uint8_t GP0OCE_OCE3_MSK = 0x08;
inline constexpr unsigned GP0OCE_OCE3_POS = 3;
inline constexpr std::uint8_t GP0OCE_OCE3 = 0x08;
inline constexpr std::uint8_t GP0OCE_OCE3_DIS = 0x00;
inline constexpr std::uint8_t GP0OCE_OCE3_EN = 0x08;
inline constexpr std::uint8_t GP0OCE_OCE4_MSK = 0x10;
inline constexpr unsigned GP0OCE_OCE4_POS = 4;
inline constexpr std::uint8_t GP0OCE_OCE4 = 0x10;
inline constexpr std::uint8_t GP0OCE_OCE4_DIS = 0x00;
inline constexpr std::uint8_t GP0OCE_OCE4_EN = 0x10;
inline constexpr std::uint8_t GP0OCE_OCE5_MSK = 0x20;
inline constexpr unsigned GP0OCE_OCE5_POS = 5;
inline constexpr std::uint8_t GP0OCE_OCE5 = 0x20;
inline constexpr std::uint8_t GP0OCE_OCE5_DIS = 0x00;
inline constexpr std::uint8_t GP0OCE_OCE5_EN = 0x20;
inline constexpr std::uint8_t GP0OCE_OCE6_MSK = 0x40;
inline constexpr unsigned GP0OCE_OCE6_POS = 6;
inline constexpr std::uint8_t GP0OCE_OCE6 = 0x40;
inline constexpr std::uint8_t GP0OCE_OCE6_DIS = 0x00;
inline constexpr std::uint8_t GP0OCE_OCE6_EN = 0x40;
inline constexpr std::uint8_t GP0OCE_OCE7_MSK = 0x80;
inline constexpr unsigned GP0OCE_OCE7_POS = 7;
inline constexpr std::uint8_t GP0OCE_OCE7 = 0x80;
inline constexpr std::uint8_t GP0OCE_OCE7_DIS = 0x00;
inline constexpr std::uint8_t GP0OCE_OCE7_EN = 0x80;
// GP1OCE, GPOCE of GP1 at 0x4000603C
inline constexpr std::uint8_t GP1OCE_RVAL = 0x00;
inline constexpr std::uint8_t GP1OCE_OCE0_MSK = 0x01;
inline constexpr unsigned GP1OCE_OCE0_POS = 0;
inline constexpr std::uint8_t GP1OCE_OCE0 = 0x01;
inline constexpr std::uint8_t GP1OCE_OCE0_DIS = 0x00;
inline constexpr std::uint8_t GP1OCE_OCE0_EN = 0x01;
inline constexpr std::uint8_t GP1OCE_OCE1_MSK = 0x02;
inline constexpr unsigned GP1OCE_OCE1_POS = 1;
inline constexpr std::uint8_t GP1OCE_OCE1 = 0x02;
inline constexpr std::uint8_t GP1OCE_OCE1_DIS = 0x00;
inline constexpr std::uint8_t GP1OCE_OCE1_EN = 0x02;
inline constexpr std::uint8_t GP1OCE_OCE2_MSK = 0x04;
inline constexpr unsigned GP1OCE_OCE2_POS = 2;
inline constexpr std::uint8_t GP1OCE_OCE2 = 0x04;
inline constexpr std::uint8_t GP1OCE_OCE2_DIS = 0x00;
inline constexpr std::uint8_t GP1OCE_OCE2_EN = 0x04;
inline constexpr std::uint8_t GP1OCE_OCE3_MSK = 0x08;
inline constexpr unsigned GP1OCE_OCE3_POS = 3;
inline constexpr std::uint8_t GP1OCE_OCE3 = 0x08;
inline constexpr std::uint8_t GP1OCE_OCE3_DIS = 0x00;
inline constexpr std::uint8_t GP1OCE_OCE3_EN = 0x08;
inline constexpr std::uint8_t GP1OCE_OCE4_MSK = 0x10;
inline constexpr unsigned GP1OCE_OCE4_POS = 4;
inline constexpr std::uint8_t GP1OCE_OCE4 = 0x10;
inline constexpr std::uint8_t GP1OCE_OCE4_DIS = 0x00;
inline constexpr std::uint8_t GP1OCE_OCE4_EN = 0x10;
inline constexpr std::uint8_t GP1OCE_OCE5_MSK = 0x20;
inline constexpr unsigned GP1OCE_OCE5_POS = 5;
inline constexpr std::uint8_t GP1OCE_OCE5 = 0x20;
inline constexpr std::uint8_t GP1OCE_OCE5_DIS = 0x00;
inline constexpr std::uint8_t GP1OCE_OCE5_EN = 0x20;
inline constexpr std::uint8_t GP1OCE_OCE6_MSK = 0x40;
inline constexpr unsigned GP1OCE_OCE6_POS = 6;
inline constexpr std::uint8_t GP1OCE_OCE6 = 0x40;
inline constexpr std::uint8_t GP1OCE_OCE6_DIS = 0x00;
inline constexpr std::uint8_t GP1OCE_OCE6_EN = 0x40;
inline constexpr std::uint8_t GP1OCE_OCE7_MSK = 0x80;
inline constexpr unsigned GP1OCE_OCE7_POS = 7;
inline constexpr std::uint8_t GP1OCE_OCE7 = 0x80;
inline constexpr std::uint8_t GP1OCE_OCE7_DIS = 0x00;
inline constexpr std::uint8_t GP1OCE_OCE7_EN = 0x80;
// GP2OCE, GPOCE of GP2 at 0x4000606C
inline constexpr std::uint8_t GP2OCE_RVAL = 0x00;
inline constexpr std::uint8_t GP2OCE_OCE0_MSK = 0x01;
inline constexpr unsigned GP2OCE_OCE0_POS = 0;
inline constexpr std::uint8_t GP2OCE_OCE0 = 0x01;
inline constexpr std::uint8_t GP2OCE_OCE0_DIS = 0x00;
inline constexpr std::uint8_t GP2OCE_OCE0_EN = 0x01;
inline constexpr std::uint8_t GP2OCE_OCE1_MSK = 0x02;
inline constexpr unsigned GP2OCE_OCE1_POS = 1;
inline constexpr std::uint8_t GP2OCE_OCE1 = 0x02;
inline constexpr std::uint8_t GP2OCE_OCE1_DIS = 0x00;
inline constexpr std::uint8_t GP2OCE_OCE1_EN = 0x02;
inline constexpr std::uint8_t GP2OCE_OCE2_MSK = 0x04;
inline constexpr unsigned GP2OCE_OCE2_POS = 2;
inline constexpr std::uint8_t GP2OCE_OCE2 = 0x04;
inline constexpr std::uint8_t GP2OCE_OCE2_DIS = 0x00;
inline constexpr std::uint8_t GP2OCE_OCE2_EN = 0x04;
inline constexpr std::uint8_t GP2OCE_OCE3_MSK = 0x08;
inline constexpr unsigned GP2OCE_OCE3_POS = 3;
inline constexpr std::uint8_t GP2OCE_OCE3 = 0x08;
inline constexpr std::uint8_t GP2OCE_OCE3_DIS = 0x00;
inline constexpr std::uint8_t GP2OCE_OCE3_EN = 0x08;
inline constexpr std::uint8_t GP2OCE_OCE4_MSK = 0x10;
inline constexpr unsigned GP2OCE_OCE4_POS = 4;
inline constexpr std::uint8_t GP2OCE_OCE4 = 0x10;
inline constexpr std::uint8_t GP2OCE_OCE4_DIS = 0x00;
inline constexpr std::uint8_t GP2OCE_OCE4_EN = 0x10;
inline constexpr std::uint8_t GP2OCE_OCE5_MSK = 0x20;
inline constexpr unsigned GP2OCE_OCE5_POS = 5;
inline constexpr std::uint8_t GP2OCE_OCE5 = 0x20;
inline constexpr std::uint8_t GP2OCE_OCE5_DIS = 0x00;
inline constexpr std::uint8_t GP2OCE_OCE5_EN = 0x20;
inline constexpr std::uint8_t GP2OCE_OCE6_MSK = 0x40;
inline constexpr unsigned GP2OCE_OCE6_POS = 6;
inline constexpr std::uint8_t GP2OCE_OCE6 = 0x40;
inline constexpr std::uint8_t GP2OCE_OCE6_DIS = 0x00;
inline constexpr std::uint8_t GP2OCE_OCE6_EN = 0x40;
inline constexpr std::uint8_t GP2OCE_OCE7_MSK = 0x80;
inline constexpr unsigned GP2OCE_OCE7_POS = 7;
inline constexpr std::uint8_t GP2OCE_OCE7 = 0x80;
inline constexpr std::uint8_t GP2OCE_OCE7_DIS = 0x00;
inline constexpr std::uint8_t GP2OCE_OCE7_EN = 0x80;

// GPIN: Input level
// GPIN fields of every GPIO instance
inline constexpr std::uint8_t GPIN_IN0_MSK = 0x01;
inline constexpr unsigned GPIN_IN0_POS = 0;
inline constexpr std::uint8_t GPIN_IN0 = 0x01;
inline constexpr std::uint8_t GPIN_IN0_LOW = 0x00;
inline constexpr std::uint8_t GPIN_IN0_HIGH = 0x01;
inline constexpr std::uint8_t GPIN_IN1_MSK = 0x02;
inline constexpr unsigned GPIN_IN1_POS = 1;
inline constexpr std::uint8_t GPIN_IN1 = 0x02;
inline constexpr std::uint8_t GPIN_IN1_LOW = 0x00;
inline constexpr std::uint8_t GPIN_IN1_HIGH = 0x02;
inline constexpr std::uint8_t GPIN_IN2_MSK = 0x04;
inline constexpr unsigned GPIN_IN2_POS = 2;
inline constexpr std::uint8_t GPIN_IN2 = 0x04;
inline constexpr std::uint8_t GPIN_IN2_LOW = 0x00;
inline constexpr std::uint8_t GPIN_IN2_HIGH = 0x04;
inline constexpr std::uint8_t GPIN_IN3_MSK = 0x08;
inline constexpr unsigned GPIN_IN3_POS = 3;
inline constexpr std::uint8_t GPIN_IN3 = 0x08;
inline constexpr std::uint8_t GPIN_IN3_LOW = 0x00;
inline constexpr std::uint8_t GPIN_IN3_HIGH = 0x08;
inline constexpr std::uint8_t GPIN_IN4_MSK = 0x10;
inline constexpr unsigned GPIN_IN4_POS = 4;
inline constexpr std::uint8_t GPIN_IN4 = 0x10;
inline constexpr std::uint8_t GPIN_IN4_LOW = 0x00;
inline constexpr std::uint8_t GPIN_IN4_HIGH = 0x10;
inline constexpr std::uint8_t GPIN_IN5_MSK = 0x20;
inline constexpr unsigned GPIN_IN5_POS = 5;
inline constexpr std::uint8_t GPIN_IN5 = 0x20;
inline constexpr std::uint8_t GPIN_IN5_LOW = 0x00;
inline constexpr std::uint8_t GPIN_IN5_HIGH = 0x20;
inline constexpr std::uint8_t GPIN_IN6_MSK = 0x40;
inline constexpr unsigned GPIN_IN6_POS = 6;
inline constexpr std::uint8_t GPIN_IN6 = 0x40;
inline constexpr std::uint8_t GPIN_IN6_LOW = 0x00;
inline constexpr std::uint8_t GPIN_IN6_HIGH = 0x40;
inline constexpr std::uint8_t GPIN_IN7_MSK = 0x80;
inline constexpr unsigned GPIN_IN7_POS = 7;
inline constexpr std::uint8_t GPIN_IN7 = 0x80;
inline constexpr std::uint8_t GPIN_IN7_LOW = 0x00;
inline constexpr std::uint8_t GPIN_IN7_HIGH = 0x80;
// GP0IN, GPIN of GP0 at 0x40006014
inline constexpr std::uint8_t GP0IN_RVAL = 0xFF;
inline constexpr std::uint8_t GP0IN_IN0_MSK = 0x01;
inline constexpr unsigned GP0IN_IN0_POS = 0;
inline constexpr std::uint8_t GP0IN_IN0 = 0x01;
inline constexpr std::uint8_t GP0IN_IN0_LOW = 0x00;
inline constexpr std::uint8_t GP0IN_IN0_HIGH = 0x01;
inline constexpr std::uint8_t GP0IN_IN1_MSK = 0x02;
inline constexpr unsigned GP0IN_IN1_POS = 1;
inline constexpr std::uint8_t GP0IN_IN1 = 0x02;
inline constexpr std::uint8_t GP0IN_IN1_LOW = 0x00;
inline constexpr std::uint8_t GP0IN_IN1_HIGH = 0x02;
inline constexpr std::uint8_t GP0IN_IN2_MSK = 0x04;
inline constexpr unsigned GP0IN_IN2_POS = 2;
inline constexpr std::uint8_t GP0IN_IN2 = 0x04;
inline constexpr std::uint8_t GP0IN_IN2_LOW = 0x00;
inline constexpr std::uint8_t GP0IN_IN2_HIGH = 0x04;
inline constexpr std::uint8_t GP0IN_IN3_MSK = 0x08;
inline constexpr unsigned GP0IN_IN3_POS = 3;
inline constexpr std::uint8_t GP0IN_IN3 = 0x08;
inline constexpr std::uint8_t GP0IN_IN3_LOW = 0x00;
inline constexpr std::uint8_t GP0IN_IN3_HIGH = 0x08;
inline constexpr std::uint8_t GP0IN_IN4_MSK = 0x10;
inline constexpr unsigned GP0IN_IN4_POS = 4;
inline constexpr std::uint8_t GP0IN_IN4 = 0x10;
inline constexpr std::uint8_t GP0IN_IN4_LOW = 0x00;
inline constexpr std::uint8_t GP0IN_IN4_HIGH = 0x10;
inline constexpr std::uint8_t GP0IN_IN5_MSK = 0x20;
inline constexpr unsigned GP0IN_IN5_POS = 5;
inline constexpr std::uint8_t GP0IN_IN5 = 0x20;
inline constexpr std::uint8_t GP0IN_IN5_LOW = 0x00;
inline constexpr std::uint8_t GP0IN_IN5_HIGH = 0x20;
inline constexpr std::uint8_t GP0IN_IN6_MSK = 0x40;
inline constexpr unsigned GP0IN_IN6_POS = 6;
inline constexpr std::uint8_t GP0IN_IN6 = 0x40;
inline constexpr std::uint8_t GP0IN_IN6_LOW = 0x00;
inline constexpr std::uint8_t GP0IN_IN6_HIGH = 0x40;
inline constexpr std::uint8_t GP0IN_IN7_MSK = 0x80;
inline constexpr unsigned GP0IN_IN7_POS = 7;
inline constexpr std::uint8_t GP0IN_IN7 = 0x80;
inline constexpr std::uint8_t GP0IN_IN7_LOW = 0x00;
inline constexpr std::uint8_t GP0IN_IN7_HIGH = 0x80;
// GP1IN, GPIN of GP1 at 0x40006044
inline constexpr std::uint8_t GP1IN_RVAL = 0xFF;
inline constexpr std::uint8_t GP1IN_IN0_MSK = 0x01;
inline constexpr unsigned GP1IN_IN0_POS = 0;
inline constexpr std::uint8_t GP1IN_IN0 = 0x01;
inline constexpr std::uint8_t GP1IN_IN0_LOW = 0x00;
inline constexpr std::uint8_t GP1IN_IN0_HIGH = 0x01;
inline constexpr std::uint8_t GP1IN_IN1_MSK = 0x02;
inline constexpr unsigned GP1IN_IN1_POS = 1;
inline constexpr std::uint8_t GP1IN_IN1 = 0x02;
inline constexpr std::uint8_t GP1IN_IN1_LOW = 0x00;
inline constexpr std::uint8_t GP1IN_IN1_HIGH = 0x02;
inline constexpr std::uint8_t GP1IN_IN2_MSK = 0x04;
inline constexpr unsigned GP1IN_IN2_POS = 2;
inline constexpr std::uint8_t GP1IN_IN2 = 0x04;
inline constexpr std::uint8_t GP1IN_IN2_LOW = 0x00;
inline constexpr std::uint8_t GP1IN_IN2_HIGH = 0x04;
inline constexpr std::uint8_t GP1IN_IN3_MSK = 0x08;
inline constexpr unsigned GP1IN_IN3_POS = 3;
inline constexpr std::uint8_t GP1IN_IN3 = 0x08;
inline constexpr std::uint8_t GP1IN_IN3_LOW = 0x00;
inline constexpr std::uint8_t GP1IN_IN3_HIGH = 0x08;
inline constexpr std::uint8_t GP1IN_IN4_MSK = 0x10;
inline constexpr unsigned GP1IN_IN4_POS = 4;
inline constexpr std::uint8_t GP1IN_IN4 = 0x10;
inline constexpr std::uint8_t GP1IN_IN4_LOW = 0x00;
inline constexpr std::uint8_t GP1IN_IN4_HIGH = 0x10;
inline constexpr std::uint8_t GP1IN_IN5_MSK = 0x20;
inline constexpr unsigned GP1IN_IN5_POS = 5;
inline constexpr std::uint8_t GP1IN_IN5 = 0x20;
inline constexpr std::uint8_t GP1IN_IN5_LOW = 0x00;
inline constexpr std::uint8_t GP1IN_IN5_HIGH = 0x20;
inline constexpr std::uint8_t GP1IN_IN6_MSK = 0x40;
inline constexpr unsigned GP1IN_IN6_POS = 6;
inline constexpr std::uint8_t GP1IN_IN6 = 0x40;
inline constexpr std::uint8_t GP1IN_IN6_LOW = 0x00;
inline constexpr std::uint8_t GP1IN_IN6_HIGH = 0x40;
inline constexpr std::uint8_t GP1IN_IN7_MSK = 0x80;
inline constexpr unsigned GP1IN_IN7_POS = 7;
inline constexpr std::uint8_t GP1IN_IN7 = 0x80;
inline constexpr std::uint8_t GP1IN_IN7_LOW = 0x00;
inline constexpr std::uint8_t GP1IN_IN7_HIGH = 0x80;
// GP2IN, GPIN of GP2 at 0x40006074
inline constexpr std::uint8_t GP2IN_RVAL = 0x00;
inline constexpr std::uint8_t GP2IN_IN0_MSK = 0x01;
inline constexpr unsigned GP2IN_IN0_POS = 0;
inline constexpr std::uint8_t GP2IN_IN0 = 0x01;
inline constexpr std::uint8_t GP2IN_IN0_LOW = 0x00;
inline constexpr std::uint8_t GP2IN_IN0_HIGH = 0x01;
inline constexpr std::uint8_t GP2IN_IN1_MSK = 0x02;
inline constexpr unsigned GP2IN_IN1_POS = 1;
inline constexpr std::uint8_t GP2IN_IN1 = 0x02;
inline constexpr std::uint8_t GP2IN_IN1_LOW = 0x00;
inline constexpr std::uint8_t GP2IN_IN1_HIGH = 0x02;
inline constexpr std::uint8_t GP2IN_IN2_MSK = 0x04;
inline constexpr unsigned GP2IN_IN2_POS = 2;
inline constexpr std::uint8_t GP2IN_IN2 = 0x04;
inline constexpr std::uint8_t GP2IN_IN2_LOW = 0x00;
inline constexpr std::uint8_t GP2IN_IN2_HIGH = 0x04;
inline constexpr std::uint8_t GP2IN_IN3_MSK = 0x08;
inline constexpr unsigned GP2IN_IN3_POS = 3;
inline constexpr std::uint8_t GP2IN_IN3 = 0x08;
inline constexpr std::uint8_t GP2IN_IN3_LOW = 0x00;
inline constexpr std::uint8_t GP2IN_IN3_HIGH = 0x08;
inline constexpr std::uint8_t GP2IN_IN4_MSK = 0x10;
inline constexpr unsigned GP2IN_IN4_POS = 4;
inline constexpr std::uint8_t GP2IN_IN4 = 0x10;
inline constexpr std::uint8_t GP2IN_IN4_LOW = 0x00;
inline constexpr std::uint8_t GP2IN_IN4_HIGH = 0x10;
inline constexpr std::uint8_t GP2IN_IN5_MSK = 0x20;
inline constexpr unsigned GP2IN_IN5_POS = 5;
inline constexpr std::uint8_t GP2IN_IN5 = 0x20;
inline constexpr std::uint8_t GP2IN_IN5_LOW = 0x00;
inline constexpr std::uint8_t GP2IN_IN5_HIGH = 0x20;
inline constexpr std::uint8_t GP2IN_IN6_MSK = 0x40;
inline constexpr unsigned GP2IN_IN6_POS = 6;
inline constexpr std::uint8_t GP2IN_IN6 = 0x40;
inline constexpr std::uint8_t GP2IN_IN6_LOW = 0x00;
inline constexpr std::uint8_t GP2IN_IN6_HIGH = 0x40;
inline constexpr std::uint8_t GP2IN_IN7_MSK = 0x80;
inline constexpr unsigned GP2IN_IN7_POS = 7;
inline constexpr std::uint8_t GP2IN_IN7 = 0x80;
inline constexpr std::uint8_t GP2IN_IN7_LOW = 0x00;
inline constexpr std::uint8_t GP2IN_IN7_HIGH = 0x80;

// GPOUT: Output level
// GPOUT fields of every GPIO instance
inline constexpr std::uint8_t GPOUT_OUT0_MSK = 0x01;
inline constexpr unsigned GPOUT_OUT0_POS = 0;
inline constexpr std::uint8_t GPOUT_OUT0 = 0x01;
inline constexpr std::uint8_t GPOUT_OUT0_LOW = 0x00;
inline constexpr std::uint8_t GPOUT_OUT0_HIGH = 0x01;
inline constexpr std::uint8_t GPOUT_OUT1_MSK = 0x02;
inline constexpr unsigned GPOUT_OUT1_POS = 1;
inline constexpr std::uint8_t GPOUT_OUT1 = 0x02;
inline constexpr std::uint8_t GPOUT_OUT1_LOW = 0x00;
inline constexpr std::uint8_t GPOUT_OUT1_HIGH = 0x02;
inline constexpr std::uint8_t GPOUT_OUT2_MSK = 0x04;
inline constexpr unsigned GPOUT_OUT2_POS = 2;
inline constexpr std::uint8_t GPOUT_OUT2 = 0x04;
inline constexpr std::uint8_t GPOUT_OUT2_LOW = 0x00;
inline constexpr std::uint8_t GPOUT_OUT2_HIGH = 0x04;
inline constexpr std::uint8_t GPOUT_OUT3_MSK = 0x08;
inline constexpr unsigned GPOUT_OUT3_POS = 3;
inline constexpr std::uint8_t GPOUT_OUT3 = 0x08;
inline constexpr std::uint8_t GPOUT_OUT3_LOW = 0x00;
inline constexpr std::uint8_t GPOUT_OUT3_HIGH = 0x08;
inline constexpr std::uint8_t GPOUT_OUT4_MSK = 0x10;
inline constexpr unsigned GPOUT_OUT4_POS = 4;
inline constexpr std::uint8_t GPOUT_OUT4 = 0x10;
inline constexpr std::uint8_t GPOUT_OUT4_LOW = 0x00;
inline constexpr std::uint8_t GPOUT_OUT4_HIGH = 0x10;
inline constexpr std::uint8_t GPOUT_OUT5_MSK = 0x20;
inline constexpr unsigned GPOUT_OUT5_POS = 5;
inline constexpr std::uint8_t GPOUT_OUT5 = 0x20;
inline constexpr std::uint8_t GPOUT_OUT5_LOW = 0x00;
inline constexpr std::uint8_t GPOUT_OUT5_HIGH = 0x20;
inline constexpr std::uint8_t GPOUT_OUT6_MSK = 0x40;
inline constexpr unsigned GPOUT_OUT6_POS = 6;
inline constexpr std::uint8_t GPOUT_OUT6 = 0x40;
inline constexpr std::uint8_t GPOUT_OUT6_LOW = 0x00;
inline constexpr std::uint8_t GPOUT_OUT6_HIGH = 0x40;
inline constexpr std::uint8_t GPOUT_OUT7_MSK = 0x80;
inline constexpr unsigned GPOUT_OUT7_POS = 7;
inline constexpr std::uint8_t GPOUT_OUT7 = 0x80;
inline constexpr std::uint8_t GPOUT_OUT7_LOW = 0x00;
inline constexpr std::uint8_t GPOUT_OUT7_HIGH = 0x80;
// GP0OUT, GPOUT of GP0 at 0x40006018
inline constexpr std::uint8_t GP0OUT_RVAL = 0x00;
inline constexpr std::uint8_t GP0OUT_OUT0_MSK = 0x01;
inline constexpr unsigned GP0OUT_OUT0_POS = 0;
inline constexpr std::uint8_t GP0OUT_OUT0 = 0x01;
inline constexpr std::uint8_t GP0OUT_OUT0_LOW = 0x00;
inline constexpr std::uint8_t GP0OUT_OUT0_HIGH = 0x01;
inline constexpr std::uint8_t GP0OUT_OUT1_MSK = 0x02;
inline constexpr unsigned GP0OUT_OUT1_POS = 1;
inline constexpr std::uint8_t GP0OUT_OUT1 = 0x02;
inline constexpr std::uint8_t GP0OUT_OUT1_LOW = 0x00;
inline constexpr std::uint8_t GP0OUT_OUT1_HIGH = 0x02;
inline constexpr std::uint8_t GP0OUT_OUT2_MSK = 0x04;
inline constexpr unsigned GP0OUT_OUT2_POS = 2;
inline constexpr std::uint8_t GP0OUT_OUT2 = 0x04;
inline constexpr std::uint8_t GP0OUT_OUT2_LOW = 0x00;
inline constexpr std::uint8_t GP0OUT_OUT2_HIGH = 0x04;
inline constexpr std::uint8_t GP0OUT_OUT3_MSK = 0x08;
inline constexpr unsigned GP0OUT_OUT3_POS = 3;
inline constexpr std::uint8_t GP0OUT_OUT3 = 0x08;
inline constexpr std::uint8_t GP0OUT_OUT3_LOW = 0x00;
inline constexpr std::uint8_t GP0OUT_OUT3_HIGH = 0x08;
inline constexpr std::uint8_t GP0OUT_OUT4_MSK = 0x10;
inline constexpr unsigned GP0OUT_OUT4_POS = 4;
inline constexpr std::uint8_t GP0OUT_OUT4 = 0x10;
inline constexpr std::uint8_t GP0OUT_OUT4_LOW = 0x00;
inline constexpr std::uint8_t GP0OUT_OUT4_HIGH = 0x10;
inline constexpr std::uint8_t GP0OUT_OUT5_MSK = 0x20;
inline constexpr unsigned GP0OUT_OUT5_POS = 5;
inline constexpr std::uint8_t GP0OUT_OUT5 = 0x20;
inline constexpr std::uint8_t GP0OUT_OUT5_LOW = 0x00;
inline constexpr std::uint8_t GP0OUT_OUT5_HIGH = 0x20;
inline constexpr std::uint8_t GP0OUT_OUT6_MSK = 0x40;
inline constexpr unsigned GP0OUT_OUT6_POS = 6;
inline constexpr std::uint8_t GP0OUT_OUT6 = 0x40;
inline constexpr std::uint8_t GP0OUT_OUT6_LOW = 0x00;
inline constexpr std::uint8_t GP0OUT_OUT6_HIGH = 0x40;
inline constexpr std::uint8_t GP0OUT_OUT7_MSK = 0x80;
inline constexpr unsigned GP0OUT_OUT7_POS = 7;
inline constexpr std::uint8_t GP0OUT_OUT7 = 0x80;
inline constexpr std::uint8_t GP0OUT_OUT7_LOW = 0x00;
inline constexpr std::uint8_t GP0OUT_OUT7_HIGH = 0x80;
// GP1OUT, GPOUT of GP1 at 0x40006048
inline constexpr std::uint8_t GP1OUT_RVAL = 0x00;
inline constexpr std::uint8_t GP1OUT_OUT0_MSK = 0x01;
inline constexpr unsigned GP1OUT_OUT0_POS = 0;
inline constexpr std::uint8_t GP1OUT_OUT0 = 0x01;
inline constexpr std::uint8_t GP1OUT_OUT0_LOW = 0x00;
inline constexpr std::uint8_t GP1OUT_OUT0_HIGH = 0x01;
inline constexpr std::uint8_t GP1OUT_OUT1_MSK = 0x02;
inline constexpr unsigned GP1OUT_OUT1_POS = 1;
inline constexpr std::uint8_t GP1OUT_OUT1 = 0x02;
inline constexpr std::uint8_t GP1OUT_OUT1_LOW = 0x00;
inline constexpr std::uint8_t GP1OUT_OUT1_HIGH = 0x02;
inline constexpr std::uint8_t GP1OUT_OUT2_MSK = 0x04;
inline constexpr unsigned GP1OUT_OUT2_POS = 2;
inline constexpr std::uint8_t GP1OUT_OUT2 = 0x04;
inline constexpr std::uint8_t GP1OUT_OUT2_LOW = 0x00;
inline constexpr std::uint8_t GP1OUT_OUT2_HIGH = 0x04;
inline constexpr std::uint8_t GP1OUT_OUT3_MSK = 0x08;
inline constexpr unsigned GP1OUT_OUT3_POS = 3;
inline constexpr std::uint8_t GP1OUT_OUT3 = 0x08;
inline constexpr std::uint8_t GP1OUT_OUT3_LOW = 0x00;
inline constexpr std::uint8_t GP1OUT_OUT3_HIGH = 0x08;
inline constexpr std::uint8_t GP1OUT_OUT4_MSK = 0x10;
inline constexpr unsigned GP1OUT_OUT4_POS = 4;
inline constexpr std::uint8_t GP1OUT_OUT4 = 0x10;
inline constexpr std::uint8_t GP1OUT_OUT4_LOW = 0x00;
inline constexpr std::uint8_t GP1OUT_OUT4_HIGH = 0x10;
inline constexpr std::uint8_t GP1OUT_OUT5_MSK = 0x20;
inline constexpr unsigned GP1OUT_OUT5_POS = 5;
inline constexpr std::uint8_t GP1OUT_OUT5 = 0x20;
inline constexpr std::uint8_t GP1OUT_OUT5_LOW = 0x00;
inline constexpr std::uint8_t GP1OUT_OUT5_HIGH = 0x20;
inline constexpr std::uint8_t GP1OUT_OUT6_MSK = 0x40;
inline constexpr unsigned GP1OUT_OUT6_POS = 6;
inline constexpr std::uint8_t GP1OUT_OUT6 = 0x40;
inline constexpr std::uint8_t GP1OUT_OUT6_LOW = 0x00;
inline constexpr std::uint8_t GP1OUT_OUT6_HIGH = 0x40;
inline constexpr std::uint8_t GP1OUT_OUT7_MSK = 0x80;
inline constexpr unsigned GP1OUT_OUT7_POS = 7;
inline constexpr std::uint8_t GP1OUT_OUT7 = 0x80;
inline constexpr std::uint8_t GP1OUT_OUT7_LOW = 0x00;
inline constexpr std::uint8_t GP1OUT_OUT7_HIGH = 0x80;
// GP2OUT, GPOUT of GP2 at 0x40006078
inline constexpr std::uint8_t GP2OUT_RVAL = 0x00;
inline constexpr std::uint8_t GP2OUT_OUT0_MSK = 0x01;
inline constexpr unsigned GP2OUT_OUT0_POS = 0;
inline constexpr std::uint8_t GP2OUT_OUT0 = 0x01;
inline constexpr std::uint8_t GP2OUT_OUT0_LOW = 0x00;
inline constexpr std::uint8_t GP2OUT_OUT0_HIGH = 0x01;
inline constexpr std::uint8_t GP2OUT_OUT1_MSK = 0x02;
inline constexpr unsigned GP2OUT_OUT1_POS = 1;
inline constexpr std::uint8_t GP2OUT_OUT1 = 0x02;
inline constexpr std::uint8_t GP2OUT_OUT1_LOW = 0x00;
inline constexpr std::uint8_t GP2OUT_OUT1_HIGH = 0x02;
inline constexpr std::uint8_t GP2OUT_OUT2_MSK = 0x04;
inline constexpr unsigned GP2OUT_OUT2_POS = 2;
inline constexpr std::uint8_t GP2OUT_OUT2 = 0x04;
inline constexpr std::uint8_t GP2OUT_OUT2_LOW = 0x00;
inline constexpr std::uint8_t GP2OUT_OUT2_HIGH = 0x04;
inline constexpr std::uint8_t GP2OUT_OUT3_MSK = 0x08;
inline constexpr unsigned GP2OUT_OUT3_POS = 3;
inline constexpr std::uint8_t GP2OUT_OUT3 = 0x08;
inline constexpr std::uint8_t GP2OUT_OUT3_LOW = 0x00;
inline constexpr std::uint8_t GP2OUT_OUT3_HIGH = 0x08;
inline constexpr std::uint8_t GP2OUT_OUT4_MSK = 0x10;
inline constexpr unsigned GP2OUT_OUT4_POS = 4;
inline constexpr std::uint8_t GP2OUT_OUT4 = 0x10;
inline constexpr std::uint8_t GP2OUT_OUT4_LOW = 0x00;
inline constexpr std::uint8_t GP2OUT_OUT4_HIGH = 0x10;
inline constexpr std::uint8_t GP2OUT_OUT5_MSK = 0x20;
inline constexpr unsigned GP2OUT_OUT5_POS = 5;
inline constexpr std::uint8_t GP2OUT_OUT5 = 0x20;
inline constexpr std::uint8_t GP2OUT_OUT5_LOW = 0x00;
inline constexpr std::uint8_t GP2OUT_OUT5_HIGH = 0x20;
inline constexpr std::uint8_t GP2OUT_OUT6_MSK = 0x40;
inline constexpr unsigned GP2OUT_OUT6_POS = 6;
inline constexpr std::uint8_t GP2OUT_OUT6 = 0x40;
inline constexpr std::uint8_t GP2OUT_OUT6_LOW = 0x00;
inline constexpr std::uint8_t GP2OUT_OUT6_HIGH = 0x40;
inline constexpr std::uint8_t GP2OUT_OUT7_MSK = 0x80;
inline constexpr unsigned GP2OUT_OUT7_POS = 7;
inline constexpr std::uint8_t GP2OUT_OUT7 = 0x80;
inline constexpr std::uint8_t GP2OUT_OUT7_LOW = 0x00;
inline constexpr std::uint8_t GP2OUT_OUT7_HIGH = 0x80;

// GPSET: Write one to set outputs
// GPSET fields of every GPIO instance
inline constexpr std::uint8_t GPSET_SET0_MSK = 0x01;
inline constexpr unsigned GPSET_SET0_POS = 0;
inline constexpr std::uint8_t GPSET_SET0 = 0x01;
inline constexpr std::uint8_t GPSET_SET0_SET = 0x01;
inline constexpr std::uint8_t GPSET_SET1_MSK = 0x02;
inline constexpr unsigned GPSET_SET1_POS = 1;
inline constexpr std::uint8_t GPSET_SET1 = 0x02;
inline constexpr std::uint8_t GPSET_SET1_SET = 0x02;
inline constexpr std::uint8_t GPSET_SET2_MSK = 0x04;
inline constexpr unsigned GPSET_SET2_POS = 2;
inline constexpr std::uint8_t GPSET_SET2 = 0x04;
inline constexpr std::uint8_t GPSET_SET2_SET = 0x04;
inline constexpr std::uint8_t GPSET_SET3_MSK = 0x08;
inline constexpr unsigned GPSET_SET3_POS = 3;
inline constexpr std::uint8_t GPSET_SET3 = 0x08;
inline constexpr std::uint8_t GPSET_SET3_SET = 0x08;
inline constexpr std::uint8_t GPSET_SET4_MSK = 0x10;
inline constexpr unsigned GPSET_SET4_POS = 4;
inline constexpr std::uint8_t GPSET_SET4 = 0x10;
inline constexpr std::uint8_t GPSET_SET4_SET = 0x10;
inline constexpr std::uint8_t GPSET_SET5_MSK = 0x20;
inline constexpr unsigned GPSET_SET5_POS = 5;
inline constexpr std::uint8_t GPSET_SET5 = 0x20;
inline constexpr std::uint8_t GPSET_SET5_SET = 0x20;
inline constexpr std::uint8_t GPSET_SET6_MSK = 0x40;
inline constexpr unsigned GPSET_SET6_POS = 6;
inline constexpr std::uint8_t GPSET_SET6 = 0x40;
inline constexpr std::uint8_t GPSET_SET6_SET = 0x40;
inline constexpr std::uint8_t GPSET_SET7_MSK = 0x80;
inline constexpr unsigned GPSET_SET7_POS = 7;
inline constexpr std::uint8_t GPSET_SET7 = 0x80;
inline constexpr std::uint8_t GPSET_SET7_SET = 0x80;
// GP0SET, GPSET of GP0 at 0x4000601C
inline constexpr std::uint8_t GP0SET_RVAL = 0x00;
inline constexpr std::uint8_t GP0SET_SET0_MSK = 0x01;
inline constexpr unsigned GP0SET_SET0_POS = 0;
inline constexpr std::uint8_t GP0SET_SET0 = 0x01;
inline constexpr std::uint8_t GP0SET_SET0_SET = 0x01;
inline constexpr std::uint8_t GP0SET_SET1_MSK = 0x02;
inline constexpr unsigned GP0SET_SET1_POS = 1;
inline constexpr std::uint8_t GP0SET_SET1 = 0x02;
inline constexpr std::uint8_t GP0SET_SET1_SET = 0x02;
inline constexpr std::uint8_t GP0SET_SET2_MSK = 0x04;
inline constexpr unsigned GP0SET_SET2_POS = 2;
inline constexpr std::uint8_t GP0SET_SET2 = 0x04;
inline constexpr std::uint8_t GP0SET_SET2_SET = 0x04;
inline constexpr std::uint8_t GP0SET_SET3_MSK = 0x08;
inline constexpr unsigned GP0SET_SET3_POS = 3;
inline constexpr std::uint8_t GP0SET_SET3 = 0x08;
inline constexpr std::uint8_t GP0SET_SET3_SET = 0x08;
inline constexpr std::uint8_t GP0SET_SET4_MSK = 0x10;
inline constexpr unsigned GP0SET_SET4_POS = 4;
inline constexpr std::uint8_t GP0SET_SET4 = 0x10;
inline constexpr std::uint8_t GP0SET_SET4_SET = 0x10;
inline constexpr std::uint8_t GP0SET_SET5_MSK = 0x20;
inline constexpr unsigned GP0SET_SET5_POS = 5;
inline constexpr std::uint8_t GP0SET_SET5 = 0x20;
inline constexpr std::uint8_t GP0SET_SET5_SET = 0x20;
inline constexpr std::uint8_t GP0SET_SET6_MSK = 0x40;
inline constexpr unsigned GP0SET_SET6_POS = 6;
inline constexpr std::uint8_t GP0SET_SET6 = 0x40;
inline constexpr std::uint8_t GP0SET_SET6_SET = 0x40;
inline constexpr std::uint8_t GP0SET_SET7_MSK = 0x80;
inline constexpr unsigned GP0SET_SET7_POS = 7;
inline constexpr std::uint8_t GP0SET_SET7 = 0x80;
inline constexpr std::uint8_t GP0SET_SET7_SET = 0x80;
// GP1SET, GPSET of GP1 at 0x4000604C
inline constexpr std::uint8_t GP1SET_RVAL = 0x00;
inline constexpr std::uint8_t GP1SET_SET0_MSK = 0x01;
inline constexpr unsigned GP1SET_SET0_POS = 0;
inline constexpr std::uint8_t GP1SET_SET0 = 0x01;
inline constexpr std::uint8_t GP1SET_SET0_SET = 0x01;
inline constexpr std::uint8_t GP1SET_SET1_MSK = 0x02;
inline constexpr unsigned GP1SET_SET1_POS = 1;
inline constexpr std::uint8_t GP1SET_SET1 = 0x02;
inline constexpr std::uint8_t GP1SET_SET1_SET = 0x02;
inline constexpr std::uint8_t GP1SET_SET2_MSK = 0x04;
inline constexpr unsigned GP1SET_SET2_POS = 2;
inline constexpr std::uint8_t GP1SET_SET2 = 0x04;
inline constexpr std::uint8_t GP1SET_SET2_SET = 0x04;
inline constexpr std::uint8_t GP1SET_SET3_MSK = 0x08;
inline constexpr unsigned GP1SET_SET3_POS = 3;
inline constexpr std::uint8_t GP1SET_SET3 = 0x08;
inline constexpr std::uint8_t GP1SET_SET3_SET = 0x08;
inline constexpr std::uint8_t GP1SET_SET4_MSK = 0x10;
inline constexpr unsigned GP1SET_SET4_POS = 4;
inline constexpr std::uint8_t GP1SET_SET4 = 0x10;
inline constexpr std::uint8_t GP1SET_SET4_SET = 0x10;
inline constexpr std::uint8_t GP1SET_SET5_MSK = 0x20;
inline constexpr unsigned GP1SET_SET5_POS = 5;
inline constexpr std::uint8_t GP1SET_SET5 = 0x20;
inline constexpr std::uint8_t GP1SET_SET5_SET = 0x20;
inline constexpr std::uint8_t GP1SET_SET6_MSK = 0x40;
inline constexpr unsigned GP1SET_SET6_POS = 6;
inline constexpr std::uint8_t GP1SET_SET6 = 0x40;
inline constexpr std::uint8_t GP1SET_SET6_SET = 0x40;
inline constexpr std::uint8_t GP1SET_SET7_MSK = 0x80;
inline constexpr unsigned GP1SET_SET7_POS = 7;
inline constexpr std::uint8_t GP1SET_SET7 = 0x80;
inline constexpr std::uint8_t GP1SET_SET7_SET = 0x80;
// GP2SET, GPSET of GP2 at 0x4000607C
inline constexpr std::uint8_t GP2SET_RVAL = 0x00;
inline constexpr std::uint8_t GP2SET_SET0_MSK = 0x01;
inline constexpr unsigned GP2SET_SET0_POS = 0;
inline constexpr std::uint8_t GP2SET_SET0 = 0x01;
inline constexpr std::uint8_t GP2SET_SET0_SET = 0x01;
inline constexpr std::uint8_t GP2SET_SET1_MSK = 0x02;
inline constexpr unsigned GP2SET_SET1_POS = 1;
inline constexpr std::uint8_t GP2SET_SET1 = 0x02;
inline constexpr std::uint8_t GP2SET_SET1_SET = 0x02;
inline constexpr std::uint8_t GP2SET_SET2_MSK = 0x04;
inline constexpr unsigned GP2SET_SET2_POS = 2;
inline constexpr std::uint8_t GP2SET_SET2 = 0x04;
inline constexpr std::uint8_t GP2SET_SET2_SET = 0x04;
inline constexpr std::uint8_t GP2SET_SET3_MSK = 0x08;
inline constexpr unsigned GP2SET_SET3_POS = 3;
inline constexpr std::uint8_t GP2SET_SET3 = 0x08;
inline constexpr std::uint8_t GP2SET_SET3_SET = 0x08;
inline constexpr std::uint8_t GP2SET_SET4_MSK = 0x10;
inline constexpr unsigned GP2SET_SET4_POS = 4;
inline constexpr std::uint8_t GP2SET_SET4 = 0x10;
inline constexpr std::uint8_t GP2SET_SET4_SET = 0x10;
inline constexpr std::uint8_t GP2SET_SET5_MSK = 0x20;
inline constexpr unsigned GP2SET_SET5_POS = 5;
inline constexpr std::uint8_t GP2SET_SET5 = 0x20;
inline constexpr std::uint8_t GP2SET_SET5_SET = 0x20;
inline constexpr std::uint8_t GP2SET_SET6_MSK = 0x40;
inline constexpr unsigned GP2SET_SET6_POS = 6;
inline constexpr std::uint8_t GP2SET_SET6 = 0x40;
inline constexpr std::uint8_t GP2SET_SET6_SET = 0x40;
inline constexpr std::uint8_t GP2SET_SET7_MSK = 0x80;
inline constexpr unsigned GP2SET_SET7_POS = 7;
inline constexpr std::uint8_t GP2SET_SET7 = 0x80;
inline constexpr std::uint8_t GP2SET_SET7_SET = 0x80;

// GPCLR: Write one to clear outputs
// GPCLR fields of every GPIO instance
inline constexpr std::uint8_t GPCLR_CLR0_MSK = 0x01;
inline constexpr unsigned GPCLR_CLR0_POS = 0;
inline constexpr std::uint8_t GPCLR_CLR0 = 0x01;
inline constexpr std::uint8_t GPCLR_CLR0_CLR = 0x01;
inline constexpr std::uint8_t GPCLR_CLR1_MSK = 0x02;
inline constexpr unsigned GPCLR_CLR1_POS = 1;
inline constexpr std::uint8_t GPCLR_CLR1 = 0x02;
inline constexpr std::uint8_t GPCLR_CLR1_CLR = 0x02;
inline constexpr std::uint8_t GPCLR_CLR2_MSK = 0x04;
inline constexpr unsigned GPCLR_CLR2_POS = 2;
inline constexpr std::uint8_t GPCLR_CLR2 = 0x04;
inline constexpr std::uint8_t GPCLR_CLR2_CLR = 0x04;
inline constexpr std::uint8_t GPCLR_CLR3_MSK = 0x08;
inline constexpr unsigned GPCLR_CLR3_POS = 3;
inline constexpr std::uint8_t GPCLR_CLR3 = 0x08;
inline constexpr std::uint8_t GPCLR_CLR3_CLR = 0x08;
inline constexpr std::uint8_t GPCLR_CLR4_MSK = 0x10;
inline constexpr unsigned GPCLR_CLR4_POS = 4;
inline constexpr std::uint8_t GPCLR_CLR4 = 0x10;
inline constexpr std::uint8_t GPCLR_CLR4_CLR = 0x10;
inline constexpr std::uint8_t GPCLR_CLR5_MSK = 0x20;
inline constexpr unsigned GPCLR_CLR5_POS = 5;
inline constexpr std::uint8_t GPCLR_CLR5 = 0x20;
inline constexpr std::uint8_t GPCLR_CLR5_CLR = 0x20;
inline constexpr std::uint8_t GPCLR_CLR6_MSK = 0x40;
inline constexpr unsigned GPCLR_CLR6_POS = 6;
inline constexpr std::uint8_t GPCLR_CLR6 = 0x40;
inline constexpr std::uint8_t GPCLR_CLR6_CLR = 0x40;
inline constexpr std::uint8_t GPCLR_CLR7_MSK = 0x80;
inline constexpr unsigned GPCLR_CLR7_POS = 7;
inline constexpr std::uint8_t GPCLR_CLR7 = 0x80;
inline constexpr std::uint8_t GPCLR_CLR7_CLR = 0x80;
// GP0CLR, GPCLR of GP0 at 0x40006020
inline constexpr std::uint8_t GP0CLR_RVAL = 0x00;
inline constexpr std::uint8_t GP0CLR_CLR0_MSK = 0x01;
inline constexpr unsigned GP0CLR_CLR0_POS = 0;
inline constexpr std::uint8_t GP0CLR_CLR0 = 0x01;
inline constexpr std::uint8_t GP0CLR_CLR0_CLR = 0x01;
inline constexpr std::uint8_t GP0CLR_CLR1_MSK = 0x02;
inline constexpr unsigned GP0CLR_CLR1_POS = 1;
inline constexpr std::uint8_t GP0CLR_CLR1 = 0x02;
inline constexpr std::uint8_t GP0CLR_CLR1_CLR = 0x02;
inline constexpr std::uint8_t GP0CLR_CLR2_MSK = 0x04;
inline constexpr unsigned GP0CLR_CLR2_POS = 2;
inline constexpr std::uint8_t GP0CLR_CLR2 = 0x04;
inline constexpr std::uint8_t GP0CLR_CLR2_CLR = 0x04;
inline constexpr std::uint8_t GP0CLR_CLR3_MSK = 0x08;
inline constexpr unsigned GP0CLR_CLR3_POS = 3;
inline constexpr std::uint8_t GP0CLR_CLR3 = 0x08;
inline constexpr std::uint8_t GP0CLR_CLR3_CLR = 0x08;
inline constexpr std::uint8_t GP0CLR_CLR4_MSK = 0x10;
inline constexpr unsigned GP0CLR_CLR4_POS = 4;
inline constexpr std::uint8_t GP0CLR_CLR4 = 0x10;
inline constexpr std::uint8_t GP0CLR_CLR4_CLR = 0x10;
inline constexpr std::uint8_t GP0CLR_CLR5_MSK = 0x20;
inline constexpr unsigned GP0CLR_CLR5_POS = 5;
inline constexpr std::uint8_t GP0CLR_CLR5 = 0x20;
inline constexpr std::uint8_t GP0CLR_CLR5_CLR = 0x20;
inline constexpr std::uint8_t GP0CLR_CLR6_MSK = 0x40;
inline constexpr unsigned GP0CLR_CLR6_POS = 6;
inline constexpr std::uint8_t GP0CLR_CLR6 = 0x40;
inline constexpr std::uint8_t GP0CLR_CLR6_CLR = 0x40;
inline constexpr std::uint8_t GP0CLR_CLR7_MSK = 0x80;
inline constexpr unsigned GP0CLR_CLR7_POS = 7;
inline constexpr std::uint8_t GP0CLR_CLR7 = 0x80;
inline constexpr std::uint8_t GP0CLR_CLR7_CLR = 0x80;
// GP1CLR, GPCLR of GP1 at 0x40006050
inline constexpr std::uint8_t GP1CLR_RVAL = 0x00;
inline constexpr std::uint8_t GP1CLR_CLR0_MSK = 0x01;
inline constexpr unsigned GP1CLR_CLR0_POS = 0;
inline constexpr std::uint8_t GP1CLR_CLR0 = 0x01;
inline constexpr std::uint8_t GP1CLR_CLR0_CLR = 0x01;
inline constexpr std::uint8_t GP1CLR_CLR1_MSK = 0x02;
inline constexpr unsigned GP1CLR_CLR1_POS = 1;
inline constexpr std::uint8_t GP1CLR_CLR1 = 0x02;
inline constexpr std::uint8_t GP1CLR_CLR1_CLR = 0x02;
inline constexpr std::uint8_t GP1CLR_CLR2_MSK = 0x04;
inline constexpr unsigned GP1CLR_CLR2_POS = 2;
inline constexpr std::uint8_t GP1CLR_CLR2 = 0x04;
inline constexpr std::uint8_t GP1CLR_CLR2_CLR = 0x04;
inline constexpr std::uint8_t GP1CLR_CLR3_MSK = 0x08;
inline constexpr unsigned GP1CLR_CLR3_POS = 3;
inline constexpr std::uint8_t GP1CLR_CLR3 = 0x08;
inline constexpr std::uint8_t GP1CLR_CLR3_CLR = 0x08;
inline constexpr std::uint8_t GP1CLR_CLR4_MSK = 0x10;
inline constexpr unsigned GP1CLR_CLR4_POS = 4;
inline constexpr std::uint8_t GP1CLR_CLR4 = 0x10;
inline constexpr std::uint8_t GP1CLR_CLR4_CLR = 0x10;
inline constexpr std::uint8_t GP1CLR_CLR5_MSK = 0x20;
inline constexpr unsigned GP1CLR_CLR5_POS = 5;
inline constexpr std::uint8_t GP1CLR_CLR5 = 0x20;
inline constexpr std::uint8_t GP1CLR_CLR5_CLR = 0x20;
inline constexpr std::uint8_t GP1CLR_CLR6_MSK = 0x40;
inline constexpr unsigned GP1CLR_CLR6_POS = 6;
inline constexpr std::uint8_t GP1CLR_CLR6 = 0x40;
inline constexpr std::uint8_t GP1CLR_CLR6_CLR = 0x40;
inline constexpr std::uint8_t GP1CLR_CLR7_MSK = 0x80;
inline constexpr unsigned GP1CLR_CLR7_POS = 7;
inline constexpr std::uint8_t GP1CLR_CLR7 = 0x80;
inline constexpr std::uint8_t GP1CLR_CLR7_CLR = 0x80;
// GP2CLR, GPCLR of GP2 at 0x40006080
inline constexpr std::uint8_t GP2CLR_RVAL = 0x00;
inline constexpr std::uint8_t GP2CLR_CLR0_MSK = 0x01;
inline constexpr unsigned GP2CLR_CLR0_POS = 0;
inline constexpr std::uint8_t GP2CLR_CLR0 = 0x01;
inline constexpr std::uint8_t GP2CLR_CLR0_CLR = 0x01;
inline constexpr std::uint8_t GP2CLR_CLR1_MSK = 0x02;
inline constexpr unsigned GP2CLR_CLR1_POS = 1;
inline constexpr std::uint8_t GP2CLR_CLR1 = 0x02;
inline constexpr std::uint8_t GP2CLR_CLR1_CLR = 0x02;
inline constexpr std::uint8_t GP2CLR_CLR2_MSK = 0x04;
inline constexpr unsigned GP2CLR_CLR2_POS = 2;
inline constexpr std::uint8_t GP2CLR_CLR2 = 0x04;
inline constexpr std::uint8_t GP2CLR_CLR2_CLR = 0x04;
inline constexpr std::uint8_t GP2CLR_CLR3_MSK = 0x08;
inline constexpr unsigned GP2CLR_CLR3_POS = 3;
inline constexpr std::uint8_t GP2CLR_CLR3 = 0x08;
inline constexpr std::uint8_t GP2CLR_CLR3_CLR = 0x08;
inline constexpr std::uint8_t GP2CLR_CLR4_MSK = 0x10;
inline constexpr unsigned GP2CLR_CLR4_POS = 4;
inline constexpr std::uint8_t GP2CLR_CLR4 = 0x10;
inline constexpr std::uint8_t GP2CLR_CLR4_CLR = 0x10;
inline constexpr std::uint8_t GP2CLR_CLR5_MSK = 0x20;
inline constexpr unsigned GP2CLR_CLR5_POS = 5;
inline constexpr std::uint8_t GP2CLR_CLR5 = 0x20;
inline constexpr std::uint8_t GP2CLR_CLR5_CLR = 0x20;
inline constexpr std::uint8_t GP2CLR_CLR6_MSK = 0x40;
inline constexpr unsigned GP2CLR_CLR6_POS = 6;
inline constexpr std::uint8_t GP2CLR_CLR6 = 0x40;
inline constexpr std::uint8_t GP2CLR_CLR6_CLR = 0x40;
inline constexpr std::uint8_t GP2CLR_CLR7_MSK = 0x80;
inline constexpr unsigned GP2CLR_CLR7_POS = 7;
inline constexpr std::uint8_t GP2CLR_CLR7 = 0x80;
inline constexpr std::uint8_t GP2CLR_CLR7_CLR = 0x80;

// GPTGL: Write one to toggle outputs
// GPTGL fields of every GPIO instance
inline constexpr std::uint8_t GPTGL_TGL0_MSK = 0x01;
inline constexpr unsigned GPTGL_TGL0_POS = 0;
inline constexpr std::uint8_t GPTGL_TGL0 = 0x01;
inline constexpr std::uint8_t GPTGL_TGL0_TGL = 0x01;
inline constexpr std::uint8_t GPTGL_TGL1_MSK = 0x02;
inline constexpr unsigned GPTGL_TGL1_POS = 1;
inline constexpr std::uint8_t GPTGL_TGL1 = 0x02;
inline constexpr std::uint8_t GPTGL_TGL1_TGL = 0x02;
inline constexpr std::uint8_t GPTGL_TGL2_MSK = 0x04;
inline constexpr unsigned GPTGL_TGL2_POS = 2;
inline constexpr std::uint8_t GPTGL_TGL2 = 0x04;
inline constexpr std::uint8_t GPTGL_TGL2_TGL = 0x04;
inline constexpr std::uint8_t GPTGL_TGL3_MSK = 0x08;
inline constexpr unsigned GPTGL_TGL3_POS = 3;
inline constexpr std::uint8_t GPTGL_TGL3 = 0x08;
inline constexpr std::uint8_t GPTGL_TGL3_TGL = 0x08;
inline constexpr std::uint8_t GPTGL_TGL4_MSK = 0x10;
inline constexpr unsigned GPTGL_TGL4_POS = 4;
inline constexpr std::uint8_t GPTGL_TGL4 = 0x10;
inline constexpr std::uint8_t GPTGL_TGL4_TGL = 0x10;
inline constexpr std::uint8_t GPTGL_TGL5_MSK = 0x20;
inline constexpr unsigned GPTGL_TGL5_POS = 5;
inline constexpr std::uint8_t GPTGL_TGL5 = 0x20;
inline constexpr std::uint8_t GPTGL_TGL5_TGL = 0x20;
inline constexpr std::uint8_t GPTGL_TGL6_MSK = 0x40;
inline constexpr unsigned GPTGL_TGL6_POS = 6;
inline constexpr std::uint8_t GPTGL_TGL6 = 0x40;
inline constexpr std::uint8_t GPTGL_TGL6_TGL = 0x40;
inline constexpr std::uint8_t GPTGL_TGL7_MSK = 0x80;
inline constexpr unsigned GPTGL_TGL7_POS = 7;
inline constexpr std::uint8_t GPTGL_TGL7 = 0x80;
inline constexpr std::uint8_t GPTGL_TGL7_TGL = 0x80;
// GP0TGL, GPTGL of GP0 at 0x40006024
inline constexpr std::uint8_t GP0TGL_RVAL = 0x00;
inline constexpr std::uint8_t GP0TGL_TGL0_MSK = 0x01;
inline constexpr unsigned GP0TGL_TGL0_POS = 0;
inline constexpr std::uint8_t GP0TGL_TGL0 = 0x01;
inline constexpr std::uint8_t GP0TGL_TGL0_TGL = 0x01;
inline constexpr std::uint8_t GP0TGL_TGL1_MSK = 0x02;
inline constexpr unsigned GP0TGL_TGL1_POS = 1;
inline constexpr std::uint8_t GP0TGL_TGL1 = 0x02;
inline constexpr std::uint8_t GP0TGL_TGL1_TGL = 0x02;
inline constexpr std::uint8_t GP0TGL_TGL2_MSK = 0x04;
inline constexpr unsigned GP0TGL_TGL2_POS = 2;
inline constexpr std::uint8_t GP0TGL_TGL2 = 0x04;
inline constexpr std::uint8_t GP0TGL_TGL2_TGL = 0x04;
inline constexpr std::uint8_t GP0TGL_TGL3_MSK = 0x08;
inline constexpr unsigned GP0TGL_TGL3_POS = 3;
inline constexpr std::uint8_t GP0TGL_TGL3 = 0x08;
inline constexpr std::uint8_t GP0TGL_TGL3_TGL = 0x08;
inline constexpr std::uint8_t GP0TGL_TGL4_MSK = 0x10;
inline constexpr unsigned GP0TGL_TGL4_POS = 4;
inline constexpr std::uint8_t GP0TGL_TGL4 = 0x10;
inline constexpr std::uint8_t GP0TGL_TGL4_TGL = 0x10;
inline constexpr std::uint8_t GP0TGL_TGL5_MSK = 0x20;
inline constexpr unsigned GP0TGL_TGL5_POS = 5;
inline constexpr std::uint8_t GP0TGL_TGL5 = 0x20;
inline constexpr std::uint8_t GP0TGL_TGL5_TGL = 0x20;
inline constexpr std::uint8_t GP0TGL_TGL6_MSK = 0x40;
inline constexpr unsigned GP0TGL_TGL6_POS = 6;
inline constexpr std::uint8_t GP0TGL_TGL6 = 0x40;
inline constexpr std::uint8_t GP0TGL_TGL6_TGL = 0x40;
inline constexpr std::uint8_t GP0TGL_TGL7_MSK = 0x80;
inline constexpr unsigned GP0TGL_TGL7_POS = 7;
inline constexpr std::uint8_t GP0TGL_TGL7 = 0x80;
inline constexpr std::uint8_t GP0TGL_TGL7_TGL = 0x80;
// GP1TGL, GPTGL of GP1 at 0x40006054
inline constexpr std::uint8_t GP1TGL_RVAL = 0x00;
inline constexpr std::uint8_t GP1TGL_TGL0_MSK = 0x01;
inline constexpr unsigned GP1TGL_TGL0_POS = 0;
inline constexpr std::uint8_t GP1TGL_TGL0 = 0x01;
inline constexpr std::uint8_t GP1TGL_TGL0_TGL = 0x01;
inline constexpr std::uint8_t GP1TGL_TGL1_MSK = 0x02;
inline constexpr unsigned GP1TGL_TGL1_POS = 1;
inline constexpr std::uint8_t GP1TGL_TGL1 = 0x02;
inline constexpr std::uint8_t GP1TGL_TGL1_TGL = 0x02;
inline constexpr std::uint8_t GP1TGL_TGL2_MSK = 0x04;
inline constexpr unsigned GP1TGL_TGL2_POS = 2;
inline constexpr std::uint8_t GP1TGL_TGL2 = 0x04;
inline constexpr std::uint8_t GP1TGL_TGL2_TGL = 0x04;
inline constexpr std::uint8_t GP1TGL_TGL3_MSK = 0x08;
inline constexpr unsigned GP1TGL_TGL3_POS = 3;
inline constexpr std::uint8_t GP1TGL_TGL3 = 0x08;
inline constexpr std::uint8_t GP1TGL_TGL3_TGL = 0x08;
inline constexpr std::uint8_t GP1TGL_TGL4_MSK = 0x10;
inline constexpr unsigned GP1TGL_TGL4_POS = 4;
inline constexpr std::uint8_t GP1TGL_TGL4 = 0x10;
inline constexpr std::uint8_t GP1TGL_TGL4_TGL = 0x10;
inline constexpr std::uint8_t GP1TGL_TGL5_MSK = 0x20;
inline constexpr unsigned GP1TGL_TGL5_POS = 5;
inline constexpr std::uint8_t GP1TGL_TGL5 = 0x20;
inline constexpr std::uint8_t GP1TGL_TGL5_TGL = 0x20;
inline constexpr std::uint8_t GP1TGL_TGL6_MSK = 0x40;
inline constexpr unsigned GP1TGL_TGL6_POS = 6;
inline constexpr std::uint8_t GP1TGL_TGL6 = 0x40;
inline constexpr std::uint8_t GP1TGL_TGL6_TGL = 0x40;
inline constexpr std::uint8_t GP1TGL_TGL7_MSK = 0x80;
inline constexpr unsigned GP1TGL_TGL7_POS = 7;
inline constexpr std::uint8_t GP1TGL_TGL7 = 0x80;
inline constexpr std::uint8_t GP1TGL_TGL7_TGL = 0x80;
// GP2TGL, GPTGL of GP2 at 0x40006084
inline constexpr std::uint8_t GP2TGL_RVAL = 0x00;
inline constexpr std::uint8_t GP2TGL_TGL0_MSK = 0x01;
inline constexpr unsigned GP2TGL_TGL0_POS = 0;
inline constexpr std::uint8_t GP2TGL_TGL0 = 0x01;
inline constexpr std::uint8_t GP2TGL_TGL0_TGL = 0x01;
inline constexpr std::uint8_t GP2TGL_TGL1_MSK = 0x02;
inline constexpr unsigned GP2TGL_TGL1_POS = 1;
inline constexpr std::uint8_t GP2TGL_TGL1 = 0x02;
inline constexpr std::uint8_t GP2TGL_TGL1_TGL = 0x02;
inline constexpr std::uint8_t GP2TGL_TGL2_MSK = 0x04;
inline constexpr unsigned GP2TGL_TGL2_POS = 2;
inline constexpr std::uint8_t GP2TGL_TGL2 = 0x04;
inline constexpr std::uint8_t GP2TGL_TGL2_TGL = 0x04;
inline constexpr std::uint8_t GP2TGL_TGL3_MSK = 0x08;
inline constexpr unsigned GP2TGL_TGL3_POS = 3;
inline constexpr std::uint8_t GP2TGL_TGL3 = 0x08;
inline constexpr std::uint8_t GP2TGL_TGL3_TGL = 0x08;
inline constexpr std::uint8_t GP2TGL_TGL4_MSK = 0x10;
inline constexpr unsigned GP2TGL_TGL4_POS = 4;
inline constexpr std::uint8_t GP2TGL_TGL4 = 0x10;
inline constexpr std::uint8_t GP2TGL_TGL4_TGL = 0x10;
inline constexpr std::uint8_t GP2TGL_TGL5_MSK = 0x20;
inline constexpr unsigned GP2TGL_TGL5_POS = 5;
inline constexpr std::uint8_t GP2TGL_TGL5 = 0x20;
inline constexpr std::uint8_t GP2TGL_TGL5_TGL = 0x20;
inline constexpr std::uint8_t GP2TGL_TGL6_MSK = 0x40;
inline constexpr unsigned GP2TGL_TGL6_POS = 6;
inline constexpr std::uint8_t GP2TGL_TGL6 = 0x40;
inline constexpr std::uint8_t GP2TGL_TGL6_TGL = 0x40;
inline constexpr std::uint8_t GP2TGL_TGL7_MSK = 0x80;
inline constexpr unsigned GP2TGL_TGL7_POS = 7;
inline constexpr std::uint8_t GP2TGL_TGL7 = 0x80;
inline constexpr std::uint8_t GP2TGL_TGL7_TGL = 0x80;

// Bit-band alias words: one word access reads or writes one bit.
#define GP0OEN_OEN0_BBA (*(volatile unsigned int *) 0x420C0080u)
#define GP0OEN_OEN1_BBA (*(volatile unsigned int *) 0x420C0084u)
#define GP0OEN_OEN2_BBA (*(volatile unsigned int *) 0x420C0088u)
#define GP0OEN_OEN3_BBA (*(volatile unsigned int *) 0x420C008Cu)
#define GP0OEN_OEN4_BBA (*(volatile unsigned int *) 0x420C0090u)
#define GP0OEN_OEN5_BBA (*(volatile unsigned int *) 0x420C0094u)
#define GP0OEN_OEN6_BBA (*(volatile unsigned int *) 0x420C0098u)
#define GP0OEN_OEN7_BBA (*(volatile unsigned int *) 0x420C009Cu)
#define GP1OEN_OEN0_BBA (*(volatile unsigned int *) 0x420C0680u)
#define GP1OEN_OEN1_BBA (*(volatile unsigned int *) 0x420C0684u)
#define GP1OEN_OEN2_BBA (*(volatile unsigned int *) 0x420C0688u)
#define GP1OEN_OEN3_BBA (*(volatile unsigned int *) 0x420C068Cu)
#define GP1OEN_OEN4_BBA (*(volatile unsigned int *) 0x420C0690u)
#define GP1OEN_OEN5_BBA (*(volatile unsigned int *) 0x420C0694u)
#define GP1OEN_OEN6_BBA (*(volatile unsigned int *) 0x420C0698u)
#define GP1OEN_OEN7_BBA (*(volatile unsigned int *) 0x420C069Cu)
#define GP2OEN_OEN0_BBA (*(volatile unsigned int *) 0x420C0C80u)
#define GP2OEN_OEN1_BBA (*(volatile unsigned int *) 0x420C0C84u)
#define GP2OEN_OEN2_BBA (*(volatile unsigned int *) 0x420C0C88u)
#define GP2OEN_OEN3_BBA (*(volatile unsigned int *) 0x420C0C8Cu)
#define GP2OEN_OEN4_BBA (*(volatile unsigned int *) 0x420C0C90u)
#define GP2OEN_OEN5_BBA (*(volatile unsigned int *) 0x420C0C94u)
#define GP2OEN_OEN6_BBA (*(volatile unsigned int *) 0x420C0C98u)
#define GP2OEN_OEN7_BBA (*(volatile unsigned int *) 0x420C0C9Cu)
#define GP0PUL_PUL0_BBA (*(volatile unsigned int *) 0x420C0100u)
#define GP0PUL_PUL1_BBA (*(volatile unsigned int *) 0x420C0104u)
#define GP0PUL_PUL2_BBA (*(volatile unsigned int *) 0x420C0108u)
#define GP0PUL_PUL3_BBA (*(volatile unsigned int *) 0x420C010Cu)
#define GP0PUL_PUL4_BBA (*(volatile unsigned int *) 0x420C0110u)
#define GP0PUL_PUL5_BBA (*(volatile unsigned int *) 0x420C0114u)
#define GP0PUL_PUL6_BBA (*(volatile unsigned int *) 0x420C0118u)
#define GP0PUL_PUL7_BBA (*(volatile unsigned int *) 0x420C011Cu)
#define GP1PUL_PUL0_BBA (*(volatile unsigned int *) 0x420C0700u)
#define GP1PUL_PUL1_BBA (*(volatile unsigned int *) 0x420C0704u)
#define GP1PUL_PUL2_BBA (*(volatile unsigned int *) 0x420C0708u)
#define GP1PUL_PUL3_BBA (*(volatile unsigned int *) 0x420C070Cu)
#define GP1PUL_PUL4_BBA (*(volatile unsigned int *) 0x420C0710u)
#define GP1PUL_PUL5_BBA (*(volatile unsigned int *) 0x420C0714u)
#define GP1PUL_PUL6_BBA (*(volatile unsigned int *) 0x420C0718u)
#define GP1PUL_PUL7_BBA (*(volatile unsigned int *) 0x420C071Cu)
#define GP2PUL_PUL0_BBA (*(volatile unsigned int *) 0x420C0D00u)
#define GP2PUL_PUL1_BBA (*(volatile unsigned int *) 0x420C0D04u)
#define GP2PUL_PUL2_BBA (*(volatile unsigned int *) 0x420C0D08u)
#define GP2PUL_PUL3_BBA (*(volatile unsigned int *) 0x420C0D0Cu)
#define GP2PUL_PUL4_BBA (*(volatile unsigned int *) 0x420C0D10u)
#define GP2PUL_PUL5_BBA (*(volatile unsigned int *) 0x420C0D14u)
#define GP2PUL_PUL6_BBA (*(volatile unsigned int *) 0x420C0D18u)
#define GP2PUL_PUL7_BBA (*(volatile unsigned int *) 0x420C0D1Cu)
#define GP0OCE_OCE0_BBA (*(volatile unsigned int *) 0x420C0180u)
#define GP0OCE_OCE1_BBA (*(volatile unsigned int *) 0x420C0184u)
#define GP0OCE_OCE2_BBA (*(volatile unsigned int *) 0x420C0188u)
#define GP0OCE_OCE3_BBA (*(volatile unsigned int *) 0x420C018Cu)
#define GP0OCE_OCE4_BBA (*(volatile unsigned int *) 0x420C0190u)
#define GP0OCE_OCE5_BBA (*(volatile unsigned int *) 0x420C0194u)
#define GP0OCE_OCE6_BBA (*(volatile unsigned int *) 0x420C0198u)
#define GP0OCE_OCE7_BBA (*(volatile unsigned int *) 0x420C019Cu)
#define GP1OCE_OCE0_BBA (*(volatile unsigned int *) 0x420C0780u)
#define GP1OCE_OCE1_BBA (*(volatile unsigned int *) 0x420C0784u)
#define GP1OCE_OCE2_BBA (*(volatile unsigned int *) 0x420C0788u)
#define GP1OCE_OCE3_BBA (*(volatile unsigned int *) 0x420C078Cu)
#define GP1OCE_OCE4_BBA (*(volatile unsigned int *) 0x420C0790u)
#define GP1OCE_OCE5_BBA (*(volatile unsigned int *) 0x420C0794u)
#define GP1OCE_OCE6_BBA (*(volatile unsigned int *) 0x420C0798u)
#define GP1OCE_OCE7_BBA (*(volatile unsigned int *) 0x420C079Cu)
#define GP2OCE_OCE0_BBA (*(volatile unsigned int *) 0x420C0D80u)
#define GP2OCE_OCE1_BBA (*(volatile unsigned int *) 0x420C0D84u)
#define GP2OCE_OCE2_BBA (*(volatile unsigned int *) 0x420C0D88u)
#define GP2OCE_OCE3_BBA (*(volatile unsigned int *) 0x420C0D8Cu)
#define GP2OCE_OCE4_BBA (*(volatile unsigned int *) 0x420C0D90u)
#define GP2OCE_OCE5_BBA (*(volatile unsigned int *) 0x420C0D94u)
#define GP2OCE_OCE6_BBA (*(volatile unsigned int *) 0x420C0D98u)
#define GP2OCE_OCE7_BBA (*(volatile unsigned int *) 0x420C0D9Cu)
#define GP0IN_IN0_BBA (*(volatile unsigned int *) 0x420C0280u)
#define GP0IN_IN1_BBA (*(volatile unsigned int *) 0x420C0284u)
#define GP0IN_IN2_BBA (*(volatile unsigned int *) 0x420C0288u)
#define GP0IN_IN3_BBA (*(volatile unsigned int *) 0x420C028Cu)
#define GP0IN_IN4_BBA (*(volatile unsigned int *) 0x420C0290u)
#define GP0IN_IN5_BBA (*(volatile unsigned int *) 0x420C0294u)
#define GP0IN_IN6_BBA (*(volatile unsigned int *) 0x420C0298u)
#define GP0IN_IN7_BBA (*(volatile unsigned int *) 0x420C029Cu)
#define GP1IN_IN0_BBA (*(volatile unsigned int *) 0x420C0880u)
#define GP1IN_IN1_BBA (*(volatile unsigned int *) 0x420C0884u)
#define GP1IN_IN2_BBA (*(volatile unsigned int *) 0x420C0888u)
#define GP1IN_IN3_BBA (*(volatile unsigned int *) 0x420C088Cu)
#define GP1IN_IN4_BBA (*(volatile unsigned int *) 0x420C0890u)
#define GP1IN_IN5_BBA (*(volatile unsigned int *) 0x420C0894u)
#define GP1IN_IN6_BBA (*(volatile unsigned int *) 0x420C0898u)
#define GP1IN_IN7_BBA (*(volatile unsigned int *) 0x420C089Cu)
#define GP2IN_IN0_BBA (*(volatile unsigned int *) 0x420C0E80u)
#define GP2IN_IN1_BBA (*(volatile unsigned int *) 0x420C0E84u)
#define GP2IN_IN2_BBA (*(volatile unsigned int *) 0x420C0E88u)
#define GP2IN_IN3_BBA (*(volatile unsigned int *) 0x420C0E8Cu)
#define GP2IN_IN4_BBA (*(volatile unsigned int *) 0x420C0E90u)
#define GP2IN_IN5_BBA (*(volatile unsigned int *) 0x420C0E94u)
#define GP2IN_IN6_BBA (*(volatile unsigned int *) 0x420C0E98u)
#define GP2IN_IN7_BBA (*(volatile unsigned int *) 0x420C0E9Cu)
#define GP0OUT_OUT0_BBA (*(volatile unsigned int *) 0x420C0300u)
#define GP0OUT_OUT1_BBA (*(volatile unsigned int *) 0x420C0304u)
#define GP0OUT_OUT2_BBA (*(volatile unsigned int *) 0x420C0308u)
#define GP0OUT_OUT3_BBA (*(volatile unsigned int *) 0x420C030Cu)
#define GP0OUT_OUT4_BBA (*(volatile unsigned int *) 0x420C0310u)
#define GP0OUT_OUT5_BBA (*(volatile unsigned int *) 0x420C0314u)
#define GP0OUT_OUT6_BBA (*(volatile unsigned int *) 0x420C0318u)
#define GP0OUT_OUT7_BBA (*(volatile unsigned int *) 0x420C031Cu)
#define GP1OUT_OUT0_BBA (*(volatile unsigned int *) 0x420C0900u)
#define GP1OUT_OUT1_BBA (*(volatile unsigned int *) 0x420C0904u)
#define GP1OUT_OUT2_BBA (*(volatile unsigned int *) 0x420C0908u)
#define GP1OUT_OUT3_BBA (*(volatile unsigned int *) 0x420C090Cu)
#define GP1OUT_OUT4_BBA (*(volatile unsigned int *) 0x420C0910u)
#define GP1OUT_OUT5_BBA (*(volatile unsigned int *) 0x420C0914u)
#define GP1OUT_OUT6_BBA (*(volatile unsigned int *) 0x420C0918u)
#define GP1OUT_OUT7_BBA (*(volatile unsigned int *) 0x420C091Cu)
#define GP2OUT_OUT0_BBA (*(volatile unsigned int *) 0x420C0F00u)
#define GP2OUT_OUT1_BBA (*(volatile unsigned int *) 0x420C0F04u)
#define GP2OUT_OUT2_BBA (*(volatile unsigned int *) 0x420C0F08u)
#define GP2OUT_OUT3_BBA (*(volatile unsigned int *) 0x420C0F0Cu)
#define GP2OUT_OUT4_BBA (*(volatile unsigned int *) 0x420C0F10u)
#define GP2OUT_OUT5_BBA (*(volatile unsigned int *) 0x420C0F14u)
#define GP2OUT_OUT6_BBA (*(volatile unsigned int *) 0x420C0F18u)
#define GP2OUT_OUT7_BBA (*(volatile unsigned int *) 0x420C0F1Cu)
#define GP0SET_SET0_BBA (*(volatile unsigned int *) 0x420C0380u)
#define GP0SET_SET1_BBA (*(volatile unsigned int *) 0x420C0384u)
#define GP0SET_SET2_BBA (*(volatile unsigned int *) 0x420C0388u)
#define GP0SET_SET3_BBA (*(volatile unsigned int *) 0x420C038Cu)
#define GP0SET_SET4_BBA (*(volatile unsigned int *) 0x420C0390u)
#define GP0SET_SET5_BBA (*(volatile unsigned int *) 0x420C0394u)
#define GP0SET_SET6_BBA (*(volatile unsigned int *) 0x420C0398u)
#define GP0SET_SET7_BBA (*(volatile unsigned int *) 0x420C039Cu)
#define GP1SET_SET0_BBA (*(volatile unsigned int *) 0x420C0980u)
#define GP1SET_SET1_BBA (*(volatile unsigned int *) 0x420C0984u)
#define GP1SET_SET2_BBA (*(volatile unsigned int *) 0x420C0988u)
#define GP1SET_SET3_BBA (*(volatile unsigned int *) 0x420C098Cu)
#define GP1SET_SET4_BBA (*(volatile unsigned int *) 0x420C0990u)
#define GP1SET_SET5_BBA (*(volatile unsigned int *) 0x420C0994u)
#define GP1SET_SET6_BBA (*(volatile unsigned int *) 0x420C0998u)
#define GP1SET_SET7_BBA (*(volatile unsigned int *) 0x420C099Cu)
#define GP2SET_SET0_BBA (*(volatile unsigned int *) 0x420C0F80u)
#define GP2SET_SET1_BBA (*(volatile unsigned int *) 0x420C0F84u)
#define GP2SET_SET2_BBA (*(volatile unsigned int *) 0x420C0F88u)
#define GP2SET_SET3_BBA (*(volatile unsigned int *) 0x420C0F8Cu)
#define GP2SET_SET4_BBA (*(volatile unsigned int *) 0x420C0F90u)
#define GP2SET_SET5_BBA (*(volatile unsigned int *) 0x420C0F94u)
#define GP2SET_SET6_BBA (*(volatile unsigned int *) 0x420C0F98u)
#define GP2SET_SET7_BBA (*(volatile unsigned int *) 0x420C0F9Cu)
#define GP0CLR_CLR0_BBA (*(volatile unsigned int *) 0x420C0400u)
#define GP0CLR_CLR1_BBA (*(volatile unsigned int *) 0x420C0404u)
#define GP0CLR_CLR2_BBA (*(volatile unsigned int *) 0x420C0408u)
#define GP0CLR_CLR3_BBA (*(volatile unsigned int *) 0x420C040Cu)
#define GP0CLR_CLR4_BBA (*(volatile unsigned int *) 0x420C0410u)
#define GP0CLR_CLR5_BBA (*(volatile unsigned int *) 0x420C0414u)
#define GP0CLR_CLR6_BBA (*(volatile unsigned int *) 0x420C0418u)
#define GP0CLR_CLR7_BBA (*(volatile unsigned int *) 0x420C041Cu)
#define GP1CLR_CLR0_BBA (*(volatile unsigned int *) 0x420C0A00u)
#define GP1CLR_CLR1_BBA (*(volatile unsigned int *) 0x420C0A04u)
#define GP1CLR_CLR2_BBA (*(volatile unsigned int *) 0x420C0A08u)
#define GP1CLR_CLR3_BBA (*(volatile unsigned int *) 0x420C0A0Cu)
#define GP1CLR_CLR4_BBA (*(volatile unsigned int *) 0x420C0A10u)
#define GP1CLR_CLR5_BBA (*(volatile unsigned int *) 0x420C0A14u)
#define GP1CLR_CLR6_BBA (*(volatile unsigned int *) 0x420C0A18u)
#define GP1CLR_CLR7_BBA (*(volatile unsigned int *) 0x420C0A1Cu)
#define GP2CLR_CLR0_BBA (*(volatile unsigned int *) 0x420C1000u)
#define GP2CLR_CLR1_BBA (*(volatile unsigned int *) 0x420C1004u)
#define GP2CLR_CLR2_BBA (*(volatile unsigned int *) 0x420C1008u)
#define GP2CLR_CLR3_BBA (*(volatile unsigned int *) 0x420C100Cu)
#define GP2CLR_CLR4_BBA (*(volatile unsigned int *) 0x420C1010u)
#define GP2CLR_CLR5_BBA (*(volatile unsigned int *) 0x420C1014u)
#define GP2CLR_CLR6_BBA (*(volatile unsigned int *) 0x420C1018u)
#define GP2CLR_CLR7_BBA (*(volatile unsigned int *) 0x420C101Cu)
#define GP0TGL_TGL0_BBA (*(volatile unsigned int *) 0x420C0480u)
#define GP0TGL_TGL1_BBA (*(volatile unsigned int *) 0x420C0484u)
#define GP0TGL_TGL2_BBA (*(volatile unsigned int *) 0x420C0488u)
#define GP0TGL_TGL3_BBA (*(volatile unsigned int *) 0x420C048Cu)
#define GP0TGL_TGL4_BBA (*(volatile unsigned int *) 0x420C0490u)
#define GP0TGL_TGL5_BBA (*(volatile unsigned int *) 0x420C0494u)
#define GP0TGL_TGL6_BBA (*(volatile unsigned int *) 0x420C0498u)
#define GP0TGL_TGL7_BBA (*(volatile unsigned int *) 0x420C049Cu)
#define GP1TGL_TGL0_BBA (*(volatile unsigned int *) 0x420C0A80u)
#define GP1TGL_TGL1_BBA (*(volatile unsigned int *) 0x420C0A84u)
#define GP1TGL_TGL2_BBA (*(volatile unsigned int *) 0x420C0A88u)
#define GP1TGL_TGL3_BBA (*(volatile unsigned int *) 0x420C0A8Cu)
#define GP1TGL_TGL4_BBA (*(volatile unsigned int *) 0x420C0A90u)
#define GP1TGL_TGL5_BBA (*(volatile unsigned int *) 0x420C0A94u)
#define GP1TGL_TGL6_BBA (*(volatile unsigned int *) 0x420C0A98u)
#define GP1TGL_TGL7_BBA (*(volatile unsigned int *) 0x420C0A9Cu)
#define GP2TGL_TGL0_BBA (*(volatile unsigned int *) 0x420C1080u)
#define GP2TGL_TGL1_BBA (*(volatile unsigned int *) 0x420C1084u)
#define GP2TGL_TGL2_BBA (*(volatile unsigned int *) 0x420C1088u)
#define GP2TGL_TGL3_BBA (*(volatile unsigned int *) 0x420C108Cu)
#define GP2TGL_TGL4_BBA (*(volatile unsigned int *) 0x420C1090u)
#define GP2TGL_TGL5_BBA (*(volatile unsigned int *) 0x420C1094u)
#define GP2TGL_TGL6_BBA (*(volatile unsigned int *) 0x420C1098u)
#define GP2TGL_TGL7_BBA (*(volatile unsigned int *) 0x420C109Cu)

// ------------------------------------------------------------------------------------------------
// SPI: SPI0, SPI1

struct QEL_SPI_TypeDef {
  volatile std::uint16_t SPISTA;  // Status
  const volatile std::uint16_t RESERVED0;
  volatile std::uint8_t SPIRX;  // Received byte
  const volatile std::uint8_t RESERVED1[3];
  volatile std::uint8_t SPITX;  // Byte to transmit
  const volatile std::uint8_t RESERVED2[3];
  volatile std::uint16_t SPIDIV;  // Clock divider
  const volatile std::uint16_t RESERVED3;
  volatile std::uint16_t SPICON;  // Configuration
  const volatile std::uint16_t RESERVED4;
  volatile std::uint16_t SPIDMA;  // DMA request enables
  const volatile std::uint16_t RESERVED5;
  volatile std::uint16_t SPICNT;  // Transfer count
};
static_assert(offsetof(QEL_SPI_TypeDef, SPISTA) == 0x00);
static_assert(offsetof(QEL_SPI_TypeDef, RESERVED0) == 0x02);
static_assert(offsetof(QEL_SPI_TypeDef, SPIRX) == 0x04);
static_assert(offsetof(QEL_SPI_TypeDef, RESERVED1) == 0x05);
static_assert(offsetof(QEL_SPI_TypeDef, SPITX) == 0x08);
static_assert(offsetof(QEL_SPI_TypeDef, RESERVED2) == 0x09);
static_assert(offsetof(QEL_SPI_TypeDef, SPIDIV) == 0x0C);
static_assert(offsetof(QEL_SPI_TypeDef, RESERVED3) == 0x0E);
static_assert(offsetof(QEL_SPI_TypeDef, SPICON) == 0x10);
static_assert(offsetof(QEL_SPI_TypeDef, RESERVED4) == 0x12);
static_assert(offsetof(QEL_SPI_TypeDef, SPIDMA) == 0x14);
static_assert(offsetof(QEL_SPI_TypeDef, RESERVED5) == 0x16);
static_assert(offsetof(QEL_SPI_TypeDef, SPICNT) == 0x18);
static_assert(sizeof(QEL_SPI_TypeDef) == 0x1A);

#define QEL_SPI0_ADDR 0x40004000u
#define QEL_SPI1_ADDR 0x40004400u
#define pQEL_SPI0 ((QEL_SPI_TypeDef *) QEL_SPI0_ADDR)
#define pQEL_SPI1 ((QEL_SPI_TypeDef *) QEL_SPI1_ADDR)

// SPISTA: Status
// SPISTA fields of every SPI instance
inline constexpr std::uint16_t SPISTA_CSERR_MSK = 0x1000;
inline constexpr unsigned SPISTA_CSERR_POS = 12;
inline constexpr std::uint16_t SPISTA_CSERR = 0x1000;
inline constexpr std::uint16_t SPISTA_CSERR_CLR = 0x0000;
inline constexpr std::uint16_t SPISTA_CSERR_SET = 0x1000;
inline constexpr std::uint16_t SPISTA_RXS_MSK = 0x0800;
inline constexpr unsigned SPISTA_RXS_POS = 11;
inline constexpr std::uint16_t SPISTA_RXS = 0x0800;
inline constexpr std::uint16_t SPISTA_RXS_CLR = 0x0000;
inline constexpr std::uint16_t SPISTA_RXS_SET = 0x0800;
inline constexpr std::uint16_t SPISTA_RXFSTA_MSK = 0x0700;
inline constexpr unsigned SPISTA_RXFSTA_POS = 8;
inline constexpr std::uint16_t SPISTA_RXFSTA = 0x0700;
inline constexpr std::uint16_t SPISTA_RXFSTA_EMPTY = 0x0000;
inline constexpr std::uint16_t SPISTA_RXFSTA_ONEBYTE = 0x0100;
inline constexpr std::uint16_t SPISTA_RXFSTA_TWOBYTES = 0x0200;
inline constexpr std::uint16_t SPISTA_RXFSTA_THREEBYTES = 0x0300;
inline constexpr std::uint16_t SPISTA_RXFSTA_FOURBYTES = 0x0400;
inline constexpr std::uint16_t SPISTA_RXOF_MSK = 0x0080;
inline constexpr unsigned SPISTA_RXOF_POS = 7;
inline constexpr std::uint16_t SPISTA_RXOF = 0x0080;
inline constexpr std::uint16_t SPISTA_RXOF_CLR = 0x0000;
inline constexpr std::uint16_t SPISTA_RXOF_SET = 0x0080;
inline constexpr std::uint16_t SPISTA_RX_MSK = 0x0040;
inline constexpr unsigned SPISTA_RX_POS = 6;
inline constexpr std::uint16_t SPISTA_RX = 0x0040;
inline constexpr std::uint16_t SPISTA_RX_CLR = 0x0000;
inline constexpr std::uint16_t SPISTA_RX_SET = 0x0040;
inline constexpr std::uint16_t SPISTA_TX_MSK = 0x0020;
inline constexpr unsigned SPISTA_TX_POS = 5;
inline constexpr std::uint16_t SPISTA_TX = 0x0020;
inline constexpr std::uint16_t SPISTA_TX_CLR = 0x0000;
inline constexpr std::uint16_t SPISTA_TX_SET = 0x0020;
inline constexpr std::uint16_t SPISTA_TXUR_MSK = 0x0010;
inline constexpr unsigned SPISTA_TXUR_POS = 4;
inline constexpr std::uint16_t SPISTA_TXUR = 0x0010;
inline constexpr std::uint16_t SPISTA_TXUR_CLR = 0x0000;
inline constexpr std::uint16_t SPISTA_TXUR_SET = 0x0010;
inline constexpr std::uint16_t SPISTA_TXFSTA_MSK = 0x000E;
inline constexpr unsigned SPISTA_TXFSTA_POS = 1;
inline constexpr std::uint16_t SPISTA_TXFSTA = 0x000E;
inline constexpr std::uint16_t SPISTA_TXFSTA_EMPTY = 0x0000;
inline constexpr std::uint16_t SPISTA_TXFSTA_ONEBYTE = 0x0002;
inline constexpr std::uint16_t SPISTA_TXFSTA_TWOBYTES = 0x0004;
inline constexpr std::uint16_t SPISTA_TXFSTA_THREEBYTES = 0x0006;
inline constexpr std::uint16_t SPISTA_TXFSTA_FOURBYTES = 0x0008;
inline constexpr std::uint16_t SPISTA_IRQ_MSK = 0x0001;
inline constexpr unsigned SPISTA_IRQ_POS = 0;
inline constexpr std::uint16_t SPISTA_IRQ = 0x0001;
inline constexpr std::uint16_t SPISTA_IRQ_CLR = 0x0000;
inline constexpr std::uint16_t SPISTA_IRQ_SET = 0x0001;
// SPI0STA, SPISTA of SPI0 at 0x40004000
inline constexpr std::uint16_t SPI0STA_RVAL = 0x0000;
inline constexpr std::uint16_t SPI0STA_CSERR_MSK = 0x1000;
inline constexpr unsigned SPI0STA_CSERR_POS = 12;
inline constexpr std::uint16_t SPI0STA_CSERR = 0x1000;
inline constexpr std::uint16_t SPI0STA_CSERR_CLR = 0x0000;
inline constexpr std::uint16_t SPI0STA_CSERR_SET = 0x1000;
inline constexpr std::uint16_t SPI0STA_RXS_MSK = 0x0800;
inline constexpr unsigned SPI0STA_RXS_POS = 11;
inline constexpr std::uint16_t SPI0STA_RXS = 0x0800;
inline constexpr std::uint16_t SPI0STA_RXS_CLR = 0x0000;
inline constexpr std::uint16_t SPI0STA_RXS_SET = 0x0800;
inline constexpr std::uint16_t SPI0STA_RXFSTA_MSK = 0x0700;
inline constexpr unsigned SPI0STA_RXFSTA_POS = 8;
inline constexpr std::uint16_t SPI0STA_RXFSTA = 0x0700;
inline constexpr std::uint16_t SPI0STA_RXFSTA_EMPTY = 0x0000;
inline constexpr std::uint16_t SPI0STA_RXFSTA_ONEBYTE = 0x0100;
inline constexpr std::uint16_t SPI0STA_RXFSTA_TWOBYTES = 0x0200;
inline constexpr std::uint16_t SPI0STA_RXFSTA_THREEBYTES = 0x0300;
inline constexpr std::uint16_t SPI0STA_RXFSTA_FOURBYTES = 0x0400;
inline constexpr std::uint16_t SPI0STA_RXOF_MSK = 0x0080;
inline constexpr unsigned SPI0STA_RXOF_POS = 7;
inline constexpr std::uint16_t SPI0STA_RXOF = 0x0080;
inline constexpr std::uint16_t SPI0STA_RXOF_CLR = 0x0000;
inline constexpr std::uint16_t SPI0STA_RXOF_SET = 0x0080;
inline constexpr std::uint16_t SPI0STA_RX_MSK = 0x0040;
inline constexpr unsigned SPI0STA_RX_POS = 6;
inline constexpr std::uint16_t SPI0STA_RX = 0x0040;
inline constexpr std::uint16_t SPI0STA_RX_CLR = 0x0000;
inline constexpr std::uint16_t SPI0STA_RX_SET = 0x0040;
inline constexpr std::uint16_t SPI0STA_TX_MSK = 0x0020;
inline constexpr unsigned SPI0STA_TX_POS = 5;
inline constexpr std::uint16_t SPI0STA_TX = 0x0020;
inline constexpr std::uint16_t SPI0STA_TX_CLR = 0x0000;
inline constexpr std::uint16_t SPI0STA_TX_SET = 0x0020;
inline constexpr std::uint16_t SPI0STA_TXUR_MSK = 0x0010;
inline constexpr unsigned SPI0STA_TXUR_POS = 4;
inline constexpr std::uint16_t SPI0STA_TXUR = 0x0010;
inline constexpr std::uint16_t SPI0STA_TXUR_CLR = 0x0000;
inline constexpr std::uint16_t SPI0STA_TXUR_SET = 0x0010;
inline constexpr std::uint16_t SPI0STA_TXFSTA_MSK = 0x000E;
inline constexpr unsigned SPI0STA_TXFSTA_POS = 1;
inline constexpr std::uint16_t SPI0STA_TXFSTA = 0x000E;
inline constexpr std::uint16_t SPI0STA_TXFSTA_EMPTY = 0x0000;
inline constexpr std::uint16_t SPI0STA_TXFSTA_ONEBYTE = 0x0002;
inline constexpr std::uint16_t SPI0STA_TXFSTA_TWOBYTES = 0x0004;
inline constexpr std::uint16_t SPI0STA_TXFSTA_THREEBYTES = 0x0006;
inline constexpr std::uint16_t SPI0STA_TXFSTA_FOURBYTES = 0x0008;
inline constexpr std::uint16_t SPI0STA_IRQ_MSK = 0x0001;
inline constexpr unsigned SPI0STA_IRQ_POS = 0;
inline constexpr std::uint16_t SPI0STA_IRQ = 0x0001;
inline constexpr std::uint16_t SPI0STA_IRQ_CLR = 0x0000;
inline constexpr std::uint16_t SPI0STA_IRQ_SET = 0x0001;
// SPI1STA, SPISTA of SPI1 at 0x40004400
inline constexpr std::uint16_t SPI1STA_RVAL = 0x0000;
inline constexpr std::uint16_t SPI1STA_CSERR_MSK = 0x1000;
inline constexpr unsigned SPI1STA_CSERR_POS = 12;
inline constexpr std::uint16_t SPI1STA_CSERR = 0x1000;
inline constexpr std::uint16_t SPI1STA_CSERR_CLR = 0x0000;
inline constexpr std::uint16_t SPI1STA_CSERR_SET = 0x1000;
inline constexpr std::uint16_t SPI1STA_RXS_MSK = 0x0800;
inline constexpr unsigned SPI1STA_RXS_POS = 11;
inline constexpr std::uint16_t SPI1STA_RXS = 0x0800;
inline constexpr std::uint16_t SPI1STA_RXS_CLR = 0x0000;
inline constexpr std::uint16_t SPI1STA_RXS_SET = 0x0800;
inline constexpr std::uint16_t SPI1STA_RXFSTA_MSK = 0x0700;
inline constexpr unsigned SPI1STA_RXFSTA_POS = 8;
inline constexpr std::uint16_t SPI1STA_RXFSTA = 0x0700;
inline constexpr std::uint16_t SPI1STA_RXFSTA_EMPTY = 0x0000;
inline constexpr std::uint16_t SPI1STA_RXFSTA_ONEBYTE = 0x0100;
inline constexpr std::uint16_t SPI1STA_RXFSTA_TWOBYTES = 0x0200;
inline constexpr std::uint16_t SPI1STA_RXFSTA_THREEBYTES = 0x0300;
inline constexpr std::uint16_t SPI1STA_RXFSTA_FOURBYTES = 0x0400;
inline constexpr std::uint16_t SPI1STA_RXOF_MSK = 0x0080;
inline constexpr unsigned SPI1STA_RXOF_POS = 7;
inline constexpr std::uint16_t SPI1STA_RXOF = 0x0080;
inline constexpr std::uint16_t SPI1STA_RXOF_CLR = 0x0000;
inline constexpr std::uint16_t SPI1STA_RXOF_SET = 0x0080;
inline constexpr std::uint16_t SPI1STA_RX_MSK = 0x0040;
inline constexpr unsigned SPI1STA_RX_POS = 6;
inline constexpr std::uint16_t SPI1STA_RX = 0x0040;
inline constexpr std::uint16_t SPI1STA_RX_CLR = 0x0000;
inline constexpr std::uint16_t SPI1STA_RX_SET = 0x0040;
inline constexpr std::uint16_t SPI1STA_TX_MSK = 0x0020;
inline constexpr unsigned SPI1STA_TX_POS = 5;
inline constexpr std::uint16_t SPI1STA_TX = 0x0020;
inline constexpr std::uint16_t SPI1STA_TX_CLR = 0x0000;
inline constexpr std::uint16_t SPI1STA_TX_SET = 0x0020;
inline constexpr std::uint16_t SPI1STA_TXUR_MSK = 0x0010;
inline constexpr unsigned SPI1STA_TXUR_POS = 4;
inline constexpr std::uint16_t SPI1STA_TXUR = 0x0010;
inline constexpr std::uint16_t SPI1STA_TXUR_CLR = 0x0000;
inline constexpr std::uint16_t SPI1STA_TXUR_SET = 0x0010;
inline constexpr std::uint16_t SPI1STA_TXFSTA_MSK = 0x000E;
inline constexpr unsigned SPI1STA_TXFSTA_POS = 1;
inline constexpr std::uint16_t SPI1STA_TXFSTA = 0x000E;
inline constexpr std::uint16_t SPI1STA_TXFSTA_EMPTY = 0x0000;
inline constexpr std::uint16_t SPI1STA_TXFSTA_ONEBYTE = 0x0002;
inline constexpr std::uint16_t SPI1STA_TXFSTA_TWOBYTES = 0x0004;
inline constexpr std::uint16_t SPI1STA_TXFSTA_THREEBYTES = 0x0006;
inline constexpr std::uint16_t SPI1STA_TXFSTA_FOURBYTES = 0x0008;
inline constexpr std::uint16_t SPI1STA_IRQ_MSK = 0x0001;
inline constexpr unsigned SPI1STA_IRQ_POS = 0;
inline constexpr std::uint16_t SPI1STA_IRQ = 0x0001;
inline constexpr std::uint16_t SPI1STA_IRQ_CLR = 0x0000;
inline constexpr std::uint16_t SPI1STA_IRQ_SET = 0x0001;

// SPIRX: Received byte. VALUE bits 7..0
// SPI0RX, SPIRX of SPI0 at 0x40004004
inline constexpr std::uint8_t SPI0RX_RVAL = 0x00;
inline constexpr std::uint8_t SPI0RX_VALUE_MSK = 0xFF;
inline constexpr unsigned SPI0RX_VALUE_POS = 0;
inline constexpr std::uint8_t SPI0RX_VALUE = 0xFF;
// SPI1RX, SPIRX of SPI1 at 0x40004404
inline constexpr std::uint8_t SPI1RX_RVAL = 0x00;
inline constexpr std::uint8_t SPI1RX_VALUE_MSK = 0xFF;
inline constexpr unsigned SPI1RX_VALUE_POS = 0;
inline constexpr std::uint8_t SPI1RX_VALUE = 0xFF;

// SPITX: Byte to transmit. VALUE bits 7..0
// SPI0TX, SPITX of SPI0 at 0x40004008
inline constexpr std::uint8_t SPI0TX_RVAL = 0x00;
inline constexpr std::uint8_t SPI0TX_VALUE_MSK = 0xFF;
inline constexpr unsigned SPI0TX_VALUE_POS = 0;
inline constexpr std::uint8_t SPI0TX_VALUE = 0xFF;
// SPI1TX, SPITX of SPI1 at 0x40004408
inline constexpr std::uint8_t SPI1TX_RVAL = 0x00;
inline constexpr std::uint8_t SPI1TX_VALUE_MSK = 0xFF;
inline constexpr unsigned SPI1TX_VALUE_POS = 0;
inline constexpr std::uint8_t SPI1TX_VALUE = 0xFF;

// SPIDIV: Clock divider. BCRST bit 7; DIV bits 5..0
// SPIDIV fields of every SPI instance
inline constexpr std::uint16_t SPIDIV_BCRST_MSK = 0x0080;
inline constexpr unsigned SPIDIV_BCRST_POS = 7;
inline constexpr std::uint16_t SPIDIV_BCRST = 0x0080;
inline constexpr std::uint16_t SPIDIV_BCRST_DIS = 0x0000;
inline constexpr std::uint16_t SPIDIV_BCRST_EN = 0x0080;
inline constexpr std::uint16_t SPIDIV_DIV_MSK = 0x003F;
inline constexpr unsigned SPIDIV_DIV_POS = 0;
inline constexpr std::uint16_t SPIDIV_DIV = 0x003F;
// SPI0DIV, SPIDIV of SPI0 at 0x4000400C
inline constexpr std::uint16_t SPI0DIV_RVAL = 0x0000;
inline constexpr std::uint16_t SPI0DIV_BCRST_MSK = 0x0080;
inline constexpr unsigned SPI0DIV_BCRST_POS = 7;
inline constexpr std::uint16_t SPI0DIV_BCRST = 0x0080;
inline constexpr std::uint16_t SPI0DIV_BCRST_DIS = 0x0000;
inline constexpr std::uint16_t SPI0DIV_BCRST_EN = 0x0080;
inline constexpr std::uint16_t SPI0DIV_DIV_MSK = 0x003F;
inline constexpr unsigned SPI0DIV_DIV_POS = 0;
inline constexpr std::uint16_t SPI0DIV_DIV = 0x003F;
// SPI1DIV, SPIDIV of SPI1 at 0x4000440C
inline constexpr std::uint16_t SPI1DIV_RVAL = 0x0000;
inline constexpr std::uint16_t SPI1DIV_BCRST_MSK = 0x0080;
inline constexpr unsigned SPI1DIV_BCRST_POS = 7;
inline constexpr std::uint16_t SPI1DIV_BCRST = 0x0080;
inline constexpr std::uint16_t SPI1DIV_BCRST_DIS = 0x0000;
inline constexpr std::uint16_t SPI1DIV_BCRST_EN = 0x0080;
inline constexpr std::uint16_t SPI1DIV_DIV_MSK = 0x003F;
inline constexpr unsigned SPI1DIV_DIV_POS = 0;
inline constexpr std::uint16_t SPI1DIV_DIV = 0x003F;

// SPICON: Configuration
// SPICON fields of every SPI instance
inline constexpr std::uint16_t SPICON_MOD_MSK = 0xC000;
inline constexpr unsigned SPICON_MOD_POS = 14;
inline constexpr std::uint16_t SPICON_MOD = 0xC000;
inline constexpr std::uint16_t SPICON_MOD_TX1RX1 = 0x0000;
inline constexpr std::uint16_t SPICON_MOD_TX2RX2 = 0x4000;
inline constexpr std::uint16_t SPICON_MOD_TX3RX3 = 0x8000;
inline constexpr std::uint16_t SPICON_MOD_TX4RX4 = 0xC000;
inline constexpr std::uint16_t SPICON_TFLUSH_MSK = 0x2000;
inline constexpr unsigned SPICON_TFLUSH_POS = 13;
inline constexpr std::uint16_t SPICON_TFLUSH = 0x2000;
inline constexpr std::uint16_t SPICON_TFLUSH_DIS = 0x0000;
inline constexpr std::uint16_t SPICON_TFLUSH_EN = 0x2000;
inline constexpr std::uint16_t SPICON_RFLUSH_MSK = 0x1000;
inline constexpr unsigned SPICON_RFLUSH_POS = 12;
inline constexpr std::uint16_t SPICON_RFLUSH = 0x1000;
inline constexpr std::uint16_t SPICON_RFLUSH_DIS = 0x0000;
inline constexpr std::uint16_t SPICON_RFLUSH_EN = 0x1000;
inline constexpr std::uint16_t SPICON_CON_MSK = 0x0800;
inline constexpr unsigned SPICON_CON_POS = 11;
inline constexpr std::uint16_t SPICON_CON = 0x0800;
inline constexpr std::uint16_t SPICON_CON_DIS = 0x0000;
inline constexpr std::uint16_t SPICON_CON_EN = 0x0800;
inline constexpr std::uint16_t SPICON_LOOPBACK_MSK = 0x0400;
inline constexpr unsigned SPICON_LOOPBACK_POS = 10;
inline constexpr std::uint16_t SPICON_LOOPBACK = 0x0400;
inline constexpr std::uint16_t SPICON_LOOPBACK_DIS = 0x0000;
inline constexpr std::uint16_t SPICON_LOOPBACK_EN = 0x0400;
inline constexpr std::uint16_t SPICON_SOEN_MSK = 0x0200;
inline constexpr unsigned SPICON_SOEN_POS = 9;
inline constexpr std::uint16_t SPICON_SOEN = 0x0200;
inline constexpr std::uint16_t SPICON_SOEN_DIS = 0x0000;
inline constexpr std::uint16_t SPICON_SOEN_EN = 0x0200;
inline constexpr std::uint16_t SPICON_RXOF_MSK = 0x0100;
inline constexpr unsigned SPICON_RXOF_POS = 8;
inline constexpr std::uint16_t SPICON_RXOF = 0x0100;
inline constexpr std::uint16_t SPICON_RXOF_DIS = 0x0000;
inline constexpr std::uint16_t SPICON_RXOF_EN = 0x0100;
inline constexpr std::uint16_t SPICON_ZEN_MSK = 0x0080;
inline constexpr unsigned SPICON_ZEN_POS = 7;
inline constexpr std::uint16_t SPICON_ZEN = 0x0080;
inline constexpr std::uint16_t SPICON_ZEN_DIS = 0x0000;
inline constexpr std::uint16_t SPICON_ZEN_EN = 0x0080;
inline constexpr std::uint16_t SPICON_TIM_MSK = 0x0040;
inline constexpr unsigned SPICON_TIM_POS = 6;
inline constexpr std::uint16_t SPICON_TIM = 0x0040;
inline constexpr std::uint16_t SPICON_TIM_RXRD = 0x0000;
inline constexpr std::uint16_t SPICON_TIM_TXWR = 0x0040;
inline constexpr std::uint16_t SPICON_LSB_MSK = 0x0020;
inline constexpr unsigned SPICON_LSB_POS = 5;
inline constexpr std::uint16_t SPICON_LSB = 0x0020;
inline constexpr std::uint16_t SPICON_LSB_DIS = 0x0000;
inline constexpr std::uint16_t SPICON_LSB_EN = 0x0020;
inline constexpr std::uint16_t SPICON_WOM_MSK = 0x0010;
inline constexpr unsigned SPICON_WOM_POS = 4;
inline constexpr std::uint16_t SPICON_WOM = 0x0010;
inline constexpr std::uint16_t SPICON_WOM_DIS = 0x0000;
inline constexpr std::uint16_t SPICON_WOM_EN = 0x0010;
inline constexpr std::uint16_t SPICON_CPOL_MSK = 0x0008;
inline constexpr unsigned SPICON_CPOL_POS = 3;
inline constexpr std::uint16_t SPICON_CPOL = 0x0008;
inline constexpr std::uint16_t SPICON_CPOL_LOW = 0x0000;
inline constexpr std::uint16_t SPICON_CPOL_HIGH = 0x0008;
inline constexpr std::uint16_t SPICON_CPHA_MSK = 0x0004;
inline constexpr unsigned SPICON_CPHA_POS = 2;
inline constexpr std::uint16_t SPICON_CPHA = 0x0004;
inline constexpr std::uint16_t SPICON_CPHA_SAMPLELEADING = 0x0000;
inline constexpr std::uint16_t SPICON_CPHA_SAMPLETRAILING = 0x0004;
inline constexpr std::uint16_t SPICON_MASEN_MSK = 0x0002;
inline constexpr unsigned SPICON_MASEN_POS = 1;
inline constexpr std::uint16_t SPICON_MASEN = 0x0002;
inline constexpr std::uint16_t SPICON_MASEN_DIS = 0x0000;
inline constexpr std::uint16_t SPICON_MASEN_EN = 0x0002;
inline constexpr std::uint16_t SPICON_ENABLE_MSK = 0x0001;
inline constexpr unsigned SPICON_ENABLE_POS = 0;
inline constexpr std::uint16_t SPICON_ENABLE = 0x0001;
inline constexpr std::uint16_t SPICON_ENABLE_DIS = 0x0000;
inline constexpr std::uint16_t SPICON_ENABLE_EN = 0x0001;
// SPI0CON, SPICON of SPI0 at 0x40004010
inline constexpr std::uint16_t SPI0CON_RVAL = 0x0000;
inline constexpr std::uint16_t SPI0CON_MOD_MSK = 0xC000;
inline constexpr unsigned SPI0CON_MOD_POS = 14;
inline constexpr std::uint16_t SPI0CON_MOD = 0xC000;
inline constexpr std::uint16_t SPI0CON_MOD_TX1RX1 = 0x0000;
inline constexpr std::uint16_t SPI0CON_MOD_TX2RX2 = 0x4000;
inline constexpr std::uint16_t SPI0CON_MOD_TX3RX3 = 0x8000;
inline constexpr std::uint16_t SPI0CON_MOD_TX4RX4 = 0xC000;
inline constexpr std::uint16_t SPI0CON_TFLUSH_MSK = 0x2000;
inline constexpr unsigned SPI0CON_TFLUSH_POS = 13;
inline constexpr std::uint16_t SPI0CON_TFLUSH = 0x2000;
inline constexpr std::uint16_t SPI0CON_TFLUSH_DIS = 0x0000;
inline constexpr std::uint16_t SPI0CON_TFLUSH_EN = 0x2000;
inline constexpr std::uint16_t SPI0CON_RFLUSH_MSK = 0x1000;
inline constexpr unsigned SPI0CON_RFLUSH_POS = 12;
inline constexpr std::uint16_t SPI0CON_RFLUSH = 0x1000;
inline constexpr std::uint16_t SPI0CON_RFLUSH_DIS = 0x0000;
inline constexpr std::uint16_t SPI0CON_RFLUSH_EN = 0x1000;
inline constexpr std::uint16_t SPI0CON_CON_MSK = 0x0800;
inline constexpr unsigned SPI0CON_CON_POS = 11;
inline constexpr std::uint16_t SPI0CON_CON = 0x0800;
inline constexpr std::uint16_t SPI0CON_CON_DIS = 0x0000;
inline constexpr std::uint16_t SPI0CON_CON_EN = 0x0800;
inline constexpr std::uint16_t SPI0CON_LOOPBACK_MSK = 0x0400;
inline constexpr unsigned SPI0CON_LOOPBACK_POS = 10;
inline constexpr std::uint16_t SPI0CON_LOOPBACK = 0x0400;
inline constexpr std::uint16_t SPI0CON_LOOPBACK_DIS = 0x0000;
inline constexpr std::uint16_t SPI0CON_LOOPBACK_EN = 0x0400;
inline constexpr std::uint16_t SPI0CON_SOEN_MSK = 0x0200;
inline constexpr unsigned SPI0CON_SOEN_POS = 9;
inline constexpr std::uint16_t SPI0CON_SOEN = 0x0200;
inline constexpr std::uint16_t SPI0CON_SOEN_DIS = 0x0000;
inline constexpr std::uint16_t SPI0CON_SOEN_EN = 0x0200;
inline constexpr std::uint16_t SPI0CON_RXOF_MSK = 0x0100;
inline constexpr unsigned SPI0CON_RXOF_POS = 8;
inline constexpr std::uint16_t SPI0CON_RXOF = 0x0100;
inline constexpr std::uint16_t SPI0CON_RXOF_DIS = 0x0000;
inline constexpr std::uint16_t SPI0CON_RXOF_EN = 0x0100;
inline constexpr std::uint16_t SPI0CON_ZEN_MSK = 0x0080;
inline constexpr unsigned SPI0CON_ZEN_POS = 7;
inline constexpr std::uint16_t SPI0CON_ZEN = 0x0080;
inline constexpr std::uint16_t SPI0CON_ZEN_DIS = 0x0000;
inline constexpr std::uint16_t SPI0CON_ZEN_EN = 0x0080;
inline constexpr std::uint16_t SPI0CON_TIM_MSK = 0x0040;
inline constexpr unsigned SPI0CON_TIM_POS = 6;
inline constexpr std::uint16_t SPI0CON_TIM = 0x0040;
inline constexpr std::uint16_t SPI0CON_TIM_RXRD = 0x0000;
inline constexpr std::uint16_t SPI0CON_TIM_TXWR = 0x0040;
inline constexpr std::uint16_t SPI0CON_LSB_MSK = 0x0020;
inline constexpr unsigned SPI0CON_LSB_POS = 5;
inline constexpr std::uint16_t SPI0CON_LSB = 0x0020;
inline constexpr std::uint16_t SPI0CON_LSB_DIS = 0x0000;
inline constexpr std::uint16_t SPI0CON_LSB_EN = 0x0020;
inline constexpr std::uint16_t SPI0CON_WOM_MSK = 0x0010;
inline constexpr unsigned SPI0CON_WOM_POS = 4;
inline constexpr std::uint16_t SPI0CON_WOM = 0x0010;
inline constexpr std::uint16_t SPI0CON_WOM_DIS = 0x0000;
inline constexpr std::uint16_t SPI0CON_WOM_EN = 0x0010;
inline constexpr std::uint16_t SPI0CON_CPOL_MSK = 0x0008;
inline constexpr unsigned SPI0CON_CPOL_POS = 3;
inline constexpr std::uint16_t SPI0CON_CPOL = 0x0008;
inline constexpr std::uint16_t SPI0CON_CPOL_LOW = 0x0000;
inline constexpr std::uint16_t SPI0CON_CPOL_HIGH = 0x0008;
inline constexpr std::uint16_t SPI0CON_CPHA_MSK = 0x0004;
inline constexpr unsigned SPI0CON_CPHA_POS = 2;
inline constexpr std::uint16_t SPI0CON_CPHA = 0x0004;
inline constexpr std::uint16_t SPI0CON_CPHA_SAMPLELEADING = 0x0000;
inline constexpr std::uint16_t SPI0CON_CPHA_SAMPLETRAILING = 0x0004;
inline constexpr std::uint16_t SPI0CON_MASEN_MSK = 0x0002;
inline constexpr unsigned SPI0CON_MASEN_POS = 1;
inline constexpr std::uint16_t SPI0CON_MASEN = 0x0002;
inline constexpr std::uint16_t SPI0CON_MASEN_DIS = 0x0000;
inline constexpr std::uint16_t SPI0CON_MASEN_EN = 0x0002;
inline constexpr std::uint16_t SPI0CON_ENABLE_MSK = 0x0001;
inline constexpr unsigned SPI0CON_ENABLE_POS = 0;
inline constexpr std::uint16_t SPI0CON_ENABLE = 0x0001;
inline constexpr std::uint16_t SPI0CON_ENABLE_DIS = 0x0000;
inline constexpr std::uint16_t SPI0CON_ENABLE_EN = 0x0001;
// SPI1CON, SPICON of SPI1 at 0x40004410
inline constexpr std::uint16_t SPI1CON_RVAL = 0x0000;
inline constexpr std::uint16_t SPI1CON_MOD_MSK = 0xC000;
inline constexpr unsigned SPI1CON_MOD_POS = 14;
inline constexpr std::uint16_t SPI1CON_MOD = 0xC000;
inline constexpr std::uint16_t SPI1CON_MOD_TX1RX1 = 0x0000;
inline constexpr std::uint16_t SPI1CON_MOD_TX2RX2 = 0x4000;
inline constexpr std::uint16_t SPI1CON_MOD_TX3RX3 = 0x8000;
inline constexpr std::uint16_t SPI1CON_MOD_TX4RX4 = 0xC000;
inline constexpr std::uint16_t SPI1CON_TFLUSH_MSK = 0x2000;
inline constexpr unsigned SPI1CON_TFLUSH_POS = 13;
inline constexpr std::uint16_t SPI1CON_TFLUSH = 0x2000;
inline constexpr std::uint16_t SPI1CON_TFLUSH_DIS = 0x0000;
inline constexpr std::uint16_t SPI1CON_TFLUSH_EN = 0x2000;
inline constexpr std::uint16_t SPI1CON_RFLUSH_MSK = 0x1000;
inline constexpr unsigned SPI1CON_RFLUSH_POS = 12;
inline constexpr std::uint16_t SPI1CON_RFLUSH = 0x1000;
inline constexpr std::uint16_t SPI1CON_RFLUSH_DIS = 0x0000;
inline constexpr std::uint16_t SPI1CON_RFLUSH_EN = 0x1000;
inline constexpr std::uint16_t SPI1CON_CON_MSK = 0x0800;
inline constexpr unsigned SPI1CON_CON_POS = 11;
inline constexpr std::uint16_t SPI1CON_CON = 0x0800;
inline constexpr std::uint16_t SPI1CON_CON_DIS = 0x0000;
inline constexpr std::uint16_t SPI1CON_CON_EN = 0x0800;
inline constexpr std::uint16_t SPI1CON_LOOPBACK_MSK = 0x0400;
inline constexpr unsigned SPI1CON_LOOPBACK_POS = 10;
inline constexpr std::uint16_t SPI1CON_LOOPBACK = 0x0400;
inline constexpr std::uint16_t SPI1CON_LOOPBACK_DIS = 0x0000;
inline constexpr std::uint16_t SPI1CON_LOOPBACK_EN = 0x0400;
inline constexpr std::uint16_t SPI1CON_SOEN_MSK = 0x0200;
inline constexpr unsigned SPI1CON_SOEN_POS = 9;
inline constexpr std::uint16_t SPI1CON_SOEN = 0x0200;
inline constexpr std::uint16_t SPI1CON_SOEN_DIS = 0x0000;
inline constexpr std::uint16_t SPI1CON_SOEN_EN = 0x0200;
inline constexpr std::uint16_t SPI1CON_RXOF_MSK = 0x0100;
inline constexpr unsigned SPI1CON_RXOF_POS = 8;
inline constexpr std::uint16_t SPI1CON_RXOF = 0x0100;
inline constexpr std::uint16_t SPI1CON_RXOF_DIS = 0x0000;
inline constexpr std::uint16_t SPI1CON_RXOF_EN = 0x0100;
inline constexpr std::uint16_t SPI1CON_ZEN_MSK = 0x0080;
inline constexpr unsigned SPI1CON_ZEN_POS = 7;
inline constexpr std::uint16_t SPI1CON_ZEN = 0x0080;
inline constexpr std::uint16_t SPI1CON_ZEN_DIS = 0x0000;
inline constexpr std::uint16_t SPI1CON_ZEN_EN = 0x0080;
inline constexpr std::uint16_t SPI1CON_TIM_MSK = 0x0040;
inline constexpr unsigned SPI1CON_TIM_POS = 6;
inline constexpr std::uint16_t SPI1CON_TIM = 0x0040;
inline constexpr std::uint16_t SPI1CON_TIM_RXRD = 0x0000;
inline constexpr std::uint16_t SPI1CON_TIM_TXWR = 0x0040;
inline constexpr std::uint16_t SPI1CON_LSB_MSK = 0x0020;
inline constexpr unsigned SPI1CON_LSB_POS = 5;
inline constexpr std::uint16_t SPI1CON_LSB = 0x0020;
inline constexpr std::uint16_t SPI1CON_LSB_DIS = 0x0000;
inline constexpr std::uint16_t SPI1CON_LSB_EN = 0x0020;
inline constexpr std::uint16_t SPI1CON_WOM_MSK = 0x0010;
inline constexpr unsigned SPI1CON_WOM_POS = 4;
inline constexpr std::uint16_t SPI1CON_WOM = 0x0010;
inline constexpr std::uint16_t SPI1CON_WOM_DIS = 0x0000;
inline constexpr std::uint16_t SPI1CON_WOM_EN = 0x0010;
inline constexpr std::uint16_t SPI1CON_CPOL_MSK = 0x0008;
inline constexpr unsigned SPI1CON_CPOL_POS = 3;
inline constexpr std::uint16_t SPI1CON_CPOL = 0x0008;
inline constexpr std::uint16_t SPI1CON_CPOL_LOW = 0x0000;
inline constexpr std::uint16_t SPI1CON_CPOL_HIGH = 0x0008;
inline constexpr std::uint16_t SPI1CON_CPHA_MSK = 0x0004;
inline constexpr unsigned SPI1CON_CPHA_POS = 2;
inline constexpr std::uint16_t SPI1CON_CPHA = 0x0004;
inline constexpr std::uint16_t SPI1CON_CPHA_SAMPLELEADING = 0x0000;
inline constexpr std::uint16_t SPI1CON_CPHA_SAMPLETRAILING = 0x0004;
inline constexpr std::uint16_t SPI1CON_MASEN_MSK = 0x0002;
inline constexpr unsigned SPI1CON_MASEN_POS = 1;
inline constexpr std::uint16_t SPI1CON_MASEN = 0x0002;
inline constexpr std::uint16_t SPI1CON_MASEN_DIS = 0x0000;
inline constexpr std::uint16_t SPI1CON_MASEN_EN = 0x0002;
inline constexpr std::uint16_t SPI1CON_ENABLE_MSK = 0x0001;
inline constexpr unsigned SPI1CON_ENABLE_POS = 0;
inline constexpr std::uint16_t SPI1CON_ENABLE = 0x0001;
inline constexpr std::uint16_t SPI1CON_ENABLE_DIS = 0x0000;
inline constexpr std::uint16_t SPI1CON_ENABLE_EN = 0x0001;

// SPIDMA: DMA request enables. IENRXDMA bit 2; IENTXDMA bit 1; ENABLE bit 0
// SPIDMA fields of every SPI instance
inline constexpr std::uint16_t SPIDMA_IENRXDMA_MSK = 0x0004;
inline constexpr unsigned SPIDMA_IENRXDMA_POS = 2;
inline constexpr std::uint16_t SPIDMA_IENRXDMA = 0x0004;
inline constexpr std::uint16_t SPIDMA_IENRXDMA_DIS = 0x0000;
inline constexpr std::uint16_t SPIDMA_IENRXDMA_EN = 0x0004;
inline constexpr std::uint16_t SPIDMA_IENTXDMA_MSK = 0x0002;
inline constexpr unsigned SPIDMA_IENTXDMA_POS = 1;
inline constexpr std::uint16_t SPIDMA_IENTXDMA = 0x0002;
inline constexpr std::uint16_t SPIDMA_IENTXDMA_DIS = 0x0000;
inline constexpr std::uint16_t SPIDMA_IENTXDMA_EN = 0x0002;
inline constexpr std::uint16_t SPIDMA_ENABLE_MSK = 0x0001;
inline constexpr unsigned SPIDMA_ENABLE_POS = 0;
inline constexpr std::uint16_t SPIDMA_ENABLE = 0x0001;
inline constexpr std::uint16_t SPIDMA_ENABLE_DIS = 0x0000;
inline constexpr std::uint16_t SPIDMA_ENABLE_EN = 0x0001;
// SPI0DMA, SPIDMA of SPI0 at 0x40004014
inline constexpr std::uint16_t SPI0DMA_RVAL = 0x0000;
inline constexpr std::uint16_t SPI0DMA_IENRXDMA_MSK = 0x0004;
inline constexpr unsigned SPI0DMA_IENRXDMA_POS = 2;
inline constexpr std::uint16_t SPI0DMA_IENRXDMA = 0x0004;
inline constexpr std::uint16_t SPI0DMA_IENRXDMA_DIS = 0x0000;
inline constexpr std::uint16_t SPI0DMA_IENRXDMA_EN = 0x0004;
inline constexpr std::uint16_t SPI0DMA_IENTXDMA_MSK = 0x0002;
inline constexpr unsigned SPI0DMA_IENTXDMA_POS = 1;
inline constexpr std::uint16_t SPI0DMA_IENTXDMA = 0x0002;
inline constexpr std::uint16_t SPI0DMA_IENTXDMA_DIS = 0x0000;
inline constexpr std::uint16_t SPI0DMA_IENTXDMA_EN = 0x0002;
inline constexpr std::uint16_t SPI0DMA_ENABLE_MSK = 0x0001;
inline constexpr unsigned SPI0DMA_ENABLE_POS = 0;
inline constexpr std::uint16_t SPI0DMA_ENABLE = 0x0001;
inline constexpr std::uint16_t SPI0DMA_ENABLE_DIS = 0x0000;
inline constexpr std::uint16_t SPI0DMA_ENABLE_EN = 0x0001;
// SPI1DMA, SPIDMA of SPI1 at 0x40004414
inline constexpr std::uint16_t SPI1DMA_RVAL = 0x0000;
inline constexpr std::uint16_t SPI1DMA_IENRXDMA_MSK = 0x0004;
inline constexpr unsigned SPI1DMA_IENRXDMA_POS = 2;
inline constexpr std::uint16_t SPI1DMA_IENRXDMA = 0x0004;
inline constexpr std::uint16_t SPI1DMA_IENRXDMA_DIS = 0x0000;
inline constexpr std::uint16_t SPI1DMA_IENRXDMA_EN = 0x0004;
inline constexpr std::uint16_t SPI1DMA_IENTXDMA_MSK = 0x0002;
inline constexpr unsigned SPI1DMA_IENTXDMA_POS = 1;
inline constexpr std::uint16_t SPI1DMA_IENTXDMA = 0x0002;
inline constexpr std::uint16_t SPI1DMA_IENTXDMA_DIS = 0x0000;
inline constexpr std::uint16_t SPI1DMA_IENTXDMA_EN = 0x0002;
inline constexpr std::uint16_t SPI1DMA_ENABLE_MSK = 0x0001;
inline constexpr unsigned SPI1DMA_ENABLE_POS = 0;
inline constexpr std::uint16_t SPI1DMA_ENABLE = 0x0001;
inline constexpr std::uint16_t SPI1DMA_ENABLE_DIS = 0x0000;
inline constexpr std::uint16_t SPI1DMA_ENABLE_EN = 0x0001;

// SPICNT: Transfer count. VALUE bits 7..0
// SPI0CNT, SPICNT of SPI0 at 0x40004018
inline constexpr std::uint16_t SPI0CNT_RVAL = 0x0000;
inline constexpr std::uint16_t SPI0CNT_VALUE_MSK = 0x00FF;
inline constexpr unsigned SPI0CNT_VALUE_POS = 0;
inline constexpr std::uint16_t SPI0CNT_VALUE = 0x00FF;
// SPI1CNT, SPICNT of SPI1 at 0x40004418
inline constexpr std::uint16_t SPI1CNT_RVAL = 0x0000;
inline constexpr std::uint16_t SPI1CNT_VALUE_MSK = 0x00FF;
inline constexpr unsigned SPI1CNT_VALUE_POS = 0;
inline constexpr std::uint16_t SPI1CNT_VALUE = 0x00FF;

// Bit-band alias words: one word access reads or writes one bit.
#define SPI0STA_CSERR_BBA (*(volatile unsigned int *) 0x42080030u)
#define SPI0STA_RXS_BBA (*(volatile unsigned int *) 0x4208002Cu)
#define SPI0STA_RXOF_BBA (*(volatile unsigned int *) 0x4208001Cu)
#define SPI0STA_RX_BBA (*(volatile unsigned int *) 0x42080018u)
#define SPI0STA_TX_BBA (*(volatile unsigned int *) 0x42080014u)
#define SPI0STA_TXUR_BBA (*(volatile unsigned int *) 0x42080010u)
#define SPI0STA_IRQ_BBA (*(volatile unsigned int *) 0x42080000u)
#define SPI1STA_CSERR_BBA (*(volatile unsigned int *) 0x42088030u)
#define SPI1STA_RXS_BBA (*(volatile unsigned int *) 0x4208802Cu)
#define SPI1STA_RXOF_BBA (*(volatile unsigned int *) 0x4208801Cu)
#define SPI1STA_RX_BBA (*(volatile unsigned int *) 0x42088018u)
#define SPI1STA_TX_BBA (*(volatile unsigned int *) 0x42088014u)
#define SPI1STA_TXUR_BBA (*(volatile unsigned int *) 0x42088010u)
#define SPI1STA_IRQ_BBA (*(volatile unsigned int *) 0x42088000u)
#define SPI0DIV_BCRST_BBA (*(volatile unsigned int *) 0x4208019Cu)
#define SPI1DIV_BCRST_BBA (*(volatile unsigned int *) 0x4208819Cu)
#define SPI0CON_TFLUSH_BBA (*(volatile unsigned int *) 0x42080234u)
#define SPI0CON_RFLUSH_BBA (*(volatile unsigned int *) 0x42080230u)
#define SPI0CON_CON_BBA (*(volatile unsigned int *) 0x4208022Cu)
#define SPI0CON_LOOPBACK_BBA (*(volatile unsigned int *) 0x42080228u)
#define SPI0CON_SOEN_BBA (*(volatile unsigned int *) 0x42080224u)
#define SPI0CON_RXOF_BBA (*(volatile unsigned int *) 0x42080220u)
#define SPI0CON_ZEN_BBA (*(volatile unsigned int *) 0x4208021Cu)
#define SPI0CON_TIM_BBA (*(volatile unsigned int *) 0x42080218u)
#define SPI0CON_LSB_BBA (*(volatile unsigned int *) 0x42080214u)
#define SPI0CON_WOM_BBA (*(volatile unsigned int *) 0x42080210u)
#define SPI0CON_CPOL_BBA (*(volatile unsigned int *) 0x4208020Cu)
#define SPI0CON_CPHA_BBA (*(volatile unsigned int *) 0x42080208u)
#define SPI0CON_MASEN_BBA (*(volatile unsigned int *) 0x42080204u)
#define SPI0CON_ENABLE_BBA (*(volatile unsigned int *) 0x42080200u)
#define SPI1CON_TFLUSH_BBA (*(volatile unsigned int *) 0x42088234u)
#define SPI1CON_RFLUSH_BBA (*(volatile unsigned int *) 0x42088230u)
#define SPI1CON_CON_BBA (*(volatile unsigned int *) 0x4208822Cu)
#define SPI1CON_LOOPBACK_BBA (*(volatile unsigned int *) 0x42088228u)
#define SPI1CON_SOEN_BBA (*(volatile unsigned int *) 0x42088224u)
#define SPI1CON_RXOF_BBA (*(volatile unsigned int *) 0x42088220u)
#define SPI1CON_ZEN_BBA (*(volatile unsigned int *) 0x4208821Cu)
#define SPI1CON_TIM_BBA (*(volatile unsigned int *) 0x42088218u)
#define SPI1CON_LSB_BBA (*(volatile unsigned int *) 0x42088214u)
#define SPI1CON_WOM_BBA (*(volatile unsigned int *) 0x42088210u)
#define SPI1CON_CPOL_BBA (*(volatile unsigned int *) 0x4208820Cu)
#define SPI1CON_CPHA_BBA (*(volatile unsigned int *) 0x42088208u)
#define SPI1CON_MASEN_BBA (*(volatile unsigned int *) 0x42088204u)
#define SPI1CON_ENABLE_BBA (*(volatile unsigned int *) 0x42088200u)
#define SPI0DMA_IENRXDMA_BBA (*(volatile unsigned int *) 0x42080288u)
#define SPI0DMA_IENTXDMA_BBA (*(volatile unsigned int *) 0x42080284u)
#define SPI0DMA_ENABLE_BBA (*(volatile unsigned int *) 0x42080280u)
#define SPI1DMA_IENRXDMA_BBA (*(volatile unsigned int *) 0x42088288u)
#define SPI1DMA_IENTXDMA_BBA (*(volatile unsigned int *) 0x42088284u)
#define SPI1DMA_ENABLE_BBA (*(volatile unsigned int *) 0x42088280u)

// ------------------------------------------------------------------------------------------------
// UART: UART (16550 style)

struct QEL_UART_TypeDef {
  union {  // Transmit holding register (write) / Receive buffer register (read)
    volatile std::uint8_t COMTX;
    volatile std::uint8_t COMRX;
  };
  const volatile std::uint8_t RESERVED0[3];
  volatile std::uint8_t COMIEN;  // Interrupt and DMA request enables
  const volatile std::uint8_t RESERVED1[3];
  volatile std::uint8_t COMIIR;  // Interrupt identification
  const volatile std::uint8_t RESERVED2[3];
  volatile std::uint8_t COMLCR;  // Line control
  const volatile std::uint8_t RESERVED3[3];
  volatile std::uint8_t COMMCR;  // Modem control
  const volatile std::uint8_t RESERVED4[3];
  volatile std::uint8_t COMLSR;  // Line status
  const volatile std::uint8_t RESERVED5[3];
  volatile std::uint8_t COMMSR;  // Modem status
  const volatile std::uint8_t RESERVED6[11];
  volatile std::uint16_t COMFBR;  // Fractional baud-rate divisor
  const volatile std::uint16_t RESERVED7;
  volatile std::uint16_t COMDIV;  // Baud-rate divisor
  const volatile std::uint16_t RESERVED8[3];
  volatile std::uint8_t COMCON;  // UART control
};
static_assert(offsetof(QEL_UART_TypeDef, COMTX) == 0x00);
static_assert(offsetof(QEL_UART_TypeDef, COMRX) == 0x00);
static_assert(offsetof(QEL_UART_TypeDef, RESERVED0) == 0x01);
static_assert(offsetof(QEL_UART_TypeDef, COMIEN) == 0x04);
static_assert(offsetof(QEL_UART_TypeDef, RESERVED1) == 0x05);
static_assert(offsetof(QEL_UART_TypeDef, COMIIR) == 0x08);
static_assert(offsetof(QEL_UART_TypeDef, RESERVED2) == 0x09);
static_assert(offsetof(QEL_UART_TypeDef, COMLCR) == 0x0C);
static_assert(offsetof(QEL_UART_TypeDef, RESERVED3) == 0x0D);
static_assert(offsetof(QEL_UART_TypeDef, COMMCR) == 0x10);
static_assert(offsetof(QEL_UART_TypeDef, RESERVED4) == 0x11);
static_assert(offsetof(QEL_UART_TypeDef, COMLSR) == 0x14);
static_assert(offsetof(QEL_UART_TypeDef, RESERVED5) == 0x15);
static_assert(offsetof(QEL_UART_TypeDef, COMMSR) == 0x18);
static_assert(offsetof(QEL_UART_TypeDef, RESERVED6) == 0x19);
static_assert(offsetof(QEL_UART_TypeDef, COMFBR) == 0x24);
static_assert(offsetof(QEL_UART_TypeDef, RESERVED7) == 0x26);
static_assert(offsetof(QEL_UART_TypeDef, COMDIV) == 0x28);
static_assert(offsetof(QEL_UART_TypeDef, RESERVED8) == 0x2A);
static_assert(offsetof(QEL_UART_TypeDef, COMCON) == 0x30);
static_assert(sizeof(QEL_UART_TypeDef) == 0x32);

#define QEL_UART_ADDR 0x40005000u
#define pQEL_UART ((QEL_UART_TypeDef *) QEL_UART_ADDR)

// COMTX: Transmit holding register (write). VALUE bits 7..0
inline constexpr std::uint8_t COMTX_RVAL = 0x00;
inline constexpr std::uint8_t COMTX_VALUE_MSK = 0xFF;
inline constexpr unsigned COMTX_VALUE_POS = 0;
inline constexpr std::uint8_t COMTX_VALUE = 0xFF;

// COMRX: Receive buffer register (read). VALUE bits 7..0
inline constexpr std::uint8_t COMRX_RVAL = 0x00;
inline constexpr std::uint8_t COMRX_VALUE_MSK = 0xFF;
inline constexpr unsigned COMRX_VALUE_POS = 0;
inline constexpr std::uint8_t COMRX_VALUE = 0xFF;

// COMIEN: Interrupt and DMA request enables
inline constexpr std::uint8_t COMIEN_RVAL = 0x00;
inline constexpr std::uint8_t COMIEN_ERBFI_MSK = 0x01;
inline constexpr unsigned COMIEN_ERBFI_POS = 0;
inline constexpr std::uint8_t COMIEN_ERBFI = 0x01;
inline constexpr std::uint8_t COMIEN_ERBFI_DIS = 0x00;
inline constexpr std::uint8_t COMIEN_ERBFI_EN = 0x01;
inline constexpr std::uint8_t COMIEN_ETBEI_MSK = 0x02;
inline constexpr unsigned COMIEN_ETBEI_POS = 1;
inline constexpr std::uint8_t COMIEN_ETBEI = 0x02;
inline constexpr std::uint8_t COMIEN_ETBEI_DIS = 0x00;
inline constexpr std::uint8_t COMIEN_ETBEI_EN = 0x02;
inline constexpr std::uint8_t COMIEN_ELSI_MSK = 0x04;
inline constexpr unsigned COMIEN_ELSI_POS = 2;
inline constexpr std::uint8_t COMIEN_ELSI = 0x04;
inline constexpr std::uint8_t COMIEN_ELSI_DIS = 0x00;
inline constexpr std::uint8_t COMIEN_ELSI_EN = 0x04;
inline constexpr std::uint8_t COMIEN_EDSSI_MSK = 0x08;
inline constexpr unsigned COMIEN_EDSSI_POS = 3;
inline constexpr std::uint8_t COMIEN_EDSSI = 0x08;
inline constexpr std::uint8_t COMIEN_EDSSI_DIS = 0x00;
inline constexpr std::uint8_t COMIEN_EDSSI_EN = 0x08;
inline constexpr std::uint8_t COMIEN_EDMAT_MSK = 0x10;
inline constexpr unsigned COMIEN_EDMAT_POS = 4;
inline constexpr std::uint8_t COMIEN_EDMAT = 0x10;
inline constexpr std::uint8_t COMIEN_EDMAT_DIS = 0x00;
inline constexpr std::uint8_t COMIEN_EDMAT_EN = 0x10;
inline constexpr std::uint8_t COMIEN_EDMAR_MSK = 0x20;
inline constexpr unsigned COMIEN_EDMAR_POS = 5;
inline constexpr std::uint8_t COMIEN_EDMAR = 0x20;
inline constexpr std::uint8_t COMIEN_EDMAR_DIS = 0x00;
inline constexpr std::uint8_t COMIEN_EDMAR_EN = 0x20;

// COMIIR: Interrupt identification. NINT bit 0; STA bits 2..1
inline constexpr std::uint8_t COMIIR_RVAL = 0x01;
inline constexpr std::uint8_t COMIIR_NINT_MSK = 0x01;
inline constexpr unsigned COMIIR_NINT_POS = 0;
inline constexpr std::uint8_t COMIIR_NINT = 0x01;
inline constexpr std::uint8_t COMIIR_NINT_CLR = 0x00;
inline constexpr std::uint8_t COMIIR_NINT_SET = 0x01;
inline constexpr std::uint8_t COMIIR_STA_MSK = 0x06;
inline constexpr unsigned COMIIR_STA_POS = 1;
inline constexpr std::uint8_t COMIIR_STA = 0x06;
inline constexpr std::uint8_t COMIIR_STA_MODEMSTATUS = 0x00;
inline constexpr std::uint8_t COMIIR_STA_TXBUFEMPTY = 0x02;
inline constexpr std::uint8_t COMIIR_STA_RXBUFFULL = 0x04;
inline constexpr std::uint8_t COMIIR_STA_RXLINESTATUS = 0x06;

// COMLCR: Line control. WLS bits 1..0; STOP bit 2; PEN bit 3; EPS bit 4; SP bit 5; BRK bit 6
inline constexpr std::uint8_t COMLCR_RVAL = 0x00;
inline constexpr std::uint8_t COMLCR_WLS_MSK = 0x03;
inline constexpr unsigned COMLCR_WLS_POS = 0;
inline constexpr std::uint8_t COMLCR_WLS = 0x03;
inline constexpr std::uint8_t COMLCR_WLS_5BITS = 0x00;
inline constexpr std::uint8_t COMLCR_WLS_6BITS = 0x01;
inline constexpr std::uint8_t COMLCR_WLS_7BITS = 0x02;
inline constexpr std::uint8_t COMLCR_WLS_8BITS = 0x03;
inline constexpr std::uint8_t COMLCR_STOP_MSK = 0x04;
inline constexpr unsigned COMLCR_STOP_POS = 2;
inline constexpr std::uint8_t COMLCR_STOP = 0x04;
inline constexpr std::uint8_t COMLCR_STOP_DIS = 0x00;
inline constexpr std::uint8_t COMLCR_STOP_EN = 0x04;
inline constexpr std::uint8_t COMLCR_PEN_MSK = 0x08;
inline constexpr unsigned COMLCR_PEN_POS = 3;
inline constexpr std::uint8_t COMLCR_PEN = 0x08;
inline constexpr std::uint8_t COMLCR_PEN_DIS = 0x00;
inline constexpr std::uint8_t COMLCR_PEN_EN = 0x08;
inline constexpr std::uint8_t COMLCR_EPS_MSK = 0x10;
inline constexpr unsigned COMLCR_EPS_POS = 4;
inline constexpr std::uint8_t COMLCR_EPS = 0x10;
inline constexpr std::uint8_t COMLCR_EPS_DIS = 0x00;
inline constexpr std::uint8_t COMLCR_EPS_EN = 0x10;
inline constexpr std::uint8_t COMLCR_SP_MSK = 0x20;
inline constexpr unsigned COMLCR_SP_POS = 5;
inline constexpr std::uint8_t COMLCR_SP = 0x20;
inline constexpr std::uint8_t COMLCR_SP_DIS = 0x00;
inline constexpr std::uint8_t COMLCR_SP_EN = 0x20;
inline constexpr std::uint8_t COMLCR_BRK_MSK = 0x40;
inline constexpr unsigned COMLCR_BRK_POS = 6;
inline constexpr std::uint8_t COMLCR_BRK = 0x40;
inline constexpr std::uint8_t COMLCR_BRK_DIS = 0x00;
inline constexpr std::uint8_t COMLCR_BRK_EN = 0x40;

// COMMCR: Modem control. DTR bit 0; RTS bit 1; OUT2 bit 2; OUT1 bit 3; LOOPBACK bit 4
inline constexpr std::uint8_t COMMCR_RVAL = 0x00;
inline constexpr std::uint8_t COMMCR_DTR_MSK = 0x01;
inline constexpr unsigned COMMCR_DTR_POS = 0;
inline constexpr std::uint8_t COMMCR_DTR = 0x01;
inline constexpr std::uint8_t COMMCR_DTR_DIS = 0x00;
inline constexpr std::uint8_t COMMCR_DTR_EN = 0x01;
inline constexpr std::uint8_t COMMCR_RTS_MSK = 0x02;
inline constexpr unsigned COMMCR_RTS_POS = 1;
inline constexpr std::uint8_t COMMCR_RTS = 0x02;
inline constexpr std::uint8_t COMMCR_RTS_DIS = 0x00;
inline constexpr std::uint8_t COMMCR_RTS_EN = 0x02;
inline constexpr std::uint8_t COMMCR_OUT2_MSK = 0x04;
inline constexpr unsigned COMMCR_OUT2_POS = 2;
inline constexpr std::uint8_t COMMCR_OUT2 = 0x04;
inline constexpr std::uint8_t COMMCR_OUT2_DIS = 0x00;
inline constexpr std::uint8_t COMMCR_OUT2_EN = 0x04;
inline constexpr std::uint8_t COMMCR_OUT1_MSK = 0x08;
inline constexpr unsigned COMMCR_OUT1_POS = 3;
inline constexpr std::uint8_t COMMCR_OUT1 = 0x08;
inline constexpr std::uint8_t COMMCR_OUT1_DIS = 0x00;
inline constexpr std::uint8_t COMMCR_OUT1_EN = 0x08;
inline constexpr std::uint8_t COMMCR_LOOPBACK_MSK = 0x10;
inline constexpr unsigned COMMCR_LOOPBACK_POS = 4;
inline constexpr std::uint8_t COMMCR_LOOPBACK = 0x10;
inline constexpr std::uint8_t COMMCR_LOOPBACK_DIS = 0x00;
inline constexpr std::uint8_t COMMCR_LOOPBACK_EN = 0x10;

// COMLSR: Line status. DR bit 0; OE bit 1; PE bit 2; FE bit 3; BI bit 4; THRE bit 5; TEMT bit 6
inline constexpr std::uint8_t COMLSR_RVAL = 0x60;
inline constexpr std::uint8_t COMLSR_DR_MSK = 0x01;
inline constexpr unsigned COMLSR_DR_POS = 0;
inline constexpr std::uint8_t COMLSR_DR = 0x01;
inline constexpr std::uint8_t COMLSR_DR_CLR = 0x00;
inline constexpr std::uint8_t COMLSR_DR_SET = 0x01;
inline constexpr std::uint8_t COMLSR_OE_MSK = 0x02;
inline constexpr unsigned COMLSR_OE_POS = 1;
inline constexpr std::uint8_t COMLSR_OE = 0x02;
inline constexpr std::uint8_t COMLSR_OE_CLR = 0x00;
inline constexpr std::uint8_t COMLSR_OE_SET = 0x02;
inline constexpr std::uint8_t COMLSR_PE_MSK = 0x04;
inline constexpr unsigned COMLSR_PE_POS = 2;
inline constexpr std::uint8_t COMLSR_PE = 0x04;
inline constexpr std::uint8_t COMLSR_PE_CLR = 0x00;
inline constexpr std::uint8_t COMLSR_PE_SET = 0x04;
inline constexpr std::uint8_t COMLSR_FE_MSK = 0x08;
inline constexpr unsigned COMLSR_FE_POS = 3;
inline constexpr std::uint8_t COMLSR_FE = 0x08;
inline constexpr std::uint8_t COMLSR_FE_CLR = 0x00;
inline constexpr std::uint8_t COMLSR_FE_SET = 0x08;
inline constexpr std::uint8_t COMLSR_BI_MSK = 0x10;
inline constexpr unsigned COMLSR_BI_POS = 4;
inline constexpr std::uint8_t COMLSR_BI = 0x10;
inline constexpr std::uint8_t COMLSR_BI_CLR = 0x00;
inline constexpr std::uint8_t COMLSR_BI_SET = 0x10;
inline constexpr std::uint8_t COMLSR_THRE_MSK = 0x20;
inline constexpr unsigned COMLSR_THRE_POS = 5;
inline constexpr std::uint8_t COMLSR_THRE = 0x20;
inline constexpr std::uint8_t COMLSR_THRE_CLR = 0x00;
inline constexpr std::uint8_t COMLSR_THRE_SET = 0x20;
inline constexpr std::uint8_t COMLSR_TEMT_MSK = 0x40;
inline constexpr unsigned COMLSR_TEMT_POS = 6;
inline constexpr std::uint8_t COMLSR_TEMT = 0x40;
inline constexpr std::uint8_t COMLSR_TEMT_CLR = 0x00;
inline constexpr std::uint8_t COMLSR_TEMT_SET = 0x40;

// COMMSR: Modem status
inline constexpr std::uint8_t COMMSR_RVAL = 0x00;
inline constexpr std::uint8_t COMMSR_DCTS_MSK = 0x01;
inline constexpr unsigned COMMSR_DCTS_POS = 0;
inline constexpr std::uint8_t COMMSR_DCTS = 0x01;
inline constexpr std::uint8_t COMMSR_DCTS_CLR = 0x00;
inline constexpr std::uint8_t COMMSR_DCTS_SET = 0x01;
inline constexpr std::uint8_t COMMSR_DDSR_MSK = 0x02;
inline constexpr unsigned COMMSR_DDSR_POS = 1;
inline constexpr std::uint8_t COMMSR_DDSR = 0x02;
inline constexpr std::uint8_t COMMSR_DDSR_CLR = 0x00;
inline constexpr std::uint8_t COMMSR_DDSR_SET = 0x02;
inline constexpr std::uint8_t COMMSR_TERI_MSK = 0x04;
inline constexpr unsigned COMMSR_TERI_POS = 2;
inline constexpr std::uint8_t COMMSR_TERI = 0x04;
inline constexpr std::uint8_t COMMSR_TERI_CLR = 0x00;
inline constexpr std::uint8_t COMMSR_TERI_SET = 0x04;
inline constexpr std::uint8_t COMMSR_DDCD_MSK = 0x08;
inline constexpr unsigned COMMSR_DDCD_POS = 3;
inline constexpr std::uint8_t COMMSR_DDCD = 0x08;
inline constexpr std::uint8_t COMMSR_DDCD_CLR = 0x00;
inline constexpr std::uint8_t COMMSR_DDCD_SET = 0x08;
inline constexpr std::uint8_t COMMSR_CTS_MSK = 0x10;
inline constexpr unsigned COMMSR_CTS_POS = 4;
inline constexpr std::uint8_t COMMSR_CTS = 0x10;
inline constexpr std::uint8_t COMMSR_CTS_CLR = 0x00;
inline constexpr std::uint8_t COMMSR_CTS_SET = 0x10;
inline constexpr std::uint8_t COMMSR_DSR_MSK = 0x20;
inline constexpr unsigned COMMSR_DSR_POS = 5;
inline constexpr std::uint8_t COMMSR_DSR = 0x20;
inline constexpr std::uint8_t COMMSR_DSR_CLR = 0x00;
inline constexpr std::uint8_t COMMSR_DSR_SET = 0x20;
inline constexpr std::uint8_t COMMSR_RI_MSK = 0x40;
inline constexpr unsigned COMMSR_RI_POS = 6;
inline constexpr std::uint8_t COMMSR_RI = 0x40;
inline constexpr std::uint8_t COMMSR_RI_CLR = 0x00;
inline constexpr std::uint8_t COMMSR_RI_SET = 0x40;
inline constexpr std::uint8_t COMMSR_DCD_MSK = 0x80;
inline constexpr unsigned COMMSR_DCD_POS = 7;
inline constexpr std::uint8_t COMMSR_DCD = 0x80;
inline constexpr std::uint8_t COMMSR_DCD_CLR = 0x00;
inline constexpr std::uint8_t COMMSR_DCD_SET = 0x80;

// COMFBR: Fractional baud-rate divisor. DIVN bits 10..0; DIVM bits 12..11; ENABLE bit 15
inline constexpr std::uint16_t COMFBR_RVAL = 0x0000;
inline constexpr std::uint16_t COMFBR_DIVN_MSK = 0x07FF;
inline constexpr unsigned COMFBR_DIVN_POS = 0;
inline constexpr std::uint16_t COMFBR_DIVN = 0x07FF;
inline constexpr std::uint16_t COMFBR_DIVM_MSK = 0x1800;
inline constexpr unsigned COMFBR_DIVM_POS = 11;
inline constexpr std::uint16_t COMFBR_DIVM = 0x1800;
inline constexpr std::uint16_t COMFBR_ENABLE_MSK = 0x8000;
inline constexpr unsigned COMFBR_ENABLE_POS = 15;
inline constexpr std::uint16_t COMFBR_ENABLE = 0x8000;
inline constexpr std::uint16_t COMFBR_ENABLE_DIS = 0x0000;
inline constexpr std::uint16_t COMFBR_ENABLE_EN = 0x8000;

// COMDIV: Baud-rate divisor. VALUE bits 15..0
inline constexpr std::uint16_t COMDIV_RVAL = 0x0001;
inline constexpr std::uint16_t COMDIV_VALUE_MSK = 0xFFFF;
inline constexpr unsigned COMDIV_VALUE_POS = 0;
inline constexpr std::uint16_t COMDIV_VALUE = 0xFFFF;

// COMCON: UART control. DISABLE bit 0
inline constexpr std::uint8_t COMCON_RVAL = 0x00;
inline constexpr std::uint8_t COMCON_DISABLE_MSK = 0x01;
inline constexpr unsigned COMCON_DISABLE_POS = 0;
inline constexpr std::uint8_t COMCON_DISABLE = 0x01;
inline constexpr std::uint8_t COMCON_DISABLE_DIS = 0x00;
inline constexpr std::uint8_t COMCON_DISABLE_EN = 0x01;

// Bit-band alias words: one word access reads or writes one bit.
#define COMIEN_ERBFI_BBA (*(volatile unsigned int *) 0x420A0080u)
#define COMIEN_ETBEI_BBA (*(volatile unsigned int *) 0x420A0084u)
#define COMIEN_ELSI_BBA (*(volatile unsigned int *) 0x420A0088u)
#define COMIEN_EDSSI_BBA (*(volatile unsigned int *) 0x420A008Cu)
#define COMIEN_EDMAT_BBA (*(volatile unsigned int *) 0x420A0090u)
#define COMIEN_EDMAR_BBA (*(volatile unsigned int *) 0x420A0094u)
#define COMIIR_NINT_BBA (*(volatile unsigned int *) 0x420A0100u)
#define COMLCR_STOP_BBA (*(volatile unsigned int *) 0x420A0188u)
#define COMLCR_PEN_BBA (*(volatile unsigned int *) 0x420A018Cu)
#define COMLCR_EPS_BBA (*(volatile unsigned int *) 0x420A0190u)
#define COMLCR_SP_BBA (*(volatile unsigned int *) 0x420A0194u)
#define COMLCR_BRK_BBA (*(volatile unsigned int *) 0x420A0198u)
#define COMMCR_DTR_BBA (*(volatile unsigned int *) 0x420A0200u)
#define COMMCR_RTS_BBA (*(volatile unsigned int *) 0x420A0204u)
#define COMMCR_OUT2_BBA (*(volatile unsigned int *) 0x420A0208u)
#define COMMCR_OUT1_BBA (*(volatile unsigned int *) 0x420A020Cu)
#define COMMCR_LOOPBACK_BBA (*(volatile unsigned int *) 0x420A0210u)
#define COMLSR_DR_BBA (*(volatile unsigned int *) 0x420A0280u)
#define COMLSR_OE_BBA (*(volatile unsigned int *) 0x420A0284u)
#define COMLSR_PE_BBA (*(volatile unsigned int *) 0x420A0288u)
#define COMLSR_FE_BBA (*(volatile unsigned int *) 0x420A028Cu)
#define COMLSR_BI_BBA (*(volatile unsigned int *) 0x420A0290u)
#define COMLSR_THRE_BBA (*(volatile unsigned int *) 0x420A0294u)
#define COMLSR_TEMT_BBA (*(volatile unsigned int *) 0x420A0298u)
#define COMMSR_DCTS_BBA (*(volatile unsigned int *) 0x420A0300u)
#define COMMSR_DDSR_BBA (*(volatile unsigned int *) 0x420A0304u)
#define COMMSR_TERI_BBA (*(volatile unsigned int *) 0x420A0308u)
#define COMMSR_DDCD_BBA (*(volatile unsigned int *) 0x420A030Cu)
#define COMMSR_CTS_BBA (*(volatile unsigned int *) 0x420A0310u)
#define COMMSR_DSR_BBA (*(volatile unsigned int *) 0x420A0314u)
#define COMMSR_RI_BBA (*(volatile unsigned int *) 0x420A0318u)
#define COMMSR_DCD_BBA (*(volatile unsigned int *) 0x420A031Cu)
#define COMFBR_ENABLE_BBA (*(volatile unsigned int *) 0x420A04BCu)
#define COMCON_DISABLE_BBA (*(volatile unsigned int *) 0x420A0600u)

// ------------------------------------------------------------------------------------------------
// CLKCTL: Clock control: clock source, dividers and peripheral clock gating

struct QEL_CLKCTL_TypeDef {
  volatile std::uint16_t CLKCON0;  // Clock source, core divider and clock output
  const volatile std::uint16_t RESERVED0;
  volatile std::uint16_t CLKCON1;  // Peripheral clock dividers
  const volatile std::uint16_t RESERVED1[19];
  volatile std::uint16_t CLKDIS;  // Peripheral clock disable; a set bit gates the clock off
  const volatile std::uint16_t RESERVED2[497];
  volatile std::uint8_t XOSCCON;  // Crystal oscillator control
  const volatile std::uint8_t RESERVED3[51];
  volatile std::uint16_t CLKSYSDIV;  // System clock divide by 2
};
static_assert(offsetof(QEL_CLKCTL_TypeDef, CLKCON0) == 0x00);
static_assert(offsetof(QEL_CLKCTL_TypeDef, RESERVED0) == 0x02);
static_assert(offsetof(QEL_CLKCTL_TypeDef, CLKCON1) == 0x04);
static_assert(offsetof(QEL_CLKCTL_TypeDef, RESERVED1) == 0x06);
static_assert(offsetof(QEL_CLKCTL_TypeDef, CLKDIS) == 0x2C);
static_assert(offsetof(QEL_CLKCTL_TypeDef, RESERVED2) == 0x2E);
static_assert(offsetof(QEL_CLKCTL_TypeDef, XOSCCON) == 0x410);
static_assert(offsetof(QEL_CLKCTL_TypeDef, RESERVED3) == 0x411);
static_assert(offsetof(QEL_CLKCTL_TypeDef, CLKSYSDIV) == 0x444);
static_assert(sizeof(QEL_CLKCTL_TypeDef) == 0x446);

#define QEL_CLKCTL_ADDR 0x40002000u
#define pQEL_CLKCTL ((QEL_CLKCTL_TypeDef *) QEL_CLKCTL_ADDR)

// CLKCON0: Clock source, core divider and clock output
inline constexpr std::uint16_t CLKCON0_RVAL = 0x0000;
inline constexpr std::uint16_t CLKCON0_CD_MSK = 0x0007;
inline constexpr unsigned CLKCON0_CD_POS = 0;
inline constexpr std::uint16_t CLKCON0_CD = 0x0007;
inline constexpr std::uint16_t CLKCON0_CD_DIV1 = 0x0000;
inline constexpr std::uint16_t CLKCON0_CD_DIV2 = 0x0001;
inline constexpr std::uint16_t CLKCON0_CD_DIV4 = 0x0002;
inline constexpr std::uint16_t CLKCON0_CD_DIV8 = 0x0003;
inline constexpr std::uint16_t CLKCON0_CD_DIV16 = 0x0004;
inline constexpr std::uint16_t CLKCON0_CD_DIV32 = 0x0005;
inline constexpr std::uint16_t CLKCON0_CD_DIV64 = 0x0006;
inline constexpr std::uint16_t CLKCON0_CD_DIV128 = 0x0007;
inline constexpr std::uint16_t CLKCON0_CLKMUX_MSK = 0x0018;
inline constexpr unsigned CLKCON0_CLKMUX_POS = 3;
inline constexpr std::uint16_t CLKCON0_CLKMUX = 0x0018;
inline constexpr std::uint16_t CLKCON0_CLKMUX_HFOSC = 0x0000;
inline constexpr std::uint16_t CLKCON0_CLKMUX_LFXTAL = 0x0008;
inline constexpr std::uint16_t CLKCON0_CLKMUX_LFOSC = 0x0010;
inline constexpr std::uint16_t CLKCON0_CLKMUX_EXTCLK = 0x0018;
inline constexpr std::uint16_t CLKCON0_CLKOUT_MSK = 0x00E0;
inline constexpr unsigned CLKCON0_CLKOUT_POS = 5;
inline constexpr std::uint16_t CLKCON0_CLKOUT = 0x00E0;
inline constexpr std::uint16_t CLKCON0_CLKOUT_UCLKCG = 0x0000;
inline constexpr std::uint16_t CLKCON0_CLKOUT_UCLK = 0x0020;
inline constexpr std::uint16_t CLKCON0_CLKOUT_PCLK = 0x0040;
inline constexpr std::uint16_t CLKCON0_CLKOUT_HFOSC = 0x00A0;
inline constexpr std::uint16_t CLKCON0_CLKOUT_LFOSC = 0x00C0;
inline constexpr std::uint16_t CLKCON0_CLKOUT_LFXTAL = 0x00E0;

// CLKCON1: Peripheral clock dividers
inline constexpr std::uint16_t CLKCON1_RVAL = 0x0000;
inline constexpr std::uint16_t CLKCON1_SPI0CD_MSK = 0x0007;
inline constexpr unsigned CLKCON1_SPI0CD_POS = 0;
inline constexpr std::uint16_t CLKCON1_SPI0CD = 0x0007;
inline constexpr std::uint16_t CLKCON1_SPI0CD_DIV1 = 0x0000;
inline constexpr std::uint16_t CLKCON1_SPI0CD_DIV2 = 0x0001;
inline constexpr std::uint16_t CLKCON1_SPI0CD_DIV4 = 0x0002;
inline constexpr std::uint16_t CLKCON1_SPI0CD_DIV8 = 0x0003;
inline constexpr std::uint16_t CLKCON1_SPI0CD_DIV16 = 0x0004;
inline constexpr std::uint16_t CLKCON1_SPI0CD_DIV32 = 0x0005;
inline constexpr std::uint16_t CLKCON1_SPI0CD_DIV64 = 0x0006;
inline constexpr std::uint16_t CLKCON1_SPI0CD_DIV128 = 0x0007;
inline constexpr std::uint16_t CLKCON1_SPI1CD_MSK = 0x0038;
inline constexpr unsigned CLKCON1_SPI1CD_POS = 3;
inline constexpr std::uint16_t CLKCON1_SPI1CD = 0x0038;
inline constexpr std::uint16_t CLKCON1_SPI1CD_DIV1 = 0x0000;
inline constexpr std::uint16_t CLKCON1_SPI1CD_DIV2 = 0x0008;
inline constexpr std::uint16_t CLKCON1_SPI1CD_DIV4 = 0x0010;
inline constexpr std::uint16_t CLKCON1_SPI1CD_DIV8 = 0x0018;
inline constexpr std::uint16_t CLKCON1_SPI1CD_DIV16 = 0x0020;
inline constexpr std::uint16_t CLKCON1_SPI1CD_DIV32 = 0x0028;
inline constexpr std::uint16_t CLKCON1_SPI1CD_DIV64 = 0x0030;
inline constexpr std::uint16_t CLKCON1_SPI1CD_DIV128 = 0x0038;
inline constexpr std::uint16_t CLKCON1_I2CCD_MSK = 0x01C0;
inline constexpr unsigned CLKCON1_I2CCD_POS = 6;
inline constexpr std::uint16_t CLKCON1_I2CCD = 0x01C0;
inline constexpr std::uint16_t CLKCON1_I2CCD_DIV1 = 0x0000;
inline constexpr std::uint16_t CLKCON1_I2CCD_DIV2 = 0x0040;
inline constexpr std::uint16_t CLKCON1_I2CCD_DIV4 = 0x0080;
inline constexpr std::uint16_t CLKCON1_I2CCD_DIV8 = 0x00C0;
inline constexpr std::uint16_t CLKCON1_I2CCD_DIV16 = 0x0100;
inline constexpr std::uint16_t CLKCON1_I2CCD_DIV32 = 0x0140;
inline constexpr std::uint16_t CLKCON1_I2CCD_DIV64 = 0x0180;
inline constexpr std::uint16_t CLKCON1_I2CCD_DIV128 = 0x01C0;
inline constexpr std::uint16_t CLKCON1_UARTCD_MSK = 0x0E00;
inline constexpr unsigned CLKCON1_UARTCD_POS = 9;
inline constexpr std::uint16_t CLKCON1_UARTCD = 0x0E00;
inline constexpr std::uint16_t CLKCON1_UARTCD_DIV1 = 0x0000;
inline constexpr std::uint16_t CLKCON1_UARTCD_DIV2 = 0x0200;
inline constexpr std::uint16_t CLKCON1_UARTCD_DIV4 = 0x0400;
inline constexpr std::uint16_t CLKCON1_UARTCD_DIV8 = 0x0600;
inline constexpr std::uint16_t CLKCON1_UARTCD_DIV16 = 0x0800;
inline constexpr std::uint16_t CLKCON1_UARTCD_DIV32 = 0x0A00;
inline constexpr std::uint16_t CLKCON1_UARTCD_DIV64 = 0x0C00;
inline constexpr std::uint16_t CLKCON1_UARTCD_DIV128 = 0x0E00;
inline constexpr std::uint16_t CLKCON1_PWMCD_MSK = 0x7000;
inline constexpr unsigned CLKCON1_PWMCD_POS = 12;
inline constexpr std::uint16_t CLKCON1_PWMCD = 0x7000;
inline constexpr std::uint16_t CLKCON1_PWMCD_DIV1 = 0x0000;
inline constexpr std::uint16_t CLKCON1_PWMCD_DIV2 = 0x1000;
inline constexpr std::uint16_t CLKCON1_PWMCD_DIV4 = 0x2000;
inline constexpr std::uint16_t CLKCON1_PWMCD_DIV8 = 0x3000;
inline constexpr std::uint16_t CLKCON1_PWMCD_DIV16 = 0x4000;
inline constexpr std::uint16_t CLKCON1_PWMCD_DIV32 = 0x5000;
inline constexpr std::uint16_t CLKCON1_PWMCD_DIV64 = 0x6000;
inline constexpr std::uint16_t CLKCON1_PWMCD_DIV128 = 0x7000;

// CLKDIS: Peripheral clock disable; a set bit gates the clock off
inline constexpr std::uint16_t CLKDIS_RVAL = 0xFFFF;
inline constexpr std::uint16_t CLKDIS_DISSPI0CLK_MSK = 0x0001;
inline constexpr unsigned CLKDIS_DISSPI0CLK_POS = 0;
inline constexpr std::uint16_t CLKDIS_DISSPI0CLK = 0x0001;
inline constexpr std::uint16_t CLKDIS_DISSPI0CLK_DIS = 0x0000;
inline constexpr std::uint16_t CLKDIS_DISSPI0CLK_EN = 0x0001;
inline constexpr std::uint16_t CLKDIS_DISSPI1CLK_MSK = 0x0002;
inline constexpr unsigned CLKDIS_DISSPI1CLK_POS = 1;
inline constexpr std::uint16_t CLKDIS_DISSPI1CLK = 0x0002;
inline constexpr std::uint16_t CLKDIS_DISSPI1CLK_DIS = 0x0000;
inline constexpr std::uint16_t CLKDIS_DISSPI1CLK_EN = 0x0002;
inline constexpr std::uint16_t CLKDIS_DISI2CCLK_MSK = 0x0004;
inline constexpr unsigned CLKDIS_DISI2CCLK_POS = 2;
inline constexpr std::uint16_t CLKDIS_DISI2CCLK = 0x0004;
inline constexpr std::uint16_t CLKDIS_DISI2CCLK_DIS = 0x0000;
inline constexpr std::uint16_t CLKDIS_DISI2CCLK_EN = 0x0004;
inline constexpr std::uint16_t CLKDIS_DISUARTCLK_MSK = 0x0008;
inline constexpr unsigned CLKDIS_DISUARTCLK_POS = 3;
inline constexpr std::uint16_t CLKDIS_DISUARTCLK = 0x0008;
inline constexpr std::uint16_t CLKDIS_DISUARTCLK_DIS = 0x0000;
inline constexpr std::uint16_t CLKDIS_DISUARTCLK_EN = 0x0008;
inline constexpr std::uint16_t CLKDIS_DISPWMCLK_MSK = 0x0010;
inline constexpr unsigned CLKDIS_DISPWMCLK_POS = 4;
inline constexpr std::uint16_t CLKDIS_DISPWMCLK = 0x0010;
inline constexpr std::uint16_t CLKDIS_DISPWMCLK_DIS = 0x0000;
inline constexpr std::uint16_t CLKDIS_DISPWMCLK_EN = 0x0010;
inline constexpr std::uint16_t CLKDIS_DIST0CLK_MSK = 0x0020;
inline constexpr unsigned CLKDIS_DIST0CLK_POS = 5;
inline constexpr std::uint16_t CLKDIS_DIST0CLK = 0x0020;
inline constexpr std::uint16_t CLKDIS_DIST0CLK_DIS = 0x0000;
inline constexpr std::uint16_t CLKDIS_DIST0CLK_EN = 0x0020;
inline constexpr std::uint16_t CLKDIS_DIST1CLK_MSK = 0x0040;
inline constexpr unsigned CLKDIS_DIST1CLK_POS = 6;
inline constexpr std::uint16_t CLKDIS_DIST1CLK = 0x0040;
inline constexpr std::uint16_t CLKDIS_DIST1CLK_DIS = 0x0000;
inline constexpr std::uint16_t CLKDIS_DIST1CLK_EN = 0x0040;
inline constexpr std::uint16_t CLKDIS_DISDACCLK_MSK = 0x0080;
inline constexpr unsigned CLKDIS_DISDACCLK_POS = 7;
inline constexpr std::uint16_t CLKDIS_DISDACCLK = 0x0080;
inline constexpr std::uint16_t CLKDIS_DISDACCLK_DIS = 0x0000;
inline constexpr std::uint16_t CLKDIS_DISDACCLK_EN = 0x0080;
inline constexpr std::uint16_t CLKDIS_DISDMACLK_MSK = 0x0100;
inline constexpr unsigned CLKDIS_DISDMACLK_POS = 8;
inline constexpr std::uint16_t CLKDIS_DISDMACLK = 0x0100;
inline constexpr std::uint16_t CLKDIS_DISDMACLK_DIS = 0x0000;
inline constexpr std::uint16_t CLKDIS_DISDMACLK_EN = 0x0100;
inline constexpr std::uint16_t CLKDIS_DISADCCLK_MSK = 0x0200;
inline constexpr unsigned CLKDIS_DISADCCLK_POS = 9;
inline constexpr std::uint16_t CLKDIS_DISADCCLK = 0x0200;
inline constexpr std::uint16_t CLKDIS_DISADCCLK_DIS = 0x0000;
inline constexpr std::uint16_t CLKDIS_DISADCCLK_EN = 0x0200;

// XOSCCON: Crystal oscillator control. ENABLE bit 0; DIV2 bit 2
inline constexpr std::uint8_t XOSCCON_RVAL = 0x00;
inline constexpr std::uint8_t XOSCCON_ENABLE_MSK = 0x01;
inline constexpr unsigned XOSCCON_ENABLE_POS = 0;
inline constexpr std::uint8_t XOSCCON_ENABLE = 0x01;
inline constexpr std::uint8_t XOSCCON_ENABLE_DIS = 0x00;
inline constexpr std::uint8_t XOSCCON_ENABLE_EN = 0x01;
inline constexpr std::uint8_t XOSCCON_DIV2_MSK = 0x04;
inline constexpr unsigned XOSCCON_DIV2_POS = 2;
inline constexpr std::uint8_t XOSCCON_DIV2 = 0x04;
inline constexpr std::uint8_t XOSCCON_DIV2_DIS = 0x00;
inline constexpr std::uint8_t XOSCCON_DIV2_EN = 0x04;

// CLKSYSDIV: System clock divide by 2. DIV2EN bit 0
inline constexpr std::uint16_t CLKSYSDIV_RVAL = 0x0000;
inline constexpr std::uint16_t CLKSYSDIV_DIV2EN_MSK = 0x0001;
inline constexpr unsigned CLKSYSDIV_DIV2EN_POS = 0;
inline constexpr std::uint16_t CLKSYSDIV_DIV2EN = 0x0001;
inline constexpr std::uint16_t CLKSYSDIV_DIV2EN_DIS = 0x0000;
inline constexpr std::uint16_t CLKSYSDIV_DIV2EN_EN = 0x0001;

// Bit-band alias words: one word access reads or writes one bit.
#define CLKDIS_DISSPI0CLK_BBA (*(volatile unsigned int *) 0x42040580u)
#define CLKDIS_DISSPI1CLK_BBA (*(volatile unsigned int *) 0x42040584u)
#define CLKDIS_DISI2CCLK_BBA (*(volatile unsigned int *) 0x42040588u)
#define CLKDIS_DISUARTCLK_BBA (*(volatile unsigned int *) 0x4204058Cu)
#define CLKDIS_DISPWMCLK_BBA (*(volatile unsigned int *) 0x42040590u)
#define CLKDIS_DIST0CLK_BBA (*(volatile unsigned int *) 0x42040594u)
#define CLKDIS_DIST1CLK_BBA (*(volatile unsigned int *) 0x42040598u)
#define CLKDIS_DISDACCLK_BBA (*(volatile unsigned int *) 0x4204059Cu)
#define CLKDIS_DISDMACLK_BBA (*(volatile unsigned int *) 0x420405A0u)
#define CLKDIS_DISADCCLK_BBA (*(volatile unsigned int *) 0x420405A4u)
#define XOSCCON_ENABLE_BBA (*(volatile unsigned int *) 0x42048200u)
#define XOSCCON_DIV2_BBA (*(volatile unsigned int *) 0x42048208u)
#define CLKSYSDIV_DIV2EN_BBA (*(volatile unsigned int *) 0x42048880u)

// ------------------------------------------------------------------------------------------------
// WDT: Watchdog timer (timer 3)

struct QEL_WDT_TypeDef {
  volatile std::uint16_t T3LD;  // Load value
  const volatile std::uint16_t RESERVED0;
  volatile std::uint16_t T3VAL;  // Current count
  const volatile std::uint16_t RESERVED1;
  volatile std::uint16_t T3CON;  // Control
  const volatile std::uint16_t RESERVED2;
  volatile std::uint16_t T3CLRI;  // Clear interrupt / refresh
  const volatile std::uint16_t RESERVED3[5];
  volatile std::uint16_t T3STA;  // Status
};
static_assert(offsetof(QEL_WDT_TypeDef, T3LD) == 0x00);
static_assert(offsetof(QEL_WDT_TypeDef, RESERVED0) == 0x02);
static_assert(offsetof(QEL_WDT_TypeDef, T3VAL) == 0x04);
static_assert(offsetof(QEL_WDT_TypeDef, RESERVED1) == 0x06);
static_assert(offsetof(QEL_WDT_TypeDef, T3CON) == 0x08);
static_assert(offsetof(QEL_WDT_TypeDef, RESERVED2) == 0x0A);
static_assert(offsetof(QEL_WDT_TypeDef, T3CLRI) == 0x0C);
static_assert(offsetof(QEL_WDT_TypeDef, RESERVED3) == 0x0E);
static_assert(offsetof(QEL_WDT_TypeDef, T3STA) == 0x18);
static_assert(sizeof(QEL_WDT_TypeDef) == 0x1A);

#define QEL_WDT_ADDR 0x40002580u
#define pQEL_WDT ((QEL_WDT_TypeDef *) QEL_WDT_ADDR)

// T3LD: Load value. VALUE bits 15..0
inline constexpr std::uint16_t T3LD_RVAL = 0x1000;
inline constexpr std::uint16_t T3LD_VALUE_MSK = 0xFFFF;
inline constexpr unsigned T3LD_VALUE_POS = 0;
inline constexpr std::uint16_t T3LD_VALUE = 0xFFFF;

// T3VAL: Current count. VALUE bits 15..0
inline constexpr std::uint16_t T3VAL_RVAL = 0x1000;
inline constexpr std::uint16_t T3VAL_VALUE_MSK = 0xFFFF;
inline constexpr unsigned T3VAL_VALUE_POS = 0;
inline constexpr std::uint16_t T3VAL_VALUE = 0xFFFF;

// T3CON: Control. PD bit 0; IRQ bit 1; PRE bits 3..2; ENABLE bit 5; MOD bit 6
inline constexpr std::uint16_t T3CON_RVAL = 0x00E9;
inline constexpr std::uint16_t T3CON_PD_MSK = 0x0001;
inline constexpr unsigned T3CON_PD_POS = 0;
inline constexpr std::uint16_t T3CON_PD = 0x0001;
inline constexpr std::uint16_t T3CON_PD_DIS = 0x0000;
inline constexpr std::uint16_t T3CON_PD_EN = 0x0001;
inline constexpr std::uint16_t T3CON_IRQ_MSK = 0x0002;
inline constexpr unsigned T3CON_IRQ_POS = 1;
inline constexpr std::uint16_t T3CON_IRQ = 0x0002;
inline constexpr std::uint16_t T3CON_IRQ_DIS = 0x0000;
inline constexpr std::uint16_t T3CON_IRQ_EN = 0x0002;
inline constexpr std::uint16_t T3CON_PRE_MSK = 0x000C;
inline constexpr unsigned T3CON_PRE_POS = 2;
inline constexpr std::uint16_t T3CON_PRE = 0x000C;
inline constexpr std::uint16_t T3CON_PRE_DIV1 = 0x0000;
inline constexpr std::uint16_t T3CON_PRE_DIV16 = 0x0004;
inline constexpr std::uint16_t T3CON_PRE_DIV256 = 0x0008;
inline constexpr std::uint16_t T3CON_PRE_DIV4096 = 0x000C;
inline constexpr std::uint16_t T3CON_ENABLE_MSK = 0x0020;
inline constexpr unsigned T3CON_ENABLE_POS = 5;
inline constexpr std::uint16_t T3CON_ENABLE = 0x0020;
inline constexpr std::uint16_t T3CON_ENABLE_DIS = 0x0000;
inline constexpr std::uint16_t T3CON_ENABLE_EN = 0x0020;
inline constexpr std::uint16_t T3CON_MOD_MSK = 0x0040;
inline constexpr unsigned T3CON_MOD_POS = 6;
inline constexpr std::uint16_t T3CON_MOD = 0x0040;
inline constexpr std::uint16_t T3CON_MOD_FREERUN = 0x0000;
inline constexpr std::uint16_t T3CON_MOD_PERIODIC = 0x0040;

// T3CLRI: Clear interrupt / refresh. VALUE bits 15..0
inline constexpr std::uint16_t T3CLRI_RVAL = 0x0000;
inline constexpr std::uint16_t T3CLRI_VALUE_MSK = 0xFFFF;
inline constexpr unsigned T3CLRI_VALUE_POS = 0;
inline constexpr std::uint16_t T3CLRI_VALUE = 0xFFFF;
inline constexpr std::uint16_t T3CLRI_VALUE_CLR = 0xCCCC;

// T3STA: Status. IRQ bit 0; CLRI bit 1; LD bit 2; CON bit 3; LOCK bit 4
inline constexpr std::uint16_t T3STA_RVAL = 0x0020;
inline constexpr std::uint16_t T3STA_IRQ_MSK = 0x0001;
inline constexpr unsigned T3STA_IRQ_POS = 0;
inline constexpr std::uint16_t T3STA_IRQ = 0x0001;
inline constexpr std::uint16_t T3STA_IRQ_CLR = 0x0000;
inline constexpr std::uint16_t T3STA_IRQ_SET = 0x0001;
inline constexpr std::uint16_t T3STA_CLRI_MSK = 0x0002;
inline constexpr unsigned T3STA_CLRI_POS = 1;
inline constexpr std::uint16_t T3STA_CLRI = 0x0002;
inline constexpr std::uint16_t T3STA_CLRI_CLR = 0x0000;
inline constexpr std::uint16_t T3STA_CLRI_SET = 0x0002;
inline constexpr std::uint16_t T3STA_LD_MSK = 0x0004;
inline constexpr unsigned T3STA_LD_POS = 2;
inline constexpr std::uint16_t T3STA_LD = 0x0004;
inline constexpr std::uint16_t T3STA_LD_CLR = 0x0000;
inline constexpr std::uint16_t T3STA_LD_SET = 0x0004;
inline constexpr std::uint16_t T3STA_CON_MSK = 0x0008;
inline constexpr unsigned T3STA_CON_POS = 3;
inline constexpr std::uint16_t T3STA_CON = 0x0008;
inline constexpr std::uint16_t T3STA_CON_CLR = 0x0000;
inline constexpr std::uint16_t T3STA_CON_SET = 0x0008;
inline constexpr std::uint16_t T3STA_LOCK_MSK = 0x0010;
inline constexpr unsigned T3STA_LOCK_POS = 4;
inline constexpr std::uint16_t T3STA_LOCK = 0x0010;
inline constexpr std::uint16_t T3STA_LOCK_CLR = 0x0000;
inline constexpr std::uint16_t T3STA_LOCK_SET = 0x0010;

// Bit-band alias words: one word access reads or writes one bit.
#define T3CON_PD_BBA (*(volatile unsigned int *) 0x4204B100u)
#define T3CON_IRQ_BBA (*(volatile unsigned int *) 0x4204B104u)
#define T3CON_ENABLE_BBA (*(volatile unsigned int *) 0x4204B114u)
#define T3CON_MOD_BBA (*(volatile unsigned int *) 0x4204B118u)
#define T3STA_IRQ_BBA (*(volatile unsigned int *) 0x4204B300u)
#define T3STA_CLRI_BBA (*(volatile unsigned int *) 0x4204B304u)
#define T3STA_LD_BBA (*(volatile unsigned int *) 0x4204B308u)
#define T3STA_CON_BBA (*(volatile unsigned int *) 0x4204B30Cu)
#define T3STA_LOCK_BBA (*(volatile unsigned int *) 0x4204B310u)

// The alias words are 32-bit; a plain type keeps them readable in a debugger.
static_assert(sizeof(unsigned int) == 4, "bit-band alias words are 32 bits");
