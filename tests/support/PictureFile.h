#pragma once

#include <string>
#include <string_view>

#include "console/ScreenBuffer.h"
#include "tests/support/ScreenPicture.h"

namespace testing_support {

// A whole-screen picture kept as a file in tests/pictures/, NAME.screen, so
// that every realisation's tests check the same screen against it: the
// scripted console, the terminal read by libvterm and the browser's canvas.
//
// The file is UTF-8 text, one item a line:
//
//   # comment lines, only at the top
//   characters
//   25 lines: the glyphs of a row, blanks at the end left out
//   attributes
//   25 lines: a legend letter for each of the 80 cells
//   legend
//   one line per letter: the letter, a space, the attribute byte as 0xNN,
//   and optionally a space and words naming it
//
// (the same forms as a picture literal; see ScreenPicture.h).
struct PictureFile {
  std::string name;
  std::string error;  // what is wrong with the file; empty when it was read
  std::string characters;
  std::string attributes;
  AttributeLegend legend;

  ScreenPicture Picture() const { return {characters, attributes}; }
};

// Reads tests/pictures/NAME.screen; a file that is missing or malformed
// gives a picture whose `error` says why.
PictureFile LoadPicture(std::string_view name);
// The same for a picture file at `path`.
PictureFile ReadPictureFile(const std::string& path);

// Empty when `screen` shows the picture cell for cell; otherwise a report of
// the difference, or of why the picture could not be read.
std::string PictureDifference(const console::ScreenBuffer& screen, const PictureFile& picture,
                              CellComparison comparison = CellComparison::kExact);

}  // namespace testing_support
