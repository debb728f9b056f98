// The --input parser on arbitrary text. A text is either refused (std::invalid_argument, or
// InputFileError for a csv: file) or gives a source whose voltages the converter turns into codes at a few instants.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "board/analog_source.hpp"
#include "converter_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A csv: term reads the file it names; a name with a directory in it could be a device that
  // blocks. Sample files have a target of their own.
  if (text.find("csv:") != std::string_view::npos && text.find('/') != std::string_view::npos) {
    return 0;
  }
  std::unique_ptr<velmor::AnalogSource> source;
  try {
    source = velmor::parse_input_source(text, velmor::kDefaultVref, 1);
  } catch (const std::invalid_argument&) {
    return 0;
  } catch (const velmor::InputFileError&) {
    return 0;
  }
  velmor::fuzz::convert_at_instants(*source);
  return 0;
}
