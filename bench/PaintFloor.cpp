/*
 * Prices a repaint without building any output, by adding up sequence and glyph lengths and
 * keeping the least sum. PaintFloor starts from one Entry for the terminal's present state, and
 * FloorSearch carries a set of entries down the rows, each row starting from the set the previous
 * one left. A set is kept, not one winner, because a row's cheapest ending may leave the cursor or
 * colours where the next row costs more. Finish adds the last cursor move, and the smallest total
 * over the uncleared and cleared attempts is returned.
 */
#include "bench/PaintFloor.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "console/terminal/ControlSequences.h"
#include "console/terminal/DrawingCosts.h"

namespace bench {

namespace {

using console::ColourDepth;
using console::ScreenBuffer;
using Style = console::Style;

constexpr int kWidth = console::kScreenWidth;
constexpr int kHeight = console::kScreenHeight;
constexpr int kEnd = kWidth + 1;  // the column after the last, "nothing left to do"
// A quarter of INT_MAX, so that a reachable cost plus an unreachable one, as restyle adds them,
// stays within int and still counts as unreachable.
constexpr int kUnreachable = INT_MAX / 4;

using console::BlankLook;
using console::kBlankLook;
using console::kReversedBlank;
using console::kUnknownLook;
using console::StyleCode;

// The cursor, the SGR state (nullopt: unknown) and the bytes so far, as a
// row of the search leaves them.
struct Entry {
  // The row can lie above the one being searched, since Row passes entries through untouched when
  // nothing in it changes; the next move then spans several rows.
  int x, y;
  std::optional<Style> style;
  int cost;
};

class FloorSearch {
 public:
  FloorSearch(ColourDepth depth, const console::DrawingForms& forms, const ScreenBuffer& after)
      : depth_(depth), forms_(forms), after_(after) {}

  // Rows `first` to `last` drawn over `shown` (nullptr: unknown cells), or
  // over blanks of `clearedBackground` when that is set.
  std::vector<Entry> Rows(std::vector<Entry> entries, int first, int last, const ScreenBuffer* shown,
                          std::optional<int> clearedBackground) {
    for (int y = first; y <= last; ++y) entries = Row(entries, y, shown, clearedBackground);
    return entries;
  }

  // The ways to clear in `background` from `entries`: every known style
  // given that background, and the frame's own styles with it.
  std::vector<Style> ClearingStyles(const std::vector<Entry>& entries, int background) const {
    std::vector<Style> styles;
    // Reverse is turned off because Erasable refuses it. Duplicates are dropped, as the loop below
    // offers the style of each cell in the frame.
    const auto add = [&](Style style) {
      style.background = background;
      style.reverse = false;
      if (std::find(styles.begin(), styles.end(), style) == styles.end()) styles.push_back(style);
    };
    for (const Entry& entry : entries) {
      if (entry.style) add(*entry.style);
    }
    add(Style{});
    for (int y = 1; y <= kHeight; ++y) {
      for (int x = 1; x <= kWidth; ++x) add(StyleOf(after_.Attribute(x, y)));
    }
    return styles;
  }

  // Where the terminal does not erase in the current background, only the default one, a negative
  // number, can be used for clearing.
  bool Erasable(const Style& style) const { return !style.reverse && (forms_.erasesInBackground || style.background < 0); }

  // The byte costs, from the sequence builders' own.
  int Sgr(const std::optional<Style>& from, const Style& to) const {
    return console::StyleChangeLength(depth_, from, to);
  }
  int Move(int fromX, int fromY, int toX, int toY) const {
    return console::CursorMoveLength({forms_.canMoveToColumn, forms_.canMoveToRow}, fromX, fromY, toX, toY);
  }
  Style StyleOf(std::uint8_t attribute) const { return console::StyleOfAttribute(depth_, attribute); }

