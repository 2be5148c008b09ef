#include "console/terminal/GlyphTable.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <cstdlib>
#include <cwchar>
#include <langinfo.h>
#include <strings.h>

#include "console/CodePage437.h"

namespace console {

namespace {

// One ASCII character a code for the characters that a locale's set lacks,
// chosen to keep a frame a frame and a word readable: accents dropped,
// shades and blocks as '#', single and double lines as - | +.
constexpr std::string_view kStandIns =
    " oo*****#o#mfdd*><|!PS-|^v><L-^v"                                   // 0 to 31
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 32 to 95
    "`abcdefghijklmnopqrstuvwxyz{|}~^"                                   // 96 to 127
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--42!<>"                   // 128 to 175
    "###|++++++|+++++++++-++++++++-+++++++++++++#####"                   // 176 to 223
    "aBGpSsutFOOd8fen=+><||/~o..vn2# ";                                  // 224 to 255
// The table is indexed by the character code with no bounds check, so its six rows must add up to
// exactly 256.
static_assert(kStandIns.size() == 256);

// The VT100 line-drawing character that stands for a code page 437 frame,
// shade or symbol character, where there is one.
char LineDrawingOf(std::uint8_t character) {
  switch (character) {
    case 196: case 205: return 'q';  // horizontal lines
    case 179: case 186: return 'x';  // vertical lines
    case 218: case 201: case 213: case 214: return 'l';
    case 191: case 187: case 184: case 183: return 'k';
    case 192: case 200: case 212: case 211: return 'm';
    case 217: case 188: case 190: case 189: return 'j';
    case 195: case 204: case 198: case 199: return 't';
    case 180: case 185: case 181: case 182: return 'u';
    case 194: case 203: case 209: case 210: return 'w';
    case 193: case 202: case 207: case 208: return 'v';
    case 197: case 206: case 216: case 215: return 'n';
    case 176: case 177: case 178: return 'a';  // shades: the checkerboard
    case 219: return '0';                      // full block
    case 4: return '`';                        // diamond
    case 248: return 'f';                      // degree
    case 241: return 'g';                      // plus-minus
    case 249: case 250: case 7: return '~';    // bullets
    case 243: return 'y';
    case 242: return 'z';
    case 227: return '{';
    case 156: return '}';
    // The arrows here and the full block's '0' are not in kVt100LineDrawing, so under a
    // multiplexer they fall through to kStandIns.
    case 24: return '-';
    case 25: return '.';
    case 26: return '+';
    case 27: return ',';
    default: return 0;
  }
}

// The terminal's character for a VT100 line-drawing character, from acsc.
std::optional<char> FromLineDrawingMap(std::string_view map, char vt100) {
  // The map is a run of pairs, VT100 character then the terminal's own; the first match wins and
  // an odd last character is ignored.
  for (std::size_t i = 0; i + 1 < map.size(); i += 2) {
    if (map[i] == vt100) return map[i + 1];
  }
  return std::nullopt;
}

// The characters of the VT100's own line-drawing set, as its terminal
// database entry lists them: what every terminal of its kind draws.
constexpr std::string_view kVt100LineDrawing = "`afgjklmnopqrstuvwxyz{|}~";

bool StartsWithName(std::string_view type, std::string_view name) {
  if (type.substr(0, name.size()) != name) return false;
  // The name must end here or at a separator: "screen-256color" matches "screen", "screenish" does
  // not.
  return type.size() == name.size() || type[name.size()] == '-' || type[name.size()] == '.';
}

std::optional<std::string> EncodeInLocale(char32_t codePoint) {
  const auto wide = static_cast<wchar_t>(codePoint);
  // Each entry must fill exactly one column or the rest of the row would shift; wcwidth gives -1
  // for unprintable characters, so those are refused too.
  if (codePoint != ' ' && wcwidth(wide) != 1) return std::nullopt;
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(bytes, wide, &state);
  if (length == static_cast<std::size_t>(-1) || length == 0) return std::nullopt;
  return std::string(bytes, length);
}

}  // namespace

GlyphTable GlyphTable::Utf8() {
  GlyphTable table;
  for (int c = 0; c < 256; ++c) table.glyphs_[static_cast<std::size_t>(c)].bytes = Utf8Glyph(static_cast<std::uint8_t>(c));
  return table;
}

GlyphTable GlyphTable::ForCharacterSet(const Encoder& encode, std::string_view lineDrawingMap) {
  GlyphTable table;
  for (int c = 0; c < 256; ++c) {
    const auto character = static_cast<std::uint8_t>(c);
    Glyph& glyph = table.glyphs_[character];
    // GlyphBytes cuts off whatever passes kMost, which would send a broken sequence, so longer
    // encodings count as lacking.
    if (const auto bytes = encode(UnicodeOf(character)); bytes && bytes->size() <= GlyphBytes::kMost) {
      glyph.bytes = *bytes;
      continue;
    }
    // For example, 205 (double horizontal) looks up 'q'; a map holding "qq" sends 'q' in the
    // line-drawing set, an empty map leaves '-'.
    if (const char vt100 = LineDrawingOf(character); vt100 != 0) {
      if (const auto mapped = FromLineDrawingMap(lineDrawingMap, vt100)) {
        glyph.bytes = std::string(1, *mapped);
        glyph.lineDrawing = true;
        table.usesLineDrawing_ = true;
        continue;
      }
    }
    glyph.bytes = std::string(1, kStandIns[character]);
  }
  return table;
}

GlyphTable GlyphTable::ForCurrentLocale(std::string_view lineDrawingMap) {
  if (LocaleIsUtf8()) return Utf8();
  const char* type = std::getenv("TERM");
  // TERM alone is not enough, since it can name another terminal type inside a session.
  const bool multiplexerSession = std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr;
  return ForCharacterSet(EncodeInLocale,
                         TrustedLineDrawingMap(lineDrawingMap, type != nullptr ? type : "", multiplexerSession));
}

bool IsMultiplexerTerminalType(std::string_view terminalType) {
  return StartsWithName(terminalType, "screen") || StartsWithName(terminalType, "tmux");
}

std::string TrustedLineDrawingMap(std::string_view map, std::string_view terminalType, bool multiplexerSession) {
  if (!multiplexerSession && !IsMultiplexerTerminalType(terminalType)) return std::string(map);
  std::string trusted;
  for (std::size_t i = 0; i + 1 < map.size(); i += 2) {
    if (kVt100LineDrawing.find(map[i]) != std::string_view::npos) trusted += map.substr(i, 2);
  }
  return trusted;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

std::array<std::optional<std::uint8_t>, 128> HighBytesOfCurrentLocale() {
  std::array<std::optional<std::uint8_t>, 128> codes{};
  if (MB_CUR_MAX != 1) return codes;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char c = static_cast<char>(byte);
    wchar_t wide = 0;
    std::mbstate_t state{};
    // Each byte is converted alone from a fresh state; any result but 1 means no character, and
    // its entry stays empty.
    if (std::mbrtowc(&wide, &c, 1, &state) != 1) continue;
    codes[static_cast<std::size_t>(byte - 0x80)] = CodePage437FromUnicode(static_cast<char32_t>(wide));
  }
  return codes;
}

}  // namespace console
