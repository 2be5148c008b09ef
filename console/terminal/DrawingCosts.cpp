/*
 * Turns the PC's attribute bytes into terminal styles and works out what changing between pens
 * costs. Set runs StyleOfAttribute over all 256 attributes and fills the tables that the class's
 * lookups read. PenChangeLength counts what AppendPenChange writes, and the two agree only while
 * the forms passed to the latter are those last given to Set.
 */
#include "console/terminal/DrawingCosts.h"

namespace console {

// Bits 0 to 3 are the text colour, 4 to 6 the background and 7 blink. 0x9C is thus text 12 on
// background 1, blinking; with eight colours the text becomes 4 with bold.
Style StyleOfAttribute(ColourDepth depth, std::uint8_t attribute) {
  const int text = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  Style style;
  style.blink = (attribute & 0x80) != 0;
  switch (depth) {
    case ColourDepth::kTrueColour:
    case ColourDepth::k256:
    case ColourDepth::k16:
      style.foreground = text;
      style.background = background;
      break;
    case ColourDepth::k8:
      style.foreground = text & 7;
      style.bold = text >= 8;
      style.background = background;
      break;
    case ColourDepth::kMonochrome:
      // Anything on a background shows in reverse, so that highlights and
      // bars stay visible; bright text on black shows bold.
      style.reverse = background != 0;
      style.bold = background == 0 && text >= 8;
      break;
  }
  return style;
}

void DrawingCosts::Set(ColourDepth depth, const DrawingForms& forms) {
  depth_ = depth;
  erasesInBackground_ = forms.erasesInBackground;
  lineDrawingOnLength_ = static_cast<int>(forms.lineDrawingOn.size());
  lineDrawingOffLength_ = static_cast<int>(forms.lineDrawingOff.size());
  // Remembered costs hold only for the old depth and forms, and the same keys would still find
  // them.
  penChanges_.fill({});
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    const Style style = StyleOfAttribute(depth, byte);
    styleCodes_[byte] = StyleCode(style);
    blankLooks_[byte] = style.reverse ? kReversedBlank | StyleCode(style) : BlankLook(style.background);
    glyphLengths_[byte] = static_cast<std::uint8_t>(forms.glyphs[byte].bytes.size());
    glyphLineDrawing_[byte] = forms.glyphs[byte].lineDrawing;
  }
}

int DrawingCosts::PenChangeLength(const Pen& from, const Pen& to) const {
  // An unknown starting style is allowed and costs a form with a reset; the target is dereferenced
  // unchecked.
  int length = StyleChangeLength(depth_, from.style, *to.style);
  if (from.lineDrawing != to.lineDrawing) length += to.lineDrawing ? lineDrawingOnLength_ : lineDrawingOffLength_;
  return length;
}

void DrawingCosts::AppendPenChange(std::string& out, const DrawingForms& forms, const Pen& from, const Pen& to) const {
  AppendStyleChange(out, depth_, from.style, *to.style);
  if (from.lineDrawing != to.lineDrawing) out += to.lineDrawing ? forms.lineDrawingOn : forms.lineDrawingOff;
}

}  // namespace console
