#pragma once

#include <string_view>

#include "console/Codes.h"

namespace menu {

// Characters of a text read one at a time, as the settings reader takes
// them. The text ends at a character 26 or at its physical end.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // The next character without taking it; -1 at the end of the text.
  virtual int Peek() = 0;
  // Takes the character Peek shows.
  virtual void Advance() = 0;
};

// A text held in memory.
class StringTextSource : public TextSource {
 public:
  explicit StringTextSource(std::string_view text) : text_(text) {}
  int Peek() override {
    if (position_ >= text_.size() || text_[position_] == console::text::kEndOfText) return -1;
    return static_cast<unsigned char>(text_[position_]);
  }
  void Advance() override { ++position_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace menu
