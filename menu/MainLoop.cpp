/*
 * Drives the menu from start to exit. Run prepares the windows and settings; each round then draws
 * the menu, waits in RunMenuKeys for a choice, closes the menu's windows and acts on the choice.
 * The steps are linked through state_: RunMenuKeys leaves choiceCode there, CarryOutChoice reads
 * it, and '0' sets quitFlag, which ends the loop.
 */
#include "menu/Shelf.h"

namespace menu {

Shelf::Shelf(console::Console& console, MenuPlatform& platform, std::string directory)
    : console_(console), platform_(platform), directory_(std::move(directory)), windows_(console) {}

void Shelf::Run() {
  StartUp();
  RunMainLoop();
}

void Shelf::StartUp() {
  // Must come before LoadSettings, which opens windows when it has to run the colour setup.
  windows_.InitWindows();
  LoadSettings();
}

void Shelf::RunMainLoop() {
  while (!state_.quitFlag) {
    DrawMainMenu();
    RunMenuKeys();
    // The menu box, the menu key bar and the title bar.
    windows_.CloseWindow();
    windows_.CloseWindow();
    windows_.CloseWindow();
    CarryOutChoice();
  }
}

void Shelf::CarryOutChoice() {
  const char choice = state_.choiceCode;
  if (choice >= '1' && choice <= '5') {
    // The digit gives the index: '3' - '1' = 2, the third collection.
    state_.documentName = kCollections[static_cast<std::size_t>(choice - '1')].fileName;
    PageDocument();
  } else if (choice == '6' || choice == '7') {
    // Brings the screen up to date before StartProgram, which returns only when the program has
    // ended or cannot start.
    console_.Present();
    platform_.StartProgram(kCollections[static_cast<std::size_t>(choice - '1')].fileName);
  } else if (choice == 'W') {
    RunColourSetup();
  } else if (choice == '0') {
    state_.quitFlag = true;
  }
}

void Shelf::WriteAt(int x, int y, std::string_view text) {
  console_.MoveCursor(x, y);
  console_.WriteText(text);
}

void Shelf::OpenWindow(int x1, int y1, int x2, int y2, int textColour, int background, int frameColour,
                       int frameBackground) {
  windows_.OpenWindow(x1, y1, x2, y2, textColour, background, true, frameColour, frameBackground,
                      state_.windowErrorFlag);
}

std::string Shelf::PathOf(std::string_view fileName) const {
  if (directory_.empty()) return std::string(fileName);
  return directory_ + "/" + std::string(fileName);
}

}  // namespace menu
