#include "board/korlith.hpp"

#include <cmath>

namespace velmor {

Korlith::Korlith(Pins& pins, Scheduler& scheduler)
    : pins_(pins), scheduler_(scheduler), input_(default_input(kDefaultVref)) {
  auto on_pin_change = [this](PinId pin, bool level, PinTime when) {
    on_pin(pin, level, when.tick);
  };
  watch_handles_.push_back(pins_.watch(kCnv, on_pin_change));
  // Only a falling SCK edge moves the output: a rising one is no one's business here. What a
  // falling one does is seen only through SDO, later, unless someone hears SDO or the read.
  watch_handles_.push_back(pins_.watch_changes_to(kSck, false, on_pin_change, [this] {
    return !read_listeners_.empty() || pins_.heard(kSdo, false) || pins_.heard(kSdo, true);
  }));
}

Korlith::~Korlith() {
  for (int handle : watch_handles_) pins_.unwatch(handle);
}

void Korlith::set_input(std::unique_ptr<AnalogSource> input) {
  input_ = std::move(input);
}

void Korlith::set_vref(double volts) {
  vref_ = volts;
}

std::uint32_t Korlith::code_for(double volts) const {
  const double scaled = std::floor(volts / vref_ * (1u << kBits));
  if (!(scaled > 0)) return 0;  // also NaN
  if (scaled >= kMaxCode) return kMaxCode;
  return static_cast<std::uint32_t>(scaled);
}

int Korlith::on_conversion(ConversionListener fn) {
  int handle = next_listener_++;
  listeners_.emplace_back(handle, std::move(fn));
  return handle;
}

int Korlith::on_read(ConversionListener fn) {
  int handle = next_listener_++;
  read_listeners_.emplace_back(handle, std::move(fn));
  return handle;
}

void Korlith::remove_listener(int handle) {
  auto same = [handle](const auto& entry) { return entry.first == handle; };
  std::erase_if(listeners_, same);
  std::erase_if(read_listeners_, same);
}

void Korlith::on_pin(PinId pin, bool level, Tick when) {
  if (pin == kCnv) {
    if (level) {
      release_sdo();
      if (!conversion_running(when)) start_conversion(when);
    } else {
      present_if_ready();
    }
  } else if (pin == kSck && !level && !pins_.level(kCnv)) {
    // A falling SCK edge during a read.
    if (conversion_running(when)) {
      if (!violation_this_read_) {
        violation_this_read_ = true;
        ++violations_;
      }
    } else if (presenting_) {
      shift_out();
    }
  }
}

bool Korlith::conversion_running(Tick now) const {
  return converting_ && now < conversion_end_;
}

void Korlith::start_conversion(Tick when) {
  const std::uint32_t code = code_for(input_->volts(ticks_to_seconds(when)));
  mode_ = pins_.level(kSdi) ? Mode::ThreeWire : Mode::Chain;
  converting_ = true;
  conversion_end_ = when + kConversionTime;
  result_ = code;
  result_ready_ = false;
  sampled_at_ = when;
  violation_this_read_ = mode_ == Mode::Chain;  // the board is wired for 3-wire CS mode only
  if (violation_this_read_) ++violations_;
  ++conversions_;
  last_code_ = code;
  end_timer_.schedule_at(conversion_end_);  // in place of one still pending
  for (auto [handle, fn] : std::vector(listeners_)) fn(code, when);  // a copy: fn may add one
}

void Korlith::present_if_ready() {
  const Tick now = scheduler_.now();
  if (converting_ && now >= conversion_end_) {
    converting_ = false;
    result_ready_ = true;
  }
  if (!result_ready_ || presenting_ || pins_.level(kCnv)) return;
  // CNV is low after the end of the conversion: the MSB goes out on SDO.
  result_ready_ = false;
  presenting_ = true;
  shift_ = result_;
  bits_out_ = 0;
  pins_.drive_external_after(kSdo, (shift_ >> (kBits - 1)) & 1, kOutputDelayPs);
}

void Korlith::shift_out() {
  const std::uint32_t in = mode_ == Mode::Chain && pins_.level(kSdi) ? 1 : 0;
  shift_ = ((shift_ << 1) | in) & kMaxCode;
  pins_.drive_external_after(kSdo, (shift_ >> (kBits - 1)) & 1, kOutputDelayPs);
  if (++bits_out_ == kBits) {
    ++reads_;
    for (auto [handle, fn] : std::vector(read_listeners_)) fn(result_, sampled_at_);
  }
}

void Korlith::release_sdo() {
  presenting_ = false;
  pins_.drive_external_after(kSdo, std::nullopt, kOutputDelayPs);
}

}  // namespace velmor
