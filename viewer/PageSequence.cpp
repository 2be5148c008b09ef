#include "console/Colours.h"
#include "viewer/SelantaraPages.h"
#include "viewer/Viewer.h"

namespace viewer {

namespace {
using enum console::Colour;
constexpr int kFirstColour = kLightMagenta;  // poems ONE to NINE
constexpr int kSecondColour = kLightBlue;    // from poem TEN on
constexpr int kColourChangePage = 11;
}  // namespace

void ShowPages(console::Console& console) {
  int pageNumber = 0;
  for (const Page& page : SelantaraPages()) {
    ++pageNumber;
    const console::ShowingScreen showing(console, console::Screen::kSela, pageNumber);
    if (pageNumber == 1) {
      console.SetBackground(kBlack);
      console.ClearWindow();
      console.SetTextColour(kFirstColour);
    } else if (pageNumber == kColourChangePage) {
      console.ClearWindow();
      console.SetTextColour(kSecondColour);
    } else {
      console.ClearWindow();
    }
    for (const std::string_view line : page) {
      console.WriteText(line);
      console.EndLine();
    }
    console.GetKey();  // any code moves on, the 0 of an extended key too
  }
}

}  // namespace viewer
