// Splitting an option's argument text at spaces.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace QuorvixLog {

// At most Capacity arguments of one option line. A line with more is only
// ever reported as "too many", so splitting stops once Capacity + 1 are seen;
// a megabyte of words costs one pass and no allocation.
template <std::size_t Capacity>
class ArgumentList {
 public:
  // Runs of spaces separate; leading and trailing spaces give no empty
  // arguments; tabs are ordinary characters.
  explicit ArgumentList(std::string_view text) {
    std::size_t position = 0;
    while (true) {
      position = text.find_first_not_of(' ', position);
      if (position == std::string_view::npos) return;
      if (count_ == Capacity) {
        tooMany_ = true;
        return;
      }
      const std::size_t end = text.find(' ', position);
      const std::size_t length = (end == std::string_view::npos ? text.size() : end) - position;
      items_[count_++] = text.substr(position, length);
      if (end == std::string_view::npos) return;
      position = end;
    }
  }

  // Only meaningful when !tooMany().
  std::size_t size() const { return count_; }
  bool tooMany() const { return tooMany_; }
  std::string_view operator[](std::size_t index) const { return items_[index]; }

 private:
  std::array<std::string_view, Capacity> items_{};
  std::size_t count_ = 0;
  bool tooMany_ = false;
};

}  // namespace QuorvixLog
