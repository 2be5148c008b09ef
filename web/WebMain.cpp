// The poetry disk in a browser page: the menu program, with the viewer and
// Ombrela linked in, on the page's console; when the menu ends, a notice,
// and a key starts the disk again.

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "console/Colours.h"
#include "console/Console.h"
#include "console/web/WebDevice.h"
#include "menu/CollectionDocuments.h"
#include "menu/MenuLayout.h"
#include "menu/MenuState.h"
#include "menu/Shelf.h"
#include "web/WebPlatform.h"
#include "windows/WindowStack.h"

// Tells the page where the main menu's entries stand: entry n's line, its
// first and last column, and its label, as the menu draws them.
EM_JS(void, PageAddMenuEntry, (int entry, int row, int left, int right, const char* label), {
  Module.page.addMenuEntry(entry, row, left, right, UTF8ToString(label));
});

namespace {

// The disk's folder: the browser's storage is mounted there by the page,
// holding the settings file; the documents come with the page.
constexpr const char* kDiskFolder = "/disk";
constexpr const char* kDocumentsFolder = "/documents";

// Puts the documents beside the settings file, fresh from the page each time.
void PlaceDocuments() {
  for (const std::string_view name : menu::kCollectionDocuments) {
    const std::string from = std::string(kDocumentsFolder) + "/" + std::string(name);
    const std::string to = std::string(kDiskFolder) + "/" + std::string(name);
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) continue;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (out != nullptr) {
      char buffer[4096];
      std::size_t count = 0;
      while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, count, out);
      std::fclose(out);
    }
    std::fclose(in);
  }
}

void WriteCentred(console::Console& console, int y, std::string_view text) {
  const int width = console.WindowRight() - console.WindowLeft() + 1;
  console.MoveCursor((width - static_cast<int>(text.size())) / 2 + 1, y);
  console.WriteText(text);
}

// The end notice in a framed window of the screen's own, until a key.
void ShowEndNotice(console::Console& console) {
  using enum console::Colour;
  console.SetWindow(1, 1, console::kScreenWidth, console::kScreenHeight);
  console.SetTextColour(kLightGrey);
  console.SetBackground(kBlack);
  console.ClearWindow();
  windows::WindowStack windows(console);
  windows.InitWindows();
  bool failed = false;
  windows.OpenWindow(12, 9, 69, 15, kWhite, kBlue, true, kYellow, kBlue, failed);
  WriteCentred(console, 2, "The poetry disk has ended.");
  console.SetTextColour(kLightGrey);
  WriteCentred(console, 4, "Press any key or touch the screen to start it again.");
  console.MoveCursor(1, 5);
  const console::ShowingScreen showing(console, console::Screen::kEnded);
  try {
    console.GetKey();
  } catch (const console::BreakExit&) {
    // The break key starts the disk again like any other.
  }
}

// The menu's entries, from the menu's own layout and list, for the page's
// taps on a menu line and its names of the collections.
void TellPageTheMenu() {
  for (int entry = 1; entry <= static_cast<int>(menu::kCollections.size()); ++entry) {
    const std::string label(menu::kCollections[static_cast<std::size_t>(entry - 1)].label);
    PageAddMenuEntry(entry, menu::EntryRow(entry), menu::kMenuBoxLeft + 1, menu::kMenuBoxRight - 1, label.c_str());
  }
}

void RunDisk(console::WebDevice& device) {
  console::Console console(device);
  web::WebPlatform platform(console, device);
  menu::Shelf shelf(console, platform);
  try {
    shelf.Run();
  } catch (const console::BreakExit&) {
    // The break key ends the menu program as on the PC: the notice follows.
  }
  ShowEndNotice(console);
}

}  // namespace

int main() {
  PlaceDocuments();
  if (chdir(kDiskFolder) != 0) return 1;
  TellPageTheMenu();
  console::WebDevice& device = console::PageDevice();
  for (;;) RunDisk(device);
}
