// A device's hardware FIFO of bytes: a fixed number of places, oldest out first. Kept in the
// device's registers, so a status read counts it without walking any heap structure.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace velmor {

template <std::size_t Capacity>
class ByteFifo {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == Capacity; }
  std::uint8_t front() const { return bytes_[head_]; }
  // Callers check full() first: a hardware FIFO drops or refuses what does not fit.
  void push_back(std::uint8_t byte) { bytes_[(head_ + size_++) % Capacity] = byte; }
  void pop_front() {
    head_ = (head_ + 1) % Capacity;
    --size_;
  }
  void clear() { head_ = size_ = 0; }

 private:
  std::array<std::uint8_t, Capacity> bytes_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace velmor
