#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;
inline constexpr int kBytesPerCell = 2;
inline constexpr int kRowBytes = kScreenWidth * kBytesPerCell;
inline constexpr int kScreenBytes = kScreenHeight * kRowBytes;

// The text screen's cells exactly as the PC keeps them: row after row from
// (1, 1), two bytes a cell, the code page 437 character first and the
// attribute byte second. The window stack copies whole rows in and out of it.
class ScreenBuffer {
 public:
  ScreenBuffer() { Fill(' ', 0x07); }

  void Fill(std::uint8_t character, std::uint8_t attribute) {
    for (std::size_t i = 0; i < bytes_.size(); i += kBytesPerCell) {
      bytes_[i] = character;
      bytes_[i + 1] = attribute;
    }
  }

  // Byte offset of cell (x, y), both counted from 1.
  static constexpr std::size_t Offset(int x, int y) {
    return (static_cast<std::size_t>(y - 1) * kScreenWidth + static_cast<std::size_t>(x - 1)) *
           kBytesPerCell;
  }

  std::uint8_t Character(int x, int y) const { return bytes_[Offset(x, y)]; }
  std::uint8_t Attribute(int x, int y) const { return bytes_[Offset(x, y) + 1]; }
  void SetCell(int x, int y, std::uint8_t character, std::uint8_t attribute) {
    bytes_[Offset(x, y)] = character;
    bytes_[Offset(x, y) + 1] = attribute;
  }

  std::uint8_t* CellPointer(int x, int y) { return bytes_.data() + Offset(x, y); }
  const std::uint8_t* CellPointer(int x, int y) const { return bytes_.data() + Offset(x, y); }

  bool operator==(const ScreenBuffer&) const = default;

 private:
  std::array<std::uint8_t, kScreenBytes> bytes_{};
};

}  // namespace console
