// An output file (--vcd, --trace) written beside its destination and renamed into place only
// when the run succeeds, so a failed run never leaves a half-written file over a good one.
#pragma once
#include <filesystem>
#include <fstream>

namespace velmor::cli {

class OutputFile {
 public:
  // Creates the temporary file now, so an unwritable directory is reported before the run.
  // Throws std::runtime_error naming the file and the reason.
  explicit OutputFile(std::filesystem::path destination);
  ~OutputFile();  // removes the temporary file unless commit() ran
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& stream() { return stream_; }
  const std::filesystem::path& destination() const { return destination_; }
  // Flushes, closes and renames over the destination. Throws on a write error (disk full).
  void commit();

 private:
  std::filesystem::path destination_;
  std::filesystem::path temporary_;
  std::ofstream stream_;
  bool committed_ = false;
};

}  // namespace velmor::cli
