#include "console/terminal/Renderer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace console {

namespace {

constexpr int kEnd = kScreenWidth + 1;  // the column after the last: "nothing left to do"
constexpr int kUnreachable = INT_MAX / 4;
constexpr std::string_view kClearScreen = "\x1b[2J";
constexpr std::string_view kEraseBelow = "\x1b[J";
constexpr std::string_view kEraseToRowEnd = "\x1b[K";
// Clearing pays only where this many cells change from the row down.
constexpr int kWorthClearing = 20;
// The backgrounds tried for a clear: the most common blanks of the rows
// below the first few rows that change.
constexpr int kClearRowsTried = 4;
constexpr std::size_t kClearBackgroundsTried = 2;
// The ways out of a row kept for the next: no cursor move costs more than
// 8 bytes nor a colour change more than 40, so a way dearer than the best
// by more than that never catches up.
constexpr int kExitSlack = 48;
constexpr std::size_t kExitsKept = 8;
// The shortest run of blanks an erase may end at: "CSI n X" takes 4 bytes
// or more, a blank one.
constexpr int kShortestErasedRun = 4;
// The most a state may cost above the cheapest of its column and still be
// followed, and the longest erase ("CSI 80 X").
constexpr int kStateSlack = 50;
constexpr int kLongestErase = 5;

int Digits(int number) { return number >= 100 ? 3 : number >= 10 ? 2 : 1; }
// The length of WithCount(count, final).
int LengthWithCount(int count) { return 3 + (count == 1 ? 0 : Digits(count)); }

bool IsBlank(std::uint8_t character) { return character == ' ' || character == 0 || character == 255; }

// What a cell shows, as one number: equal numbers look the same. A blank
// shows only its background, unless reversed, when its text colour fills it.
int StyleCode(const Style& style) {
  return (style.foreground + 1) | (style.background + 1) << 5 | (style.bold ? 1 << 9 : 0) |
         (style.blink ? 1 << 10 : 0) | (style.reverse ? 1 << 11 : 0);
}
constexpr int kBlankLook = 1 << 30;      // | background + 1
constexpr int kReversedBlank = 1 << 29;  // | style code
constexpr int kUnknownLook = -1;         // matches nothing
int BlankLook(int background) { return kBlankLook | (background + 1); }
bool IsBlankLook(int look) { return look != kUnknownLook && (look & kBlankLook) != 0; }
int BackgroundOfBlank(int look) { return (look & 0xFF) - 1; }

// What decides how the next character is drawn: the SGR state and the
// character set.
struct Pen {
  std::optional<Style> style;  // nothing: unknown
  bool lineDrawing = false;
  bool operator==(const Pen&) const = default;
};

// The bytes of a way through the frame, a piece per row.
struct Trail {
  std::shared_ptr<const Trail> before;
  std::string bytes;
};

std::shared_ptr<const Trail> Extended(const std::shared_ptr<const Trail>& trail, std::string bytes) {
  if (bytes.empty()) return trail;
  return std::make_shared<const Trail>(Trail{trail, std::move(bytes)});
}

std::string Joined(const std::shared_ptr<const Trail>& trail) {
  std::vector<const std::string*> pieces;
  for (const Trail* piece = trail.get(); piece != nullptr; piece = piece->before.get()) pieces.push_back(&piece->bytes);
  std::string bytes;
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) bytes += **piece;
  return bytes;
}

// Where a way leaves the terminal: cursor (screen cells, 0 unknown), pen
// and bytes so far.
struct Entry {
  int x = 0;
  int y = 0;
  Pen pen;
  int cost = 0;
  std::shared_ptr<const Trail> trail;
};

}  // namespace

// The search for the fewest bytes of one frame.
class FrameSearch {
 public:
  FrameSearch(const Renderer& renderer, const ScreenBuffer& after) : r_(renderer), after_(after) {
    for (int y = 1; y <= kScreenHeight; ++y) {
      for (int x = 1; x <= kScreenWidth; ++x) {
        target_[Cell(x, y)] = LookOf(after.Character(x, y), after.Attribute(x, y));
        style_[Cell(x, y)] = r_.StyleOf(after.Attribute(x, y));
        now_[Cell(x, y)] = r_.shownValid_ ? LookOf(r_.shown_.Character(x, y), r_.shown_.Attribute(x, y)) : kUnknownLook;
      }
    }
    const Style surround = r_.StyleOf(0x00);
    surroundBackground_ = surround.background;
    const bool wider = r_.columns_ > r_.originX_ + kScreenWidth;
    const bool taller = r_.rows_ > r_.originY_ + kScreenHeight;
    surroundRight_ = wider;
    surroundAround_ = wider || taller || r_.originX_ > 0 || r_.originY_ > 0;
  }

