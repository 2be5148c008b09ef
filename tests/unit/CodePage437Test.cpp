/*
 * Checks the code page in both directions: from a code to its glyph as UTF-8 text, and from a
 * Unicode code point back to the code. The last test joins the two by decoding the glyphs by hand
 * and asking for the code they came from.
 */
#include "console/CodePage437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace console {
namespace {

TEST(CodePage437, EveryCodeHasAGlyphAndTheVisibleOnesAreDistinct) {
  std::set<std::string> glyphs;
  for (int code = 0; code < 256; ++code) {
    const std::string_view glyph = Utf8Glyph(static_cast<std::uint8_t>(code));
    ASSERT_FALSE(glyph.empty()) << code;
    // No glyph is a control character that a terminal would act on.
    EXPECT_GE(static_cast<unsigned char>(glyph.front()), 0x20) << code;
    EXPECT_NE(static_cast<unsigned char>(glyph.front()), 0x7F) << code;
    // Code 0 shows a space just as 32 does, and 255 is the no-break space, so these blanks stay
    // out of the set. For the rest, insert gives false in second when a glyph repeats.
    if (code != 0 && code != 32 && code != 255) {
      EXPECT_TRUE(glyphs.insert(std::string(glyph)).second) << code;
    }
  }
}

TEST(CodePage437, KnownGlyphs) {
  struct Case {
    int code;
    const char* utf8;
  };
  const Case cases[] = {
      {0, " "},          {1, "\u263A"},    {7, "\u2022"},    {13, "\u266A"},  {24, "\u2191"},
      {25, "\u2193"},    {27, "\u2190"},   {65, "A"},        {127, "\u2302"}, {130, "\u00E9"},
      {186, "\u2551"},   {187, "\u2557"},  {188, "\u255D"},  {200, "\u255A"}, {201, "\u2554"},
      {205, "\u2550"},   {217, "\u2518"},  {219, "\u2588"},  {224, "\u03B1"}, {254, "\u25A0"},
      {255, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Glyph(static_cast<std::uint8_t>(c.code)), c.utf8) << c.code;
}

TEST(CodePage437, TypedCharactersMapBackToTheirCodes) {
  for (int code = 1; code < 256; ++code) {
    if (code == 32) continue;
    const std::string_view glyph = Utf8Glyph(static_cast<std::uint8_t>(code));
    const auto byte = [&glyph](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(glyph[i])); };
    char32_t codePoint = 0;
    // The lead byte tells the length: below 0x80 one byte, below 0xE0 two, else three. For code
    // 130 the bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
    const char32_t lead = byte(0);
    if (lead < 0x80) codePoint = lead;
    else if (lead < 0xE0) codePoint = ((lead & 0x1F) << 6) | (byte(1) & 0x3F);
    else codePoint = ((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    EXPECT_EQ(CodePage437FromUnicode(codePoint), code) << code;
  }
  EXPECT_EQ(CodePage437FromUnicode(0x20AC), std::nullopt);  // the euro sign is not on the page
}

}  // namespace
}  // namespace console
