#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/Colours.h"
#include "menu/CollectionDocuments.h"

namespace menu {

// The current date as the main menu shows it.
struct CalendarDate {
  std::uint16_t year = 1990;
  std::uint16_t month = 1;      // 1 to 12
  std::uint16_t day = 1;        // 1 to 31
  std::uint16_t dayOfWeek = 0;  // 0 Sunday to 6 Saturday
};

// The state of the menu program, shared by its routines for the whole run.
struct MenuState {
  std::int16_t selection = 1;  // the highlighted entry, 1 to 7 between keys
  char choiceCode = 'Z';       // 'Z' nothing yet, '1'-'7' an entry, 'W' setup, 'V' notice, '0' quit
  std::uint8_t lastKey = 0;    // the key loop's most recent code
  bool quitFlag = false;
  std::string documentName;    // at most 12 characters, the pager opens it
  CalendarDate date;           // read afresh at every drawing of the main menu
  bool windowErrorFlag = false;  // every OpenWindow's result; nothing reads it
};

// The reader's colours, kept in the settings file.
struct SettingsState {
  char colourScreenAnswer = 'N';
  std::int16_t backgroundColour = console::kBlack;
  std::int16_t printColour = console::kWhite;
};

inline constexpr std::size_t kDocumentNameLength = 12;

// One entry of the main menu.
struct Collection {
  std::string_view label;     // as drawn in the menu box
  std::string_view fileName;  // the document shown by the pager, or the program started
};

// Entries 1 to 5 are the collection documents, in the build list's order.
static_assert(kCollectionDocuments.size() == 5, "the menu has five document entries");
inline constexpr std::array<Collection, 7> kCollections = {{
    {"1. Aldoria", kCollectionDocuments[0]},
    {"2. Lumeris1", kCollectionDocuments[1]},
    {"3. Lumeris2", kCollectionDocuments[2]},
    {"4. Vanto", kCollectionDocuments[3]},
    {"5. Norvak", kCollectionDocuments[4]},
    {"6. Selantara", "Sela.exe"},
    {"7. Dereduze  (EGA Only)", "Ombrela.exe"},
}};

}  // namespace menu
