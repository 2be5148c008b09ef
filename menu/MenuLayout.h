#pragma once

namespace menu {

// Where the main menu stands on the screen, for the menu and for whatever
// reads its screen back (tests, benchmarks): the menu box's frame in screen
// positions, and the entry lines inside it.
inline constexpr int kMenuBoxLeft = 17;
inline constexpr int kMenuBoxTop = 4;
inline constexpr int kMenuBoxRight = 62;
inline constexpr int kMenuBoxBottom = 22;
// An entry's label begins in this column of the box's inside, on row 2 x entry.
inline constexpr int kEntryLabelX = 10;
constexpr int EntryLabelY(int entry) { return 2 * entry; }

// The same on the screen: the box's inside begins one cell inside its frame.
inline constexpr int kEntryColumn = kMenuBoxLeft + kEntryLabelX;
constexpr int EntryRow(int entry) { return kMenuBoxTop + EntryLabelY(entry); }

}  // namespace menu