  int TargetLook(int x, int y) const { return LookOf(after_.Character(x, y), after_.Attribute(x, y)); }
  // Two cells count as the same when their looks are equal. An ordinary blank is reduced to its
  // background, so a new foreground under a space costs nothing; a reversed blank and a visible
  // character keep the whole style code.
  int LookOf(std::uint8_t character, std::uint8_t attribute) const {
    const Style style = StyleOf(attribute);
    if (console::IsBlankCharacter(character)) return style.reverse ? kReversedBlank | StyleCode(style) : BlankLook(style.background);
    return character << 12 | StyleCode(style);
  }
  // The backgrounds that blanks of rows `first` to `last` show, most common first.
  std::vector<int> BlankBackgrounds(int first, int last) const {
    std::map<int, int> counts;
    for (int y = first; y <= last; ++y) {
      for (int x = 1; x <= kWidth; ++x) {
        const int look = TargetLook(x, y);
        // The low byte holds the background plus one: 0 decodes to -1, the default background, and
        // 5 to colour 4.
        if ((look & kBlankLook) != 0) ++counts[(look & 0xFF) - 1];
      }
    }
    std::vector<std::pair<int, int>> sorted;
    sorted.reserve(counts.size());
    for (const auto& [background, count] : counts) sorted.emplace_back(count, background);
    // Reverse iterators sort by falling count. PaintFloor tries only the first three backgrounds
    // when it clears below a row, so this order decides which.
    std::sort(sorted.rbegin(), sorted.rend());
    std::vector<int> backgrounds;
    backgrounds.reserve(sorted.size());
    for (const auto& [count, background] : sorted) backgrounds.push_back(background);
    return backgrounds;
  }

