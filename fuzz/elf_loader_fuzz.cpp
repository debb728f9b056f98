// The ELF loader on arbitrary files. A file is either refused with an ElfError (any other
// exception or a crash is a fault) or loaded; a loaded image then takes a power-on reset from
// its own vector table and runs a few hundred instructions.
#include <cstddef>
#include <cstdint>

#include "board/board.hpp"
#include "core/elf_loader.hpp"
#include "memory_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static velmor::Board board;
  static velmor::fuzz::MemoryFile file;
  file.assign(data, size);
  try {
    board.load_firmware(file.path());
  } catch (const velmor::ElfError&) {
    return 0;
  }
  board.machine().run_instructions(300);
  return 0;
}
