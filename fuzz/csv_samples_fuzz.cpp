// Sample files for --input csv:FILE, with arbitrary contents. A file is either refused with
// an InputFileError or gives a source that the converter samples at a few instants.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "board/analog_source.hpp"
#include "converter_check.hpp"
#include "memory_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static velmor::fuzz::MemoryFile file;
  file.assign(data, size);
  std::unique_ptr<velmor::AnalogSource> source;
  try {
    source = velmor::parse_input_source("csv:" + file.path(), velmor::kDefaultVref, 1);
  } catch (const velmor::InputFileError&) {
    return 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }
  velmor::fuzz::convert_at_instants(*source);
  return 0;
}
