// Korlith converter front end: one conversion read in 3-wire CS mode over SPI0.
//
// Wiring: P1.3 is the conversion-start line (also low while the result is clocked out),
// P1.2 is held high, SPI0 on P1.4 to P1.7 reads the result, most significant bit first.
#pragma once

// Starts a conversion, clocks in three bytes and returns the 18-bit code (0 to 0x3FFFF):
// the first 18 of the 24 bits received. Blocks until the three bytes have arrived.
unsigned int CSmode_3Wire(void);

// The pause between the rising and the falling edge of the conversion-start pulse.
void ConversionDelay(void);