  // The bytes for the frame with the cursor left at (cursorX, cursorY),
  // from `start`; `start.trail` holds what must come first.
  Entry Best(const Entry& start, int cursorX, int cursorY) {
    std::array<int, kScreenHeight + 2> dirtyFrom{};
    for (int y = kScreenHeight; y >= 1; --y) {
      int dirty = 0;
      for (int x = 1; x <= kScreenWidth; ++x) dirty += now_[Cell(x, y)] != target_[Cell(x, y)] ? 1 : 0;
      dirtyFrom[static_cast<std::size_t>(y)] = dirtyFrom[static_cast<std::size_t>(y + 1)] + dirty;
    }
    Entry best;
    best.cost = kUnreachable;
    const auto consider = [&](const std::vector<Entry>& ends) {
      for (const Entry& end : ends) {
        std::string last = Move(end.x, end.y, cursorX, cursorY);
        // Whatever is written next outside a frame is plain text.
        if (end.pen.lineDrawing) last += r_.forms_.lineDrawingOff;
        const int cost = end.cost + static_cast<int>(last.size());
        if (cost < best.cost) best = {cursorX, cursorY, Pen{end.pen.style, false}, cost, Extended(end.trail, last)};
      }
    };

    // Around the screen the terminal must be black; a clear in any other
    // colour would colour it.
    const bool mustClearInBlack = !r_.shownValid_ && surroundAround_ && CanClear(surroundBackground_);
    // As it stands, remembering how each row is entered.
    // On a terminal of unknown contents that can clear, a clear always pays.
    const bool clearFirst = !r_.shownValid_ && !ClearingBackgrounds(1).empty();
    std::array<std::vector<Entry>, kScreenHeight + 2> entering;
    std::vector<Entry> entries = {start};
    for (int y = 1; y <= kScreenHeight && !clearFirst; ++y) {
      entering[static_cast<std::size_t>(y)] = entries;
      entries = Row(entries, y, std::nullopt);
    }
    if (!mustClearInBlack && !clearFirst) consider(entries);
    if (dirtyFrom[1] == 0) return best;
    const std::vector<Entry> asItStands = entries;

    // The screen cleared in one background first (the cursor stays where
    // it is), or everything from the start of a row down where enough
    // below it changes: one search a background, the ways in joining it
    // row by row, since below the clear they all find the same cells.
    const auto worthClearing = [&](int y) { return dirtyFrom[static_cast<std::size_t>(y)] >= kWorthClearing; };
    std::vector<int> backgrounds;
    for (int y = 1, tried = 0; y <= kScreenHeight && tried < kClearRowsTried && worthClearing(y); ++y) {
      if (dirtyFrom[static_cast<std::size_t>(y)] == dirtyFrom[static_cast<std::size_t>(y + 1)]) continue;
      ++tried;
      for (const int background : ClearingBackgrounds(y)) {
        if (std::find(backgrounds.begin(), backgrounds.end(), background) == backgrounds.end()) {
          backgrounds.push_back(background);
        }
      }
    }
    if (!r_.shownValid_ && backgrounds.empty()) backgrounds = ClearingBackgrounds(1);
    for (const int background : backgrounds) {
      if (!clearFirst && !ClearingMayPay(background, start, entering, best.cost)) continue;
      std::vector<Entry> cleared;
      if (worthClearing(1) || !r_.shownValid_) {
        for (const Pen& pen : ClearingPens({start}, background)) {
          std::string bytes = PenChange(start.pen, pen) + std::string(kClearScreen);
          const int cost = start.cost + static_cast<int>(bytes.size());
          cleared.push_back({start.x, start.y, pen, cost, Extended(start.trail, std::move(bytes))});
        }
      }
      for (int y = 1; y <= kScreenHeight; ++y) {
        if (y >= 2 && r_.shownValid_ && worthClearing(y)) {
          const std::vector<Entry>& above = entering[static_cast<std::size_t>(y)];
          for (const Pen& pen : ClearingPens(above, background)) {
            Entry cheapest;
            cheapest.cost = kUnreachable;
            for (const Entry& entry : above) {
              std::string bytes = Move(entry.x, entry.y, 1, y) + PenChange(entry.pen, pen) + std::string(kEraseBelow);
              const int cost = entry.cost + static_cast<int>(bytes.size());
              if (cost < cheapest.cost) cheapest = {1, y, pen, cost, Extended(entry.trail, std::move(bytes))};
            }
            cleared.push_back(cheapest);
          }
        }
        if (!cleared.empty()) cleared = Row(cleared, y, background);
      }
      consider(cleared);
    }
    if (best.cost >= kUnreachable) consider(asItStands);
    return best;
  }

 private:
  static std::size_t Cell(int x, int y) { return static_cast<std::size_t>((y - 1) * kScreenWidth + (x - 1)); }

  int LookOf(std::uint8_t character, std::uint8_t attribute) const {
    const Style style = r_.StyleOf(attribute);
    if (IsBlank(character)) return style.reverse ? kReversedBlank | StyleCode(style) : BlankLook(style.background);
    return character << 12 | StyleCode(style);
  }

  // The shortest move between screen cells, 0 unknown.
  std::string Move(int fromX, int fromY, int toX, int toY) const {
    return CursorMove({r_.forms_.canMoveToColumn, r_.forms_.canMoveToRow}, fromX == 0 ? 0 : r_.TerminalColumn(fromX),
                      fromY == 0 ? 0 : r_.TerminalRow(fromY), r_.TerminalColumn(toX), r_.TerminalRow(toY));
  }

