// The poetry disk in a browser page: the menu program, with the viewer and
// Ombrela linked in, on the page's console; when the menu ends, a notice,
// and a key starts the disk again.

#include <emscripten.h>

#include <cstdint>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/Colours.h"
#include "console/Console.h"
#include "console/web/WebDevice.h"
#include "menu/MenuLayout.h"
#include "menu/MenuState.h"
#include "menu/SettingsFile.h"
#include "menu/Shelf.h"
#include "web/DiskFolder.h"
#include "web/Documents.h"
#include "web/WebPlatform.h"
#include "windows/WindowStack.h"

// Tells the page where the main menu's entries stand: entry n's line, its
// first and last column, and its label, as the menu draws them.
EM_JS(void, PageAddMenuEntry, (int entry, int row, int left, int right, const char* label), {
  Module.page.addMenuEntry(entry, row, left, right, UTF8ToString(label));
});

// The settings file as the browser's storage kept it (web/storage.js):
// its size, or -1 when none was kept; then its bytes, copied to `into`.
EM_JS(int, PageKeptFileSize, (const char* name), { return Module.keptFileSize(UTF8ToString(name)); });
EM_JS(void, PageCopyKeptFile, (const char* name, std::uint8_t* into), {
  Module.copyKeptFile(UTF8ToString(name), into);
});

namespace {

// Puts the documents that come with the page into the disk's folder, and
// beside them the settings file the browser kept.
void FillDiskFolder() {
  for (const web::Document& document : web::Documents()) web::PlaceFile(document.name, document.bytes);
  const std::string settings(menu::kSettingsFileName);
  const int size = PageKeptFileSize(settings.c_str());
  if (size < 0) return;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  PageCopyKeptFile(settings.c_str(), bytes.data());
  web::PlaceFile(settings, bytes);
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

extern "C" {

// Puts a file into the disk's folder, as a reader would leave one there by
// hand: the browser tests' way to give the disk a settings file of their own.
EMSCRIPTEN_KEEPALIVE void web_place_file(const char* name, const std::uint8_t* bytes, int size) {
  web::PlaceFile(name, std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size)));
}

}  // extern "C"

int main() {
  FillDiskFolder();
  if (chdir(std::string(web::kDiskFolder).c_str()) != 0) return 1;
  TellPageTheMenu();
  console::WebDevice& device = console::PageDevice();
  for (;;) RunDisk(device);
}
