// Writes the PC's display tables (console/PcTables.h) as a JavaScript module,
// so that the web edition's page and its tests read the very tables the C++
// does rather than copies of them.
//   pc_tables_module OUTPUT.mjs

#include <cstdio>
#include <string>

#include "console/PcTables.h"

namespace {

// The width is a minimum filled with leading zeros, so a value that needs more digits keeps them
// all. The buffer has room for the prefix, the eight digits of a 32-bit value and the closing
// null.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string Module() {
  std::string text =
      "// Made by the build from console/PcTables.h; edit the tables there. The\n"
      "// tables are marked pure, so that a bundler leaves out the one not used.\n\n"
      "// The sixteen text colours as the CGA shows them, as 0xRRGGBB, in colour number order.\n"
      "export const CGA_PALETTE = /* @__PURE__ */ Object.freeze([";
  for (std::size_t colour = 0; colour < console::kCgaPalette.size(); ++colour) {
    const console::Rgb rgb = console::kCgaPalette[colour];
    text += colour % 8 == 0 ? "\n  " : " ";
    // Each channel is widened before its shift, so the three land in separate bytes: brown, AA 55
    // 00, gives 0xAA5500. The comma after the last entry adds no element to a JavaScript array.
    text += Hex((unsigned{rgb.red} << 16) | (unsigned{rgb.green} << 8) | unsigned{rgb.blue}, 6) + ",";
  }
  text +=
      "\n]);\n\n"
      "// Unicode code points of the 256 code page 437 glyphs, in code order.\n"
      "export const CODE_POINTS = /* @__PURE__ */ Object.freeze([";
  for (std::size_t code = 0; code < console::kCodePage437.size(); ++code) {
    text += code % 8 == 0 ? "\n  " : " ";
    text += Hex(console::kCodePage437[code], 4) + ",";
  }
  text += "\n]);\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.mjs\n", argv[0]);
    return 2;
  }
  const std::string text = Module();
  // Binary mode keeps each newline a single byte on platforms that would otherwise translate it.
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // The close is tested first so that it runs even after a short write; buffered bytes may reach
  // the file only then, so its result counts too.
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
