// Board bring-up: the pins, SPI0 and the UART as the conversion read and the report need them.
// main calls KorlithINIT, then UARTINIT, once after reset, after the clock set-up.
#pragma once

// P1.0, P1.2 and P1.3 to GPIO, P1.2 and P1.3 outputs driven high; then SPI0INIT.
void KorlithINIT(void);

// P1.4 to P1.7 to their SPI0 functions; SPI0 master, mode 1 (CPOL 0, CPHA 1), MSB first,
// transfer started by a SPITX write, divider 7.
void SPI0INIT(void);

// P0.1 and P0.2 to the UART; 9600 baud, 8 data bits, no parity, 1 stop bit; every interrupt
// source and both DMA requests enabled in COMIEN.
void UARTINIT(void);
