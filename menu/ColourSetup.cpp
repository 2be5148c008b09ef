/*
 * Brings the reader's colours into settings_, from the settings file when it opens, otherwise by
 * asking for them. The setup resets the colours, lets a reader with a colour screen step through
 * them in a live preview, and then saves them. The preview window is the one the pager uses, so
 * the choice is made on the same surface that the poems appear on.
 */
#include "console/Codes.h"
#include "console/Colours.h"
#include "menu/SettingsFile.h"
#include "menu/Shelf.h"
#include "menu/TextFileReader.h"

namespace menu {

namespace {

using enum console::Colour;

constexpr std::uint8_t kPrintColourKey = console::keys::kF1;       // F1's second code, or ';'
constexpr std::uint8_t kBackgroundColourKey = console::keys::kF2;  // F2's second code, or '<'
// Colour numbers run from 0 to 15; this is the first value past them, where the setup wraps to 0.
constexpr int kColourCount = 16;

struct Text {
  int x, y;
  std::string_view text;
};

constexpr Text kExplanation[] = {
    {10, 5, "This part of SetUp allows you to pick the colours you wish"},
    {10, 6, "to have on the screen when viewing the poetry."},
    {10, 10, "By pressing F1 you can change the colour of the print."},
    {10, 12, "By pressing F2 you can change the colour of the background."},
    {10, 14, "Once you are happy with the colours, press ENTER and the"},
    {10, 15, "program will record and remember your colour selections."},
    {20, 19, "Have a great time."},
};

}  // namespace

// Blanks the document name to its full twelve characters and clears the quit flag before looking
// for colours. Any failure to open the file leads to the setup, which fills settings_ itself.
void Shelf::LoadSettings() {
  state_.documentName = std::string(kDocumentNameLength, ' ');
  console_.ClearWindow();
  state_.quitFlag = false;
  TextFileReader file;
  if (!file.Open(PathOf(kSettingsFileName))) {
    RunColourSetup();
    return;
  }
  // The numbers are kept as read and may lie outside 0 to 15, which is why the drawing code masks
  // them to a byte.
  settings_ = ReadSettings(file);
  file.Close();
}

void Shelf::RunColourSetup() {
  console_.SetBackground(kBlack);
  console_.ClearWindow();

  OpenWindow(20, 5, 60, 20, kBlack, kBlack, kWhite, kBlack);  // the title window
  console_.SetTextColour(kWhite);
  WriteAt(5, 2, "ORVEL POETRY SETUP");
  WriteAt(1, 3, "_______________________________________");
  OpenWindow(21, 9, 59, 19, kBlack, kBlack, kBlack, kBlack);  // the question window, its frame unseen
  console_.SetTextColour(kWhite);
  WriteAt(3, 3, "We need to decide on how you ");
  WriteAt(3, 4, "would like this package to look.");
  do {
    const console::ShowingScreen showing(console_, console::Screen::kSetupQuestion);
    WriteAt(3, 7, "Do you have a color screen? [ ]");
    console_.MoveCursor(32, 7);
    const std::uint8_t key = console_.GetKey();
    // Folds a to z into capitals so one comparison serves both cases: 'y' is 121, less 97 plus 65
    // gives 89, 'Y'.
    settings_.colourScreenAnswer = static_cast<char>(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
  } while (settings_.colourScreenAnswer != 'Y' && settings_.colourScreenAnswer != 'N');
  windows_.CloseWindow();
  windows_.CloseWindow();

  // Either answer starts from white print on black, whatever was set before.
  settings_.backgroundColour = kBlack;
  settings_.printColour = kWhite;
  if (settings_.colourScreenAnswer == 'Y') {
    bool done = false;
    // Must follow the colour reset above, since this window is painted from settings_.
    OpenReadingWindow();
    do {
      const console::ShowingScreen showing(console_, console::Screen::kColourChoice);
      DrawColourExplanation();
      const std::uint8_t key = console_.GetKey();
      if (key == kPrintColourKey) ++settings_.printColour;
      if (key == kBackgroundColourKey) ++settings_.backgroundColour;
      if (key == console::keys::kEnter) done = true;
      // One key adds at most one and both colours start in range, so testing for equality is
      // enough: 15 steps to 16 and becomes 0 before the next drawing.
      if (settings_.printColour == kColourCount) settings_.printColour = 0;
      if (settings_.backgroundColour == kColourCount) settings_.backgroundColour = 0;
    } while (!done);
    windows_.CloseWindow();
  }

  // PersistFiles runs only after the file was written, and either one failing brings up the
  // notice. An 'N' answer is saved too, so the question is not repeated while the file can be
  // opened.
  const bool saved = WriteSettingsFile(PathOf(kSettingsFileName), settings_) && platform_.PersistFiles();
  if (!saved) ReportSettingsNotSaved();
}

void Shelf::DrawColourExplanation() {
  console_.SetBackground(settings_.backgroundColour & 0xFF);
  console_.ClearWindow();
  console_.SetTextColour(settings_.printColour & 0xFF);
  for (const Text& text : kExplanation) WriteAt(text.x, text.y, text.text);
}

void Shelf::ReportSettingsNotSaved() {
  // The chosen colours still hold for this run; only remembering them failed.
  OpenWindow(10, 10, 70, 12, kWhite, kBlack, kWhite, kBlack);
  const console::ShowingScreen showing(console_, console::Screen::kNotSaved);
  WriteAt(8, 1, "Your colours could not be saved in Lyrix.INI");
  console_.GetKey();
  windows_.CloseWindow();
}

}  // namespace menu
