/*
 * Translates a browser keydown into the input event of a PC keyboard, and decides separately
 * whether the browser may act on it too. InputFromBrowserKey tries its cases from the most
 * specific to the plain character, and the first that fits wins, so their order is part of the
 * mapping. Typed text comes from the key's character, while Alt combinations go by the physical
 * key. LeftToBrowser shares the break and AltGr tests, so both functions agree on those keys.
 */
#include "console/web/BrowserKeys.h"

#include <array>
#include <utility>

#include "console/CodePage437.h"
#include "console/ScanCodes.h"
#include "console/Utf8.h"

namespace console {

namespace {

std::optional<NamedKey> NamedKeyOf(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, NamedKey>, 23> kNames = {{
      {"F1", NamedKey::kF1},         {"F2", NamedKey::kF2},           {"F3", NamedKey::kF3},
      {"F4", NamedKey::kF4},         {"F5", NamedKey::kF5},           {"F6", NamedKey::kF6},
      {"F7", NamedKey::kF7},         {"F8", NamedKey::kF8},           {"F9", NamedKey::kF9},
      {"F10", NamedKey::kF10},       {"F11", NamedKey::kF11},         {"F12", NamedKey::kF12},
      {"ArrowUp", NamedKey::kUp},    {"ArrowDown", NamedKey::kDown},  {"ArrowLeft", NamedKey::kLeft},
      {"ArrowRight", NamedKey::kRight}, {"Home", NamedKey::kHome},    {"End", NamedKey::kEnd},
      {"PageUp", NamedKey::kPageUp}, {"PageDown", NamedKey::kPageDown}, {"Insert", NamedKey::kInsert},
      {"Delete", NamedKey::kDelete}, {"Clear", NamedKey::kCentre},  // the keypad's 5 without Num Lock
  }};
  for (const auto& [name, named] : kNames) {
    if (name == key) return named;
  }
  return std::nullopt;
}

// The character that the physical key `code` bears on a US keyboard, as
// the PC's Alt scan codes are numbered by it.
std::optional<char> UsKeyOf(std::string_view code) {
  // "KeyA" gives 'A', in upper case whatever Shift says; the size test comes first so that code[3]
  // exists.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
  static constexpr std::array<std::pair<std::string_view, char>, 11> kPunctuation = {{
      {"Minus", '-'}, {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'},
      {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'}, {"Backslash", '\\'},
      {"Comma", ','}, {"Period", '.'}, {"Slash", '/'},
  }};
  for (const auto& [name, character] : kPunctuation) {
    if (name == code) return character;
  }
  return std::nullopt;
}

// The code point of a key that is exactly one character, or nothing.
std::optional<char32_t> SingleCodePoint(std::string_view text) { return DecodeUtf8(text); }

bool IsLatinLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The letter a Ctrl combination means: the typed one, or on a layout
// without Latin letters the US letter of the physical key.
std::optional<char> CtrlLetter(const BrowserKey& key) {
  // Setting bit 0x20 makes an ASCII letter lower case: 'C' (0x43) becomes 'c' (0x63).
  if (const auto c = SingleCodePoint(key.key); c && IsLatinLetter(*c)) return static_cast<char>(*c | 0x20);
  if (const auto us = UsKeyOf(key.code); us && *us >= 'A' && *us <= 'Z') return static_cast<char>(*us | 0x20);
  return std::nullopt;
}

bool IsBreak(const BrowserKey& key) {
  if (!key.ctrl) return false;
  if (key.key == "Cancel" || key.code == "Pause") return true;
  // Alt rules the letter out, since Ctrl and Alt together may be AltGr typing a character. An
  // empty CtrlLetter compares unequal to 'c'.
  return !key.alt && CtrlLetter(key) == 'c';
}

// AltGr arrives as Ctrl and Alt together with the character it types.
bool IsAltGraphCharacter(const BrowserKey& key) {
  const auto c = SingleCodePoint(key.key);
  return key.ctrl && key.alt && c && *c >= 0x20;
}

// Alt wins over Ctrl for Enter and Backspace, and Ctrl over Shift for Tab. The unchecked
// dereferences rely on AltScanCode having an entry for '\r' and '\b'.
std::optional<InputEvent> EditingKey(const BrowserKey& key) {
  if (key.key == "Enter") {
    if (key.alt) return InputEvent::Extended(*AltScanCode('\r'));
    return InputEvent::Character(key.ctrl ? 10 : 13);
  }
  if (key.key == "Escape") return InputEvent::Character(27);
  if (key.key == "Backspace") {
    if (key.alt) return InputEvent::Extended(*AltScanCode('\b'));
    return InputEvent::Character(key.ctrl ? 127 : 8);
  }
  if (key.key == "Tab") {
    if (key.ctrl) return InputEvent::Extended(148);
    if (key.shift) return InputEvent::Extended(15);
    return InputEvent::Character(9);
  }
  return std::nullopt;
}

std::optional<InputEvent> CtrlCharacter(const BrowserKey& key) {
  // Letters map to 1 to 26: 'a' gives 1, 'm' gives 13, 'z' gives 26.
  if (const auto letter = CtrlLetter(key)) return InputEvent::Character(static_cast<std::uint8_t>(*letter - 'a' + 1));
  if (key.key == "[") return InputEvent::Character(27);
  if (key.key == "\\") return InputEvent::Character(28);
  if (key.key == "]") return InputEvent::Character(29);
  return std::nullopt;
}

}  // namespace

std::optional<InputEvent> InputFromBrowserKey(const BrowserKey& key) {
  if (key.meta) return std::nullopt;
  // Must come before the Ctrl case below, which would turn Ctrl-C into the character 3.
  if (IsBreak(key)) return InputEvent::Break();
  // Named and editing keys handle their own modifiers, so they are taken before the general Alt
  // and Ctrl cases: Alt+F1 never reaches UsKeyOf.
  if (const auto named = NamedKeyOf(key.key)) return NamedKeyEvent(*named, {key.shift, key.alt, key.ctrl});
  if (const auto editing = EditingKey(key)) return editing;
  // An AltGr character skips both modifier cases and is typed as itself: Ctrl and Alt with "@"
  // gives "@", not an Alt scan code.
  if (!IsAltGraphCharacter(key)) {
    if (key.alt) {
      // The physical key decides, so the layout and whatever character Alt produces do not matter:
      // "KeyQ" is looked up as 'Q'.
      const auto us = UsKeyOf(key.code);
      if (!us) return std::nullopt;
      const auto scanCode = AltScanCode(*us);
      if (!scanCode) return std::nullopt;
      return InputEvent::Extended(*scanCode);
    }
    if (key.ctrl) return CtrlCharacter(key);
  }
  const auto codePoint = SingleCodePoint(key.key);
  // Names longer than one character that no case above took, such as "Shift", end here.
  if (!codePoint) return std::nullopt;
  if (const auto code = CodePage437FromUnicode(*codePoint)) return InputEvent::Character(*code);
  return std::nullopt;
}

bool LeftToBrowser(const BrowserKey& key) {
  if (key.meta) return true;
  if (key.key == "F5" || key.key == "F11" || key.key == "F12") return true;
  // Both kinds have Ctrl set, so without this test the last line would give them to the browser.
  if (IsBreak(key) || IsAltGraphCharacter(key)) return false;
  // Ctrl+A is therefore left to the browser although InputFromBrowserKey also makes it the
  // character 1.
  return key.ctrl || key.alt;
}

}  // namespace console