  std::string PenChange(const Pen& from, const Pen& to) const {
    std::string bytes = StyleChange(r_.depth_, from.style, *to.style);
    if (from.lineDrawing != to.lineDrawing) bytes += to.lineDrawing ? r_.forms_.lineDrawingOn : r_.forms_.lineDrawingOff;
    return bytes;
  }

  // An erase shows the pen's background.
  bool Erasable(const Style& style) const {
    return !style.reverse && (r_.forms_.erasesInBackground || style.background < 0);
  }
  bool CanClear(int background) const {
    Style style;
    style.background = background;
    return r_.forms_.canEraseBelow && Erasable(style) && (!surroundAround_ || background == surroundBackground_);
  }

  // The erase of the cells from x up to `end` in `background`, or nothing;
  // and its length, kUnreachable for nothing.
  bool ErasesToRowEnd(int end, int background) const {
    return end == kEnd && r_.forms_.canEraseToRowEnd && (!surroundRight_ || background == surroundBackground_);
  }
  int EraseLength(int x, int end, int background) const {
    int length = r_.forms_.canEraseCharacters ? LengthWithCount(end - x) : kUnreachable;
    if (ErasesToRowEnd(end, background)) length = std::min(length, static_cast<int>(kEraseToRowEnd.size()));
    return length;
  }
  std::string Erase(int x, int end, int background) const {
    const bool characters = r_.forms_.canEraseCharacters;
    if (ErasesToRowEnd(end, background) && (!characters || LengthWithCount(end - x) > 3)) {
      return std::string(kEraseToRowEnd);
    }
    return characters ? WithCount(end - x, 'X') : std::string();
  }

  // Whether a clear in `background`, of the screen or from a row down, can
  // cost less than `known`: its bytes are at least the clear's and those
  // of the cells it leaves wrong, a run of one character costing as a
  // character and its repeat.
  bool ClearingMayPay(int background, const Entry& start,
                      const std::array<std::vector<Entry>, kScreenHeight + 2>& entering, int known) const {
    const int blank = BlankLook(background);
    std::array<int, kScreenHeight + 2> below{};
    for (int y = kScreenHeight; y >= 1; --y) {
      int bytes = 0;
      for (int x = 1; x <= kScreenWidth;) {
        const int look = target_[Cell(x, y)];
        int end = x + 1;
        while (end <= kScreenWidth && target_[Cell(end, y)] == look && after_.Character(end, y) == after_.Character(x, y)) ++end;
        if (look != blank) {
          const auto glyph = static_cast<int>(r_.forms_.glyphs[after_.Character(x, y)].bytes.size());
          bytes += std::min((end - x) * glyph, glyph + 3);
        }
        x = end;
      }
      below[static_cast<std::size_t>(y)] = below[static_cast<std::size_t>(y + 1)] + bytes;
    }
    if (start.cost + static_cast<int>(kClearScreen.size()) + below[1] < known) return true;
    for (int y = 2; y <= kScreenHeight; ++y) {
      for (const Entry& entry : entering[static_cast<std::size_t>(y)]) {
        if (entry.cost + static_cast<int>(kEraseBelow.size()) + below[static_cast<std::size_t>(y)] < known) return true;
      }
    }
    return false;
  }

  // The backgrounds worth clearing in for rows `first` down, most common blanks first.
  std::vector<int> ClearingBackgrounds(int first) const {
    std::map<int, int> counts;
    for (int y = first; y <= kScreenHeight; ++y) {
      for (int x = 1; x <= kScreenWidth; ++x) {
        const int look = target_[Cell(x, y)];
        if (IsBlankLook(look)) ++counts[BackgroundOfBlank(look)];
      }
    }
    std::vector<std::pair<int, int>> sorted;
    sorted.reserve(counts.size());
    for (const auto& [background, count] : counts) sorted.emplace_back(count, background);
    std::sort(sorted.rbegin(), sorted.rend());
    std::vector<int> backgrounds;
    for (const auto& [count, background] : sorted) {
      if (backgrounds.size() < kClearBackgroundsTried && CanClear(background)) backgrounds.push_back(background);
    }
    const auto listed = [&](int background) {
      return std::find(backgrounds.begin(), backgrounds.end(), background) != backgrounds.end();
    };
    if (surroundAround_ && CanClear(surroundBackground_) && !listed(surroundBackground_)) {
      backgrounds.push_back(surroundBackground_);
    }
    // Without erasing in colour, a clear shows the default background.
    if (!r_.forms_.erasesInBackground && CanClear(-1) && !listed(-1)) backgrounds.push_back(-1);
    return backgrounds;
  }

