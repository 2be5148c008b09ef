#include "viewer/SelantaraPages.h"
#include "viewer/Viewer.h"

namespace viewer {

namespace {
constexpr int kFirstColour = 13;   // light magenta, poems ONE to NINE
constexpr int kSecondColour = 9;   // light blue, from poem TEN on
constexpr int kColourChangePage = 11;
}  // namespace

void ShowPages(console::Console& console) {
  int pageNumber = 0;
  for (const Page& page : SelantaraPages()) {
    ++pageNumber;
    if (pageNumber == 1) {
      console.SetBackground(0);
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