 private:
  // One row: a shortest path over (column, style, erased stretch).
  std::vector<Entry> Row(const std::vector<Entry>& entries, int y, const ScreenBuffer* shown,
                         std::optional<int> clearedBackground) {
    // What each cell shows now and must show.
    std::array<int, kEnd + 1> now{};
    std::array<int, kEnd + 1> target{};
    std::array<int, kEnd + 1> glyphBytes{};
    for (int x = 1; x <= kWidth; ++x) {
      target[static_cast<std::size_t>(x)] = TargetLook(x, y);
      glyphBytes[static_cast<std::size_t>(x)] = static_cast<int>(forms_.glyphs[after_.Character(x, y)].bytes.size());
      if (clearedBackground) {
        now[static_cast<std::size_t>(x)] = BlankLook(*clearedBackground);
      } else {
        now[static_cast<std::size_t>(x)] = shown ? LookOf(shown->Character(x, y), shown->Attribute(x, y)) : kUnknownLook;
      }
    }
    int firstDirty = kEnd;
    for (int x = kWidth; x >= 1; --x) {
      if (now[static_cast<std::size_t>(x)] != target[static_cast<std::size_t>(x)]) firstDirty = x;
    }
    if (firstDirty == kEnd) return entries;  // nothing to do here

    // The styles worth being in: those of the entries and of the targets,
    // and each of them with the background of each kind of blank.
    std::vector<std::optional<Style>> styles;
    // Gives a style its number in this row, adding it if new. The tables below are sized by
    // styleCount, so additions have to be finished before that is taken.
    const auto index = [&](const std::optional<Style>& style) {
      const auto found = std::find(styles.begin(), styles.end(), style);
      if (found != styles.end()) return static_cast<int>(found - styles.begin());
      styles.push_back(style);
      return static_cast<int>(styles.size()) - 1;
    };
    for (const Entry& entry : entries) index(entry.style);
    std::vector<int> blankBackgrounds;
    for (int x = 1; x <= kWidth; ++x) {
      const int look = target[static_cast<std::size_t>(x)];
      if ((look & kBlankLook) != 0) {
        const int background = (look & 0xFF) - 1;
        if (std::find(blankBackgrounds.begin(), blankBackgrounds.end(), background) == blankBackgrounds.end()) {
          blankBackgrounds.push_back(background);
        }
      } else {
        index(StyleOf(after_.Attribute(x, y)));
      }
    }
    // The count is fixed beforehand because index appends to the vector being walked. An unknown
    // style contributes the default one with the blank's background.
    for (std::size_t i = 0, known = styles.size(); i < known; ++i) {
      for (const int background : blankBackgrounds) {
        Style style = styles[i] ? *styles[i] : Style{};
        style.background = background;
        style.reverse = false;
        index(style);
      }
    }
    const int styleCount = static_cast<int>(styles.size());
    std::vector<int> sgr(static_cast<std::size_t>(styleCount * styleCount), kUnreachable);
    for (int from = 0; from < styleCount; ++from) {
      for (int to = 0; to < styleCount; ++to) {
        // Nothing leads to the unknown style, so its column stays at kUnreachable; a path that
        // begins in it keeps it until it sets a known style.
        if (styles[static_cast<std::size_t>(to)]) {
          sgr[static_cast<std::size_t>(from * styleCount + to)] =
              Sgr(styles[static_cast<std::size_t>(from)], *styles[static_cast<std::size_t>(to)]);
        }
      }
    }

    // Erased stretches: up to the end of a run of blanks of one background,
    // or to the end of the row. Stretch 0 is none.
    struct Stretch {
      int end;
      int background;
    };
    std::vector<Stretch> stretches = {{0, 0}};
    for (const int background : blankBackgrounds) {
      const int blank = BlankLook(background);
      // Only the ends are collected, as an erase may begin wherever the cursor is. For blanks in
      // columns 10 to 19 the end is 20. Visible characters inside a stretch are allowed: they turn
      // up as dirty and are written afterwards.
      for (int x = 2; x <= kWidth; ++x) {
        if (target[static_cast<std::size_t>(x - 1)] == blank && target[static_cast<std::size_t>(x)] != blank) {
          stretches.push_back({x, background});
        }
      }
      stretches.push_back({kEnd, background});
    }
    const int stretchCount = static_cast<int>(stretches.size());
    const auto shows = [&](int x, int stretch) {
      const Stretch& s = stretches[static_cast<std::size_t>(stretch)];
      return stretch != 0 && x < s.end ? BlankLook(s.background) : now[static_cast<std::size_t>(x)];
    };
    // The next cell from x on that is not right yet, under each stretch.
    std::vector<int> nextDirty(static_cast<std::size_t>(stretchCount * (kEnd + 1)), kEnd);
    // Filled from the right so that each column can take its neighbour's answer. With only columns
    // 30 and 42 wrong, column 12 gives 30, column 31 gives 42 and column 43 gives kEnd.
    for (int stretch = 0; stretch < stretchCount; ++stretch) {
      for (int x = kWidth; x >= 1; --x) {
        const std::size_t at = static_cast<std::size_t>(stretch * (kEnd + 1) + x);
        nextDirty[at] = shows(x, stretch) == target[static_cast<std::size_t>(x)] ? nextDirty[at + 1] : x;
      }
    }
    // A stretch the cursor has passed no longer affects the cells ahead, so its states merge into
    // stretch 0. With an end of 20, column 19 keeps the stretch and column 20 drops it.
    const auto clip = [&](int x, int stretch) {
      return stretch != 0 && x >= stretches[static_cast<std::size_t>(stretch)].end ? 0 : stretch;
    };

    // cost[(x * styles + style) * stretches + stretch], the cursor at x.
    std::vector<int> cost(static_cast<std::size_t>((kEnd + 1) * styleCount * stretchCount), kUnreachable);
    // With 3 styles and 2 stretches, column 5, style 1, stretch 1 is slot (5 * 3 + 1) * 2 + 1 =
    // 33.
    const auto at = [&](int x, int style, int stretch) -> int& {
      return cost[static_cast<std::size_t>((x * styleCount + style) * stretchCount + stretch)];
    };
    const auto relax = [&](int x, int style, int stretch, int value) {
      int& slot = at(x, style, clip(x, stretch));
      slot = std::min(slot, value);
    };
    for (const Entry& entry : entries) {
      const int style = index(entry.style);
      // Where the cursor may land: at the first change, at the row's start,
      // or in its own column.
      for (const int x : {firstDirty, 1, entry.x}) {
        // Landing right of the first change would miss it, as the row is searched from left to
        // right only. An unknown cursor column of 0 is refused as well.
        if (x >= 1 && x <= firstDirty) relax(x, style, 0, entry.cost + Move(entry.x, entry.y, x, y));
      }
    }

    // Whether the cell at x comes out right if its glyph is sent in this style. An ordinary blank
    // needs only the background to match, so it can be written in whichever foreground is on.
    const auto writes = [&](const std::optional<Style>& style, int x) {
      if (!style) return false;
      const int look = target[static_cast<std::size_t>(x)];
      if ((look & kBlankLook) != 0) return !style->reverse && style->background == (look & 0xFF) - 1;
      return StyleCode(*style) == (look & 0xFFF);
    };
    const auto restyle = [&](int x) {
      for (int stretch = 0; stretch < stretchCount; ++stretch) {
        for (int to = 0; to < styleCount; ++to) {
          for (int from = 0; from < styleCount; ++from) {
            const int value = at(x, from, stretch);
            if (value < kUnreachable) {
              at(x, to, stretch) = std::min(at(x, to, stretch), value + sgr[static_cast<std::size_t>(from * styleCount + to)]);
            }
          }
        }
      }
    };

    std::map<std::pair<int, int>, int> exits;  // (cursor column, style) -> bytes
    const auto leave = [&](int x, int style, int value) {
      const auto key = std::make_pair(x, style);
      const auto found = exits.find(key);
      if (found == exits.end() || found->second > value) exits[key] = value;
    };
    // Moves, glyphs and repeats lead to higher columns, so the costs reaching x from the left are
    // final when its turn comes. Colours may change both before the erase and after it, because
    // the erase and the next glyph can need different backgrounds.
    for (int x = 1; x <= kWidth; ++x) {
      restyle(x);
      // Erasing leaves the cursor where it is.
      for (int style = 0; style < styleCount; ++style) {
        const auto& known = styles[static_cast<std::size_t>(style)];
        if (!known || !Erasable(*known)) continue;
        for (int stretch = 0; stretch < stretchCount; ++stretch) {
          const int value = at(x, style, stretch);
          if (value >= kUnreachable) continue;
          const int coveredTo = stretch == 0 ? x : stretches[static_cast<std::size_t>(stretch)].end;
          for (int erased = 1; erased < stretchCount; ++erased) {
            const Stretch& s = stretches[static_cast<std::size_t>(erased)];
            // A state remembers one stretch only, so a new erase has to reach at least as far as
            // the one in force; otherwise cells already erased would be forgotten.
            if (s.background != known->background || s.end <= x || s.end < coveredTo) continue;
            int bytes = kUnreachable;
            // ECH counts from the cursor: at column 10 with an end of 20 the count is 10, which
            // clears columns 10 to 19.
            if (forms_.canEraseCharacters) bytes = console::WithCountLength(s.end - x);
            if (s.end == kEnd && forms_.canEraseToRowEnd) {
              bytes = std::min(bytes, static_cast<int>(console::kEraseToRowEnd.size()));
            }
            if (bytes < kUnreachable) relax(x, style, erased, value + bytes);
          }
        }
      }
      restyle(x);
      for (int style = 0; style < styleCount; ++style) {
        for (int stretch = 0; stretch < stretchCount; ++stretch) {
          const int value = at(x, style, stretch);
          if (value >= kUnreachable) continue;
          // A cell that is right can be jumped over, to the next wrong one or out of the row.
          // Writing it again is priced below as well, since a one-byte glyph can be cheaper than a
          // move.
          if (shows(x, stretch) == target[static_cast<std::size_t>(x)]) {
            const int next = nextDirty[static_cast<std::size_t>(stretch * (kEnd + 1) + x)];
            if (next == kEnd) {
              leave(x, style, value);
            } else {
              relax(next, style, stretch, value + Move(x, y, next, y));
            }
          }
          if (!writes(styles[static_cast<std::size_t>(style)], x)) continue;
          const int written = value + glyphBytes[static_cast<std::size_t>(x)];
          relax(x + 1, style, stretch, written);
          const std::uint8_t character = after_.Character(x, y);
          const bool multibyte = glyphBytes[static_cast<std::size_t>(x)] > 1;
          if (!forms_.canRepeat || (multibyte && !forms_.canRepeatMultibyte)) continue;
          // Each repeat length is tried, as stopping short may suit a later step. The character is
          // compared besides the look because different blank characters can share a look. For ten
          // equal cells, a count of 9 pays for one glyph and one REP.
          for (int more = 1; x + more <= kWidth; ++more) {
            const int cell = x + more;
            if (after_.Character(cell, y) != character || target[static_cast<std::size_t>(cell)] != target[static_cast<std::size_t>(x)]) {
              break;
            }
            relax(cell + 1, style, stretch, written + console::WithCountLength(more));
          }
        }
      }
    }
    // Past the last column: autowrap is off, the cursor stays in it.
    for (int style = 0; style < styleCount; ++style) {
      for (int stretch = 0; stretch < stretchCount; ++stretch) {
        if (at(kEnd, style, stretch) < kUnreachable) leave(kWidth, style, at(kEnd, style, stretch));
      }
    }

    std::vector<Entry> next;
    int best = kUnreachable;
    for (const auto& [key, value] : exits) best = std::min(best, value);
    for (const auto& [key, value] : exits) {
      // No move costs more than 8 bytes, nor a colour change more than 40:
      // an exit dearer than that can never catch up.
      if (value <= best + 48) next.push_back({key.first, y, styles[static_cast<std::size_t>(key.second)], value});
    }
    return next;
  }