  // The pens to clear in: each entry's with the background changed, the
  // plain one, and those of the frame's text on that background.
  std::vector<Pen> ClearingPens(const std::vector<Entry>& entries, int background) const {
    std::vector<Pen> pens;
    const auto add = [&](Style style, bool lineDrawing) {
      style.background = background;
      style.reverse = false;
      const Pen pen{style, lineDrawing};
      if (std::find(pens.begin(), pens.end(), pen) == pens.end()) pens.push_back(pen);
    };
    for (const Entry& entry : entries) add(entry.pen.style.value_or(Style{}), entry.pen.lineDrawing);
    add(Style{}, false);
    std::map<int, std::pair<int, Style>> texts;  // style code -> count, style
    for (int y = 1; y <= kScreenHeight; ++y) {
      for (int x = 1; x <= kScreenWidth; ++x) {
        const Style& style = style_[Cell(x, y)];
        if (IsBlank(after_.Character(x, y)) || style.background != background || style.reverse) continue;
        auto& [count, kept] = texts[StyleCode(style)];
        ++count;
        kept = style;
      }
    }
    std::vector<std::pair<int, Style>> sorted;
    sorted.reserve(texts.size());
    for (const auto& [code, counted] : texts) sorted.push_back(counted);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < sorted.size() && i < 4; ++i) add(sorted[i].second, false);
    return pens;
  }

  // How a state of the row search was reached.
  enum class Step : std::uint8_t { kNone, kStart, kRestyle, kErase, kSkip, kWrite, kRepeat };
  struct Parent {
    int from = -1;  // the state before, or for kStart the entry
    Step step = Step::kNone;
    int count = 0;  // for kRepeat: the cells repeated
  };

  // One row: a shortest path over (cursor column, pen, erased stretch
  // ahead), from each way in to each way out.
  std::vector<Entry> Row(const std::vector<Entry>& entries, int y, std::optional<int> cleared) {
    std::array<int, kEnd + 1> now{};
    std::array<int, kEnd + 1> target{};
    std::array<const GlyphTable::Glyph*, kEnd + 1> glyph{};
    int firstDirty = kEnd;
    for (int x = kScreenWidth; x >= 1; --x) {
      const auto at = static_cast<std::size_t>(x);
      target[at] = target_[Cell(x, y)];
      now[at] = cleared ? BlankLook(*cleared) : now_[Cell(x, y)];
      glyph[at] = &r_.forms_.glyphs[after_.Character(x, y)];
      if (now[at] != target[at]) firstDirty = x;
    }
    if (firstDirty == kEnd) return entries;

    // The pens worth being in: those of the entries and of the text, and
    // each of them with the background of each kind of blank.
    std::vector<Pen> pens;
    const auto index = [&](const Pen& pen) {
      const auto found = std::find(pens.begin(), pens.end(), pen);
      if (found != pens.end()) return static_cast<int>(found - pens.begin());
      pens.push_back(pen);
      return static_cast<int>(pens.size()) - 1;
    };
    for (const Entry& entry : entries) index(entry.pen);
    std::vector<int> blankBackgrounds;
    for (int x = 1; x <= kScreenWidth; ++x) {
      const int look = target[static_cast<std::size_t>(x)];
      if (IsBlankLook(look)) {
        const int background = BackgroundOfBlank(look);
        if (std::find(blankBackgrounds.begin(), blankBackgrounds.end(), background) == blankBackgrounds.end()) {
          blankBackgrounds.push_back(background);
        }
      } else {
        index(Pen{style_[Cell(x, y)], glyph[static_cast<std::size_t>(x)]->lineDrawing});
      }
    }
    for (std::size_t i = 0, known = pens.size(); i < known; ++i) {
      for (const int background : blankBackgrounds) {
        Style style = pens[i].style.value_or(Style{});
        style.background = background;
        style.reverse = false;
        index(Pen{style, false});
      }
    }
    const int penCount = static_cast<int>(pens.size());
    // For a blank: each pen with only its background changed to the
    // blank's, and the pen of the next text on the row, which blanks take
    // as well; no other change is worth making at a blank.
    const int backgroundCount = static_cast<int>(blankBackgrounds.size());
    std::vector<int> variant(static_cast<std::size_t>(penCount * backgroundCount), -1);
    for (int pen = 0; pen < penCount; ++pen) {
      for (int b = 0; b < backgroundCount; ++b) {
        Style style = pens[static_cast<std::size_t>(pen)].style.value_or(Style{});
        style.background = blankBackgrounds[static_cast<std::size_t>(b)];
        style.reverse = false;
        const auto found = std::find(pens.begin(), pens.end(), Pen{style, false});
        if (found != pens.end()) variant[static_cast<std::size_t>(pen * backgroundCount + b)] = static_cast<int>(found - pens.begin());
      }
    }
    std::array<int, kEnd + 1> blankKind{};  // the blank's background among blankBackgrounds, or -1
    std::array<int, kEnd + 2> nextText{};   // the pen of the first text at or after x, or -1
    nextText[static_cast<std::size_t>(kEnd)] = nextText[static_cast<std::size_t>(kEnd + 1)] = -1;
    for (int x = kScreenWidth; x >= 1; --x) {
      const auto at = static_cast<std::size_t>(x);
      const int look = target[at];
      blankKind[at] = -1;
      nextText[at] = nextText[at + 1];
      if (IsBlankLook(look)) {
        blankKind[at] = static_cast<int>(std::find(blankBackgrounds.begin(), blankBackgrounds.end(), BackgroundOfBlank(look)) -
                                         blankBackgrounds.begin());
      } else {
        const Pen text{style_[Cell(x, y)], glyph[at]->lineDrawing};
        nextText[at] = static_cast<int>(std::find(pens.begin(), pens.end(), text) - pens.begin());
      }
    }
    std::vector<std::string> change(static_cast<std::size_t>(penCount * penCount));
    std::vector<int> changeCost(static_cast<std::size_t>(penCount * penCount), kUnreachable);
    for (int from = 0; from < penCount; ++from) {
      for (int to = 0; to < penCount; ++to) {
        if (!pens[static_cast<std::size_t>(to)].style) continue;
        const auto at = static_cast<std::size_t>(from * penCount + to);
        change[at] = PenChange(pens[static_cast<std::size_t>(from)], pens[static_cast<std::size_t>(to)]);
        changeCost[at] = static_cast<int>(change[at].size());
      }
    }

    // Erased stretches: up to the end of a run of blanks of one
    // background, or to the end of the row. Stretch 0 is none. A run
    // shorter than an erase is never worth ending one at.
    struct Stretch {
      int end;
      int background;
    };
    std::vector<Stretch> stretches = {{0, 0}};
    for (const int background : blankBackgrounds) {
      const int blank = BlankLook(background);
      for (int x = 2, run = 0; x <= kScreenWidth; ++x) {
        run = target[static_cast<std::size_t>(x - 1)] == blank ? run + 1 : 0;
        if (run >= kShortestErasedRun && target[static_cast<std::size_t>(x)] != blank) stretches.push_back({x, background});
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
    for (int stretch = 0; stretch < stretchCount; ++stretch) {
      for (int x = kScreenWidth; x >= 1; --x) {
        const auto at = static_cast<std::size_t>(stretch * (kEnd + 1) + x);
        nextDirty[at] = shows(x, stretch) == target[static_cast<std::size_t>(x)] ? nextDirty[at + 1] : x;
      }
    }
    const auto clip = [&](int x, int stretch) {
      return stretch != 0 && x >= stretches[static_cast<std::size_t>(stretch)].end ? 0 : stretch;
    };

    // Where a repeat of the character at x may stop: at the end of its run,
    // or after a stretch of it that changes, before one that is right.
    std::array<std::vector<int>, kEnd + 1> repeatEnds;
    for (int x = 1; x <= kScreenWidth && r_.forms_.canRepeat; ++x) {
      if (glyph[static_cast<std::size_t>(x)]->bytes.size() > 1 && !r_.forms_.canRepeatMultibyte) continue;
      const auto same = [&](int cell) {
        return cell <= kScreenWidth && after_.Character(cell, y) == after_.Character(x, y) &&
               target[static_cast<std::size_t>(cell)] == target[static_cast<std::size_t>(x)];
      };
      const auto right = [&](int cell) { return now[static_cast<std::size_t>(cell)] == target[static_cast<std::size_t>(cell)]; };
      for (int cell = x + 1; same(cell); ++cell) {
        if (!same(cell + 1) || (!right(cell) && right(cell + 1))) repeatEnds[static_cast<std::size_t>(x)].push_back(cell + 1);
      }
    }

    // States: the cursor in column x, a pen, an erased stretch ahead.
    const auto state = [&](int x, int pen, int stretch) { return (x * penCount + pen) * stretchCount + stretch; };
    const auto stateCount = static_cast<std::size_t>((kEnd + 1) * penCount * stretchCount);
    cost_.assign(stateCount, kUnreachable);
    parent_.assign(stateCount, Parent{});
    // Of two equal ways a pen change made later wins: the pen of the cells
    // before it stays their own.
    const auto relax = [&](int x, int pen, int stretch, int value, Parent how) {
      const auto at = static_cast<std::size_t>(state(x, pen, clip(x, stretch)));
      if (value < cost_[at] || (value == cost_[at] && how.step == Step::kRestyle)) {
        cost_[at] = value;
        parent_[at] = how;
      }
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& entry = entries[i];
      const int pen = index(entry.pen);
      // Where the cursor may land: at the first change, at the row's start,
      // or in its own column.
      for (const int x : {firstDirty, 1, entry.x}) {
        if (x >= 1 && x <= firstDirty) {
          const int value = entry.cost + static_cast<int>(Move(entry.x, entry.y, x, y).size());
          relax(x, pen, 0, value, {static_cast<int>(i), Step::kStart, 0});
        }
      }
    }
    std::vector<int> moveCost(static_cast<std::size_t>((kEnd + 1) * (kEnd + 1)), -1);
    const auto alongRow = [&](int from, int to) {
      int& known = moveCost[static_cast<std::size_t>(from * (kEnd + 1) + to)];
      if (known < 0) known = static_cast<int>(Move(from, y, to, y).size());
      return known;
    };
    const auto writes = [&](const Pen& pen, int x) {
      const auto at = static_cast<std::size_t>(x);
      if (!pen.style || pen.lineDrawing != glyph[at]->lineDrawing) return false;
      const int look = target[at];
      if (IsBlankLook(look)) return !pen.style->reverse && pen.style->background == BackgroundOfBlank(look);
      return StyleCode(*pen.style) == (look & 0xFFF);
    };
    // A state dearer than the cheapest in its column by more than two pen
    // changes and an erase can be reached from that one for less: never
    // worth following.
    int longestChange = 0;
    for (const int cost : changeCost) {
      if (cost < kUnreachable) longestChange = std::max(longestChange, cost);
    }
    const int slack = std::min(kStateSlack, 2 * longestChange + kLongestErase);
    int worthUpTo = kUnreachable;
    // A pen is worth changing to only where it writes the cell or erases
    // from it: a change before a move costs the same after it.
    std::vector<int> writers;
    std::vector<int> usefulKinds;
    // The states of the column being worked on that have been reached, as
    // pen * stretchCount + stretch; it grows as changes in the column reach more.
    std::vector<int> live;
    const auto relaxHere = [&](int x, int pen, int stretch, int value, Parent how) {
      const bool unreached = cost_[static_cast<std::size_t>(state(x, pen, stretch))] >= kUnreachable;
      relax(x, pen, stretch, value, how);
      if (unreached && cost_[static_cast<std::size_t>(state(x, pen, stretch))] < kUnreachable) {
        live.push_back(pen * stretchCount + stretch);
      }
    };
    const auto restyleTo = [&](int x, const std::vector<int>& targets) {
      for (std::size_t i = 0; i < live.size(); ++i) {
        const int from = live[i] / stretchCount;
        const int stretch = live[i] % stretchCount;
        const int value = cost_[static_cast<std::size_t>(state(x, from, stretch))];
        if (value > worthUpTo) continue;
        for (const int to : targets) {
          const int step = changeCost[static_cast<std::size_t>(from * penCount + to)];
          if (to != from && step < kUnreachable) {
            relaxHere(x, to, stretch, value + step, {state(x, from, stretch), Step::kRestyle, 0});
          }
        }
      }
    };
    const auto restyleToWrite = [&](int x, const std::vector<int>& targets) {
      const int kind = blankKind[static_cast<std::size_t>(x)];
      if (kind < 0) return restyleTo(x, targets);
      const int text = nextText[static_cast<std::size_t>(x)];
      for (std::size_t i = 0; i < live.size(); ++i) {
        const int from = live[i] / stretchCount;
        const int stretch = live[i] % stretchCount;
        const int value = cost_[static_cast<std::size_t>(state(x, from, stretch))];
        if (value > worthUpTo) continue;
        for (const int to : {variant[static_cast<std::size_t>(from * backgroundCount + kind)], text}) {
          if (to < 0 || to == from || !writes(pens[static_cast<std::size_t>(to)], x)) continue;
          const int step = changeCost[static_cast<std::size_t>(from * penCount + to)];
          if (step < kUnreachable) relaxHere(x, to, stretch, value + step, {state(x, from, stretch), Step::kRestyle, 0});
        }
      }
    };

    struct Exit {
      int cost;
      int state;
      int x;
    };
    std::map<std::pair<int, int>, Exit> exits;  // (cursor column, pen) -> the cheapest
    const auto leave = [&](int x, int pen, int from, int value) {
      const auto key = std::make_pair(x, pen);
      const auto found = exits.find(key);
      if (found == exits.end() || found->second.cost > value) exits[key] = {value, from, x};
    };
    for (int x = 1; x <= kScreenWidth; ++x) {
      const auto column = cost_.begin() + state(x, 0, 0);
      const int cheapest = *std::min_element(column, column + penCount * stretchCount);
      if (cheapest >= kUnreachable) continue;
      worthUpTo = cheapest + slack;
      live.clear();
      for (int local = 0; local < penCount * stretchCount; ++local) {
        if (column[local] < kUnreachable) live.push_back(local);
      }
      writers.clear();
      for (int pen = 0; pen < penCount && blankKind[static_cast<std::size_t>(x)] < 0; ++pen) {
        if (writes(pens[static_cast<std::size_t>(pen)], x)) writers.push_back(pen);
      }
      restyleToWrite(x, writers);
      // Only to erase a stretch from here that has something to put right.
      // The kinds of blank it pays to erase from here: those of a stretch
      // with something to put right. To erase, only the background changes,
      // or the pen becomes that of the text after.
      usefulKinds.clear();
      for (int kind = 0; kind < backgroundCount; ++kind) {
        const int background = blankBackgrounds[static_cast<std::size_t>(kind)];
        Style erasing;
        erasing.background = background;
        if (!Erasable(erasing)) continue;
        for (int stretch = 1; stretch < stretchCount; ++stretch) {
          const Stretch& s = stretches[static_cast<std::size_t>(stretch)];
          if (s.background == background && s.end > x && nextDirty[static_cast<std::size_t>(x)] < s.end) {
            usefulKinds.push_back(kind);
            break;
          }
        }
      }
      const int text = nextText[static_cast<std::size_t>(x)];
      for (std::size_t i = 0, reached = live.size(); i < reached && !usefulKinds.empty(); ++i) {
        const int from = live[i] / stretchCount;
        const int stretch = live[i] % stretchCount;
        const int value = cost_[static_cast<std::size_t>(state(x, from, stretch))];
        if (value > worthUpTo) continue;
        const auto changeTo = [&](int to) {
          if (to < 0 || to == from) return;
          const int step = changeCost[static_cast<std::size_t>(from * penCount + to)];
          if (step < kUnreachable) relaxHere(x, to, stretch, value + step, {state(x, from, stretch), Step::kRestyle, 0});
        };
        for (const int kind : usefulKinds) changeTo(variant[static_cast<std::size_t>(from * backgroundCount + kind)]);
        if (text >= 0 && pens[static_cast<std::size_t>(text)].style && Erasable(*pens[static_cast<std::size_t>(text)].style)) {
          changeTo(text);
        }
      }
      // Erasing leaves the cursor where it is.
      for (std::size_t i = 0, reached = live.size(); i < reached; ++i) {
        const int pen = live[i] / stretchCount;
        const int stretch = live[i] % stretchCount;
        const auto& style = pens[static_cast<std::size_t>(pen)].style;
        if (!style || !Erasable(*style)) continue;
        const int value = cost_[static_cast<std::size_t>(state(x, pen, stretch))];
        if (value > worthUpTo) continue;
        const int coveredTo = stretch == 0 ? x : stretches[static_cast<std::size_t>(stretch)].end;
        for (int erased = 1; erased < stretchCount; ++erased) {
          const Stretch& s = stretches[static_cast<std::size_t>(erased)];
          if (s.background != style->background || s.end <= x || s.end < coveredTo) continue;
          const int length = EraseLength(x, s.end, s.background);
          if (length < kUnreachable) relaxHere(x, pen, erased, value + length, {state(x, pen, stretch), Step::kErase, 0});
        }
      }
      restyleToWrite(x, writers);
      for (const int local : live) {
        const int pen = local / stretchCount;
        const int stretch = local % stretchCount;
        {
          const int from = state(x, pen, stretch);
          const int value = cost_[static_cast<std::size_t>(from)];
          if (value > worthUpTo) continue;
          if (shows(x, stretch) == target[static_cast<std::size_t>(x)]) {
            const int next = nextDirty[static_cast<std::size_t>(stretch * (kEnd + 1) + x)];
            if (next == kEnd) {
              leave(x, pen, from, value);
            } else {
              relax(next, pen, stretch, value + alongRow(x, next), {from, Step::kSkip, 0});
            }
          }
          if (!writes(pens[static_cast<std::size_t>(pen)], x)) continue;
          const int written = value + static_cast<int>(glyph[static_cast<std::size_t>(x)]->bytes.size());
          relax(x + 1, pen, stretch, written, {from, Step::kWrite, 0});
          if (!r_.forms_.canRepeat) continue;
          for (const int end : repeatEnds[static_cast<std::size_t>(x)]) {
            const int more = end - x - 1;
            relax(end, pen, stretch, written + LengthWithCount(more), {from, Step::kRepeat, more});
          }
        }
      }
    }
    // Past the last column: with autowrap off the cursor stays in it when
    // that is the terminal's last; in a wider terminal it moves on, and in
    // one of unknown size it is not known which.
    const int lastColumn = r_.sizeKnown_ && !surroundRight_ ? kScreenWidth : 0;
    for (int pen = 0; pen < penCount; ++pen) {
      for (int stretch = 0; stretch < stretchCount; ++stretch) {
        const int from = state(kEnd, pen, stretch);
        if (cost_[static_cast<std::size_t>(from)] < kUnreachable) {
          leave(lastColumn, pen, from, cost_[static_cast<std::size_t>(from)]);
        }
      }
    }

    std::vector<Exit> sorted;
    sorted.reserve(exits.size());
    for (const auto& [key, exit] : exits) sorted.push_back(exit);
    std::sort(sorted.begin(), sorted.end(), [](const Exit& a, const Exit& b) { return a.cost < b.cost; });
    std::vector<Entry> next;
    for (const Exit& exit : sorted) {
      if (next.size() >= kExitsKept || exit.cost > sorted.front().cost + kExitSlack) break;
      const auto decode = [&](int s) {
        const int stretch = s % stretchCount;
        const int pen = (s / stretchCount) % penCount;
        const int x = s / stretchCount / penCount;
        return std::array<int, 3>{x, pen, stretch};
      };
      // Back from the way out to the way in, then the bytes forwards.
      std::vector<std::string> pieces;
      int at = exit.state;
      const Entry* from = nullptr;
      while (from == nullptr) {
        const Parent& how = parent_[static_cast<std::size_t>(at)];
        const auto [x, pen, stretch] = decode(at);
        switch (how.step) {
          case Step::kStart:
            from = &entries[static_cast<std::size_t>(how.from)];
            pieces.push_back(Move(from->x, from->y, x, y));
            break;
          case Step::kRestyle:
            pieces.push_back(change[static_cast<std::size_t>(decode(how.from)[1] * penCount + pen)]);
            break;
          case Step::kErase: {
            const Stretch& s = stretches[static_cast<std::size_t>(stretch)];
            pieces.push_back(Erase(x, s.end, s.background));
            break;
          }
          case Step::kSkip:
            pieces.push_back(Move(decode(how.from)[0], y, x, y));
            break;
          case Step::kWrite:
            pieces.push_back(glyph[static_cast<std::size_t>(x - 1)]->bytes);
            break;
          case Step::kRepeat: {
            const int first = decode(how.from)[0];
            pieces.push_back(glyph[static_cast<std::size_t>(first)]->bytes + WithCount(how.count, 'b'));
            break;
          }
          case Step::kNone:
            return next;  // cannot happen: every reached state has a way in
        }
        at = how.from;
      }
      std::string bytes;
      for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) bytes += *piece;
      next.push_back({exit.x, y, pens[static_cast<std::size_t>(decode(exit.state)[1])], exit.cost,
                      Extended(from->trail, std::move(bytes))});
    }
    return next;
  }

  const Renderer& r_;
  const ScreenBuffer& after_;
  std::array<int, kScreenWidth * kScreenHeight> target_{};
  std::array<int, kScreenWidth * kScreenHeight> now_{};
  std::array<Style, kScreenWidth * kScreenHeight> style_{};  // how each cell of the frame is drawn
  int surroundBackground_ = 0;
  bool surroundRight_ = false;   // the terminal goes on right of the screen
  bool surroundAround_ = false;  // the terminal has cells outside the screen
  std::vector<int> cost_;
  std::vector<Parent> parent_;
};

