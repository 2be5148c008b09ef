#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/ScreenBuffer.h"
#include "console/terminal/ColourDepth.h"
#include "console/terminal/ControlSequences.h"
#include "console/terminal/DrawingForms.h"

namespace console {

// What a cell shows, as one number: equal numbers look the same. A blank
// shows only its background, unless reversed, when its text colour fills it.
inline constexpr int kBlankLook = 1 << 30;      // | background + 1
inline constexpr int kReversedBlank = 1 << 29;  // | style code
inline constexpr int kUnknownLook = -1;         // matches nothing
inline int BlankLook(int background) { return kBlankLook | (background + 1); }
inline bool IsBlankLook(int look) { return look != kUnknownLook && (look & kBlankLook) != 0; }
inline int BackgroundOfBlank(int look) { return (look & 0xFF) - 1; }
inline bool IsBlankCharacter(std::uint8_t character) { return character == ' ' || character == 0 || character == 255; }

// A style as twelve bits, one value for each style: the colours plus one
// (5 and 4 bits), then bold, blink and reverse.
inline int StyleCode(const Style& style) {
  return (style.foreground + 1) | (style.background + 1) << 5 | (style.bold ? 1 << 9 : 0) |
         (style.blink ? 1 << 10 : 0) | (style.reverse ? 1 << 11 : 0);
}
inline Style StyleOfCode(int code) {
  return {(code & 0x1F) - 1, ((code >> 5) & 0xF) - 1, (code & 1 << 9) != 0, (code & 1 << 10) != 0,
          (code & 1 << 11) != 0};
}

// What decides how the next character is drawn: the SGR state and the
// character set; as one number, a key, for the search's tables.
struct Pen {
  std::optional<Style> style;  // nothing: unknown
  bool lineDrawing = false;
  bool operator==(const Pen&) const = default;

  static constexpr int kLineDrawingBit = 1 << 12;
  static constexpr int kUnknownBit = 1 << 13;
  int Key() const { return (style ? StyleCode(*style) : kUnknownBit) | (lineDrawing ? kLineDrawingBit : 0); }
  static Pen OfKey(int key) {
    Pen pen;
    if ((key & kUnknownBit) == 0) pen.style = StyleOfCode(key & 0xFFF);
    pen.lineDrawing = (key & kLineDrawingBit) != 0;
    return pen;
  }
};

// What drawing costs on a terminal of one colour depth and one set of
// forms, and how each attribute looks there: worked out once, when the
// forms are set, so that a frame only looks them up.
class DrawingCosts {
 public:
  DrawingCosts(ColourDepth depth, const DrawingForms& forms) { Set(depth, forms); }
  void Set(ColourDepth depth, const DrawingForms& forms);

  ColourDepth Depth() const { return depth_; }
  Style StyleOf(std::uint8_t attribute) const { return StyleOfCode(styleCodes_[attribute]); }
  int LookOf(std::uint8_t character, std::uint8_t attribute) const {
    return IsBlankCharacter(character) ? blankLooks_[attribute] : character << 12 | styleCodes_[attribute];
  }
  int GlyphLength(std::uint8_t character) const { return glyphLengths_[character]; }
  bool GlyphInLineDrawing(std::uint8_t character) const { return glyphLineDrawing_[character]; }

  // The bytes from one pen to another, whose style must be known; by
  // their keys, remembered for the pens that frames use again and again.
  int PenChangeLength(const Pen& from, const Pen& to) const;
  int PenChangeLength(int fromKey, int toKey) const {
    const int key = fromKey << 14 | toKey;
    // Fibonacci hashing: the pens of a frame differ in few bits, which a
    // plain sum would crowd into few places.
    PenChange& known = penChanges_[static_cast<std::uint32_t>(key) * 2654435761u >> (32 - kPenChangeBits)];
    if (known.key != key) known = {key, PenChangeLength(Pen::OfKey(fromKey), Pen::OfKey(toKey))};
    return known.cost;
  }
  void AppendPenChange(std::string& out, const DrawingForms& forms, const Pen& from, const Pen& to) const;

  // An erase shows the pen's background.
  bool Erasable(const Style& style) const { return !style.reverse && (erasesInBackground_ || style.background < 0); }

 private:
  ColourDepth depth_ = ColourDepth::kMonochrome;
  bool erasesInBackground_ = false;
  int lineDrawingOnLength_ = 0;
  int lineDrawingOffLength_ = 0;
  std::array<int, 256> styleCodes_{};
  std::array<int, 256> blankLooks_{};
  std::array<std::uint8_t, 256> glyphLengths_{};
  std::array<bool, 256> glyphLineDrawing_{};
  struct PenChange {
    int key = -1;
    int cost = 0;
  };
  static constexpr int kPenChangeBits = 7;
  static constexpr int kPenChangesKept = 1 << kPenChangeBits;
  mutable std::array<PenChange, kPenChangesKept> penChanges_{};
};

// How a terminal's depth shows a cell of a given attribute.
Style StyleOfAttribute(ColourDepth depth, std::uint8_t attribute);

}  // namespace console
