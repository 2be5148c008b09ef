#include <string>

#include "console/Colours.h"
#include "viewer/Viewer.h"

namespace viewer {

namespace {

using enum console::Colour;

// Every band row is a line of 77 blanks; the console shows only the low
// three bits of a background, so light cyan, light magenta, yellow and light
// red show as cyan, magenta, brown and red.
constexpr int kBandWidth = 77;

struct Band {
  int rows;
  int background;
};
constexpr Band kBands[] = {{2, kLightCyan}, {3, kLightMagenta}, {6, kYellow}, {7, kLightRed}, {3, kBlue}};

// The boat: mast, sail and hull as runs of black blanks.
struct Run {
  int row;
  int firstColumn;
  int width;
};
constexpr Run kSilhouette[] = {
    {4, 38, 2},   {5, 38, 2},   {6, 28, 19},  {7, 29, 19},  {8, 29, 19},  {9, 30, 19},
    {10, 30, 19}, {11, 31, 19}, {12, 31, 19}, {13, 32, 19}, {14, 32, 19}, {15, 33, 19},
    {16, 38, 2},  {17, 38, 2},  {18, 20, 39}, {19, 21, 37},
};

constexpr int kTitleColour = kLightMagenta;

}  // namespace

void ShowTitleScreen(console::Console& console) {
  const console::ShowingScreen showing(console, console::Screen::kSela, 0);
  console.SetBackground(kBlack);
  console.ClearWindow();
  console.SetTextColour(kTitleColour);
  const std::string bandLine(kBandWidth, ' ');
  for (const Band& band : kBands) {
    console.SetBackground(band.background);
    for (int row = 0; row < band.rows; ++row) {
      console.WriteText(bandLine);
      console.EndLine();
    }
  }
  console.SetBackground(kBlack);
  for (const Run& run : kSilhouette) {
    console.MoveCursor(run.firstColumn, run.row);
    console.WriteText(std::string(static_cast<std::size_t>(run.width), ' '));
    console.EndLine();
  }
  console.MoveCursor(33, 23);
  console.WriteText("SELANTARA");
  console.MoveCursor(33, 24);
  console.WriteText("---------");
  console.MoveCursor(79, 25);
  console.GetKey();
}

}  // namespace viewer