Renderer::Renderer(ColourDepth depth, DrawingForms forms) : depth_(depth), forms_(std::move(forms)) {}

void Renderer::SetTerminalSize(int columns, int rows) {
  columns_ = std::max(columns, kScreenWidth);
  rows_ = std::max(rows, kScreenHeight);
  originX_ = (columns_ - kScreenWidth) / 2;
  originY_ = (rows_ - kScreenHeight) / 2;
  sizeKnown_ = true;
  shownValid_ = false;
}

Renderer::Style Renderer::StyleOf(std::uint8_t attribute) const {
  const int text = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  Style style;
  style.blink = (attribute & 0x80) != 0;
  switch (depth_) {
    case ColourDepth::kTrueColour:
    case ColourDepth::k256:
    case ColourDepth::k16:
      style.foreground = text;
      style.background = background;
      break;
    case ColourDepth::k8:
      style.foreground = text & 7;
      style.bold = text >= 8;
      style.background = background;
      break;
    case ColourDepth::kMonochrome:
      // Anything on a background shows in reverse, so that highlights and
      // bars stay visible; bright text on black shows bold.
      style.reverse = background != 0;
      style.bold = background == 0 && text >= 8;
      break;
  }
  return style;
}

std::string Renderer::StartOver(std::optional<Style>& style) {
  // The terminal's character set and colours are unknown too: start from
  // the normal set.
  std::string bytes = forms_.lineDrawingOff;
  lineDrawing_ = false;
  style.reset();
  const bool around = columns_ > kScreenWidth || rows_ > kScreenHeight;
  if (!around || (forms_.erasesInBackground && forms_.canEraseBelow)) return bytes;
  // The black around the screen, where no erase can make it.
  Style black = StyleOf(0x00);
  black.blink = false;
  bytes += StyleChange(depth_, std::nullopt, black);
  style = black;
  for (int row = 1; row <= rows_; ++row) {
    const bool besideScreen = row > originY_ && row <= originY_ + kScreenHeight;
    const auto blanks = [](int count) { return std::string(static_cast<std::size_t>(count), ' '); };
    bytes += CursorMove({}, 0, 0, 1, row);
    if (!besideScreen) {
      bytes += blanks(columns_);
      continue;
    }
    bytes += blanks(originX_);
    const int right = columns_ - originX_ - kScreenWidth;
    if (right > 0) bytes += CursorMove({}, 0, 0, originX_ + kScreenWidth + 1, row) + blanks(right);
  }
  return bytes;
}

void Renderer::Render(const ScreenBuffer& screen, int cursorX, int cursorY, std::string& out) {
  Entry start{column_, row_, Pen{style_, lineDrawing_}, 0, nullptr};
  if (!shownValid_) {
    start.x = start.y = 0;
    start.trail = Extended(nullptr, StartOver(start.pen.style));
    start.pen.lineDrawing = false;
  }
  FrameSearch search(*this, screen);
  const Entry best = search.Best(start, cursorX, cursorY);
  out += Joined(best.trail);
  shown_ = screen;
  shownValid_ = true;
  if (best.pen.style) style_ = *best.pen.style;
  lineDrawing_ = false;
  column_ = cursorX;
  row_ = cursorY;
}

}  // namespace console
