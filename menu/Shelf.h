#pragma once

#include <string>

#include "console/Console.h"
#include "menu/TextFileReader.h"
#include "menu/MenuPlatform.h"
#include "menu/MenuState.h"
#include "windows/WindowStack.h"

namespace menu {

// The menu program: its state and its routines, each one screen or one step
// of the main loop.
class Shelf {
 public:
  // `directory` is where the documents and the settings file are looked up;
  // the program itself uses the current directory.
  Shelf(console::Console& console, MenuPlatform& platform, std::string directory = "");

  // Start-up, then the main loop until the exit is confirmed.
  void Run();

  // Start-up and main loop (MainLoop.cpp).
  void StartUp();
  void RunMainLoop();
  void CarryOutChoice();

  // The main menu (MainMenu.cpp).
  void DrawMainMenu();
  void DrawEntryLine(int entry, int background);
  void RunMenuKeys();
  void ChoiceFromSelection();
  void ConfirmExit();

  // Help and notice (HelpAndNotice.cpp).
  void ShowHelp();
  void ShowNotice();

  // The document pager (Pager.cpp).
  void PageDocument();
  void OpenReadingWindow();
  void OpenDocument();
  void ShowPage();
  void ShowKeyBar();

  // The colour setup and the settings file (ColourSetup.cpp).
  void LoadSettings();
  void RunColourSetup();
  void DrawColourExplanation();
  void ReportSettingsNotSaved();

  MenuState& State() { return state_; }
  SettingsState& Settings() { return settings_; }
  windows::WindowStack& Windows() { return windows_; }

 private:
  // At (x, y) of the console window write `text`.
  void WriteAt(int x, int y, std::string_view text);
  void OpenWindow(int x1, int y1, int x2, int y2, int textColour, int background, int frameColour,
                  int frameBackground);
  std::string PathOf(std::string_view fileName) const;

  console::Console& console_;
  MenuPlatform& platform_;
  std::string directory_;
  windows::WindowStack windows_;
  MenuState state_;
  SettingsState settings_;

  // The pager's state while a document is shown.
  struct PagerState {
    bool continueFlag = false;   // paging goes on while set
    bool firstPage = false;      // the first page shows the "F1 - HELP" hint
    int lineCounter = 1;         // the row ShowPage is filling
    std::string lineBuffer;      // one document line as read
    std::uint8_t keyCode = 0;    // the code the key loop examines
  };
  PagerState pager_;
  TextFileReader document_;
};

}  // namespace menu
