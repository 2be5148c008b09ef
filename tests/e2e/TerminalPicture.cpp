/*
 * Turns the emulator's screen back into the PC's cells and compares them with a stored picture.
 * ReadBack converts each cell's glyph and colours and notes the first cell that the PC could not
 * have shown; PictureDifference reports that cell before it compares anything.
 */
#include "tests/e2e/TerminalPicture.h"

#include <optional>

#include "console/CodePage437.h"
#include "console/PcTables.h"

namespace e2e {

namespace {

// The first code point of a UTF-8 glyph.
char32_t FirstCodePoint(const std::string& text) {
  // Gives 0 past the end, so an empty or shortened text is never read out of bounds.
  const auto byte = [&text](std::size_t i) {
    return i < text.size() ? static_cast<char32_t>(static_cast<unsigned char>(text[i])) : char32_t{0};
  };
  const char32_t lead = byte(0);
  if (lead < 0x80) return lead;
  if (lead < 0xE0) return ((lead & 0x1F) << 6) | (byte(1) & 0x3F);
  // E2 95 94 gives 0x2000 | 0x540 | 0x14 = 0x2554.
  if (lead < 0xF0) return ((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  return ((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
}

// The CGA colour number of an exact RGB colour, or `fallback` for the
// terminal's default colour.
std::optional<int> ColourNumber(const Colour& colour, int fallback) {
  if (colour.isDefault) return fallback;
  for (std::size_t number = 0; number < console::kCgaPalette.size(); ++number) {
    const console::Rgb rgb = console::kCgaPalette[number];
    if (colour.red == rgb.red && colour.green == rgb.green && colour.blue == rgb.blue) return static_cast<int>(number);
  }
  return std::nullopt;
}

std::string Where(int x, int y) { return "row " + std::to_string(y) + ", column " + std::to_string(x); }

}  // namespace

ReadBackScreen ReadBack(const PtyTerminal& terminal) {
  ReadBackScreen shown;
  for (int y = 1; y <= console::kScreenHeight; ++y) {
    for (int x = 1; x <= console::kScreenWidth; ++x) {
      const Cell cell = terminal.CellAt(x, y);
      const std::optional<std::uint8_t> character = console::CodePage437FromUnicode(FirstCodePoint(cell.text));
      const std::optional<int> text = ColourNumber(cell.foreground, 7);
      const std::optional<int> background = ColourNumber(cell.background, 0);
      std::string wrong;
      if (!character) wrong = "the glyph \"" + cell.text + "\", which code page 437 lacks";
      else if (!text || !background) wrong = "a colour outside the CGA palette";
      else if (*background > 7) wrong = "a bright background";
      else if (cell.bold || cell.reverse) wrong = "bold or reverse video";
      if (!wrong.empty()) {
        // Only the first bad cell is kept; later ones are skipped without a message.
        if (shown.error.empty()) shown.error = Where(x, y) + " shows " + wrong;
        continue;
      }
      // Text 14 on background 1 gives 30, or 158 with blink. A background above 7 would spill into
      // the blink bit, which is why it is refused above.
      const int attribute = *text + 16 * *background + (cell.blink ? 0x80 : 0);
      shown.screen.SetCell(x, y, *character, static_cast<std::uint8_t>(attribute));
    }
  }
  return shown;
}

std::string PictureDifference(const ReadBackScreen& shown, const testing_support::PictureFile& picture) {
  // Skipped cells were never set in shown.screen, so a comparison would mislead.
  if (!shown.error.empty()) return "the terminal's " + shown.error;
  return testing_support::PictureDifference(shown.screen, picture, testing_support::CellComparison::kAsSeen);
}

}  // namespace e2e