  ColourDepth depth_;
  const console::DrawingForms& forms_;
  const ScreenBuffer& after_;
};

// The final move is added before comparing, so a dearer entry that ends nearer the cursor's place
// can win. With no entries the result is kUnreachable, which the callers' min discards.
int Finish(const FloorSearch& search, const std::vector<Entry>& entries, int cursorX, int cursorY) {
  int best = kUnreachable;
  for (const Entry& entry : entries) best = std::min(best, entry.cost + search.Move(entry.x, entry.y, cursorX, cursorY));
  return best;
}

}  // namespace

std::size_t PaintFloor(ColourDepth depth, const console::DrawingForms& forms, const KnownTerminal& before,
                       const ScreenBuffer& after, int cursorX, int cursorY) {
  FloorSearch search(depth, forms, after);
  const std::vector<Entry> start = {{before.cursorX, before.cursorY, before.style, 0}};
  const ScreenBuffer* shown = before.screen ? &*before.screen : nullptr;

  // As it stands.
  int best = Finish(search, search.Rows(start, 1, kHeight, shown, std::nullopt), cursorX, cursorY);

  // Where a row differs and how much differs from it down, for the clears.
  std::array<int, kHeight + 2> dirtyFrom{};
  // A running total from the bottom: 3 changed cells in the last row and 4 in the one above give
  // that upper row 7. The slot past the last row stays 0 to start the sum.
  for (int y = kHeight; y >= 1; --y) {
    int dirty = 0;
    for (int x = 1; x <= kWidth; ++x) {
      const bool same = shown && search.LookOf(shown->Character(x, y), shown->Attribute(x, y)) == search.TargetLook(x, y);
      if (!same) ++dirty;
    }
    dirtyFrom[static_cast<std::size_t>(y)] = dirtyFrom[static_cast<std::size_t>(y + 1)] + dirty;
  }
  if (dirtyFrom[1] == 0) return static_cast<std::size_t>(best);

  // The whole screen cleared first, the cursor left where it is (ED 2).
  if (forms.canEraseBelow) {
    // If no style can clear to this background, cleared stays empty and the attempt comes out as
    // kUnreachable.
    for (const int background : search.BlankBackgrounds(1, kHeight)) {
      std::vector<Entry> cleared;
      for (const Style& style : search.ClearingStyles(start, background)) {
        if (search.Erasable(style)) {
          cleared.push_back({before.cursorX, before.cursorY, style,
                             search.Sgr(before.style, style) + static_cast<int>(console::kClearScreen.size())});
        }
      }
      best = std::min(best, Finish(search, search.Rows(cleared, 1, kHeight, shown, background), cursorX, cursorY));
    }
  }

  // Everything from the start of a row down cleared (ED 0), at the rows
  // below which enough changes for a clear to pay.
  constexpr int kWorthClearing = 20;
  // At the top of each turn this holds the ways to have rows 1 to y - 1 drawn without a clear.
  std::vector<Entry> above = start;
  for (int y = 1; y <= kHeight && forms.canEraseBelow; ++y) {
    if (dirtyFrom[static_cast<std::size_t>(y)] >= kWorthClearing) {
      const std::vector<int> backgrounds = search.BlankBackgrounds(y, kHeight);
      for (std::size_t i = 0; i < backgrounds.size() && i < 3; ++i) {
        std::vector<Entry> cleared;
        for (const Style& style : search.ClearingStyles(above, backgrounds[i])) {
          if (!search.Erasable(style)) continue;
          int bytes = kUnreachable;
          // ED 0 clears from the cursor on, so it is sent from column 1 of row y. The cleared
          // entries share that position, and for each style just the cheapest way there matters.
          for (const Entry& entry : above) {
            bytes = std::min(bytes, entry.cost + search.Move(entry.x, entry.y, 1, y) + search.Sgr(entry.style, style) +
                                        static_cast<int>(console::kEraseBelow.size()));
          }
          cleared.push_back({1, y, style, bytes});
        }
        best = std::min(best, Finish(search, search.Rows(cleared, y, kHeight, shown, backgrounds[i]), cursorX, cursorY));
      }
    }
    // This has to follow the attempts for row y, which start from the rows above it alone; the
    // next turn needs this row drawn too.
    above = search.Rows(above, y, y, shown, std::nullopt);
  }
  return static_cast<std::size_t>(best);
}

}  // namespace bench
