#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace windows {

// The menu program's whole dynamic memory: 10000 bytes, shared by the save
// areas of the open windows. Windows close in the reverse order of opening,
// so blocks are granted and released like a stack.
inline constexpr std::size_t kSaveAreaBudget = 10000;

class SaveAreaBudget {
 public:
  explicit SaveAreaBudget(std::size_t capacity = kSaveAreaBudget)
      : memory_(std::make_unique<std::uint8_t[]>(capacity)), capacity_(capacity) {}

  // The largest block that can be granted in one piece.
  std::size_t LargestBlock() const { return capacity_ - used_; }

  // A block of `size` bytes, or nothing when it does not fit in one piece.
  std::uint8_t* Allocate(std::size_t size) {
    if (size > LargestBlock()) return nullptr;
    std::uint8_t* block = memory_.get() + used_;
    used_ += size;
    return block;
  }

  // Gives back the most recently granted block.
  void Release(std::size_t size) { used_ = size > used_ ? 0 : used_ - size; }

 private:
  std::unique_ptr<std::uint8_t[]> memory_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

}  // namespace windows
