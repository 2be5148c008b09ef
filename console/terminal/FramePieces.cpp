#include "console/terminal/FramePieces.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace console {

namespace {

// What a piece's cells are reckoned to cost beside their characters: a
// cursor move to a cell that does not follow the last, a change of
// colours (see ColourChangeBytes); a run of one cell over and over costs
// its first and a repeat or an erase.
constexpr int kMoveBytes = 7;
constexpr std::size_t kRepeatBytes = 4;
// Blanking first is taken while it costs no more than the frame whole and
// one part in this many: pieces that overwrite the old frame cost a
// little more than the frame whole, which may clear the screen.
constexpr std::size_t kBlankingMargin = 16;

// About what a change of colours costs at `depth`: an SGR sequence with
// both colours, truecolour's the longest.
std::size_t ColourChangeBytes(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kTrueColour: return 38;
    case ColourDepth::k256: return 22;
    case ColourDepth::k16:
    case ColourDepth::k8: return 12;
    case ColourDepth::kMonochrome: return 8;
  }
  return 38;
}

bool IsBlank(std::uint8_t character) { return character == ' ' || character == 0 || character == 255; }

bool SameCell(const ScreenBuffer& a, const ScreenBuffer& b, int x, int y) {
  return a.Character(x, y) == b.Character(x, y) && a.Attribute(x, y) == b.Attribute(x, y);
}

// The attribute of the most common blank of `screen`; black when there is none.
std::uint8_t MostCommonBlank(const ScreenBuffer& screen) {
  int counts[256] = {};
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x) {
      if (IsBlank(screen.Character(x, y))) ++counts[screen.Attribute(x, y)];
    }
  }
  return static_cast<std::uint8_t>(std::max_element(std::begin(counts), std::end(counts)) - std::begin(counts));
}

}  // namespace

void FramePieces::Sent(const ScreenBuffer& screen, int cursorX, int cursorY) {
  sent_ = screen;
  sentCursorX_ = cursorX;
  sentCursorY_ = cursorY;
  sentValid_ = true;
}

void FramePieces::SentWhole(const ScreenBuffer& frame, int cursorX, int cursorY) { Sent(frame, cursorX, cursorY); }

bool FramePieces::AllSent(const ScreenBuffer& frame, int cursorX, int cursorY) const {
  return sentValid_ && sent_ == frame && sentCursorX_ == cursorX && sentCursorY_ == cursorY;
}

void FramePieces::RenderNext(Renderer& renderer, ColourDepth depth, std::size_t budget, bool newFrame,
                             const ScreenBuffer& frame, int cursorX, int cursorY, std::string& out) {
  if (sentValid_) piece_ = sent_;
  else piece_.Fill(' ', MostCommonBlank(frame));
  std::size_t cost = 0;
  if (newFrame) {
    if (const auto blankingBytes = BlankingFirstPays(renderer, depth, budget, frame, cursorX, cursorY)) {
      piece_ = blanked_;
      cost = *blankingBytes;
    }
  }
  const std::size_t colourChange = ColourChangeBytes(depth);
  const DrawingForms& forms = renderer.Forms();
  int lastX = -1;
  int lastY = -1;
  int lastCharacter = -1;
  int lastAttribute = -1;
  int runLength = 0;
  // Where the piece's cells on the row it has reached begin, what the row
  // held before them and what the piece cost before the row: a piece that
  // has taken enough ends at the end of a row rather than inside one, where
  // the renderer would have to cut its ways along the row short.
  int rowStartX = 0;
  std::size_t costBeforeRow = 0;
  std::array<std::uint8_t, kRowBytes> rowBefore{};
  const auto endAt = [&](int x, int y) {
    // The cursor is left where the next piece starts.
    renderer.Render(piece_, x, y, out);
    Sent(piece_, x, y);
  };
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x) {
      if (SameCell(piece_, frame, x, y)) continue;
      const std::uint8_t character = frame.Character(x, y);
      const std::uint8_t attribute = frame.Attribute(x, y);
      const std::size_t glyphBytes = std::max<std::size_t>(forms.glyphs[character].bytes.size(), 1);
      const bool repeats = IsBlank(character) ? forms.canEraseCharacters || forms.canRepeat
                                              : (glyphBytes > 1 ? forms.canRepeatMultibyte : forms.canRepeat);
      const bool again = y == lastY && x == lastX + 1 && character == lastCharacter && attribute == lastAttribute;
      runLength = again ? runLength + 1 : 1;
      std::size_t cellCost = glyphBytes;
      if (again && repeats) {
        cellCost = runLength == 2 ? kRepeatBytes : 0;
      } else {
        // A short way along the row is the cells between, rewritten.
        if (y != lastY) cellCost += kMoveBytes;
        else if (x != lastX + 1) cellCost += static_cast<std::size_t>(std::min(x - lastX - 1, kMoveBytes));
        if (attribute != lastAttribute) cellCost += colourChange;
      }
      if (lastY > 0 && cost + cellCost > budget) {
        if (y == lastY && costBeforeRow >= budget / 2) {
          std::copy(rowBefore.begin(), rowBefore.end(), piece_.CellPointer(1, y));
          return endAt(rowStartX, y);
        }
        return endAt(x, y);
      }
      if (y != lastY) {
        rowStartX = x;
        costBeforeRow = cost;
        std::copy_n(piece_.CellPointer(1, y), kRowBytes, rowBefore.begin());
      }
      cost += cellCost;
      piece_.SetCell(x, y, character, attribute);
      lastX = x;
      lastY = y;
      lastCharacter = character;
      lastAttribute = attribute;
    }
  }
  // The rest of the frame fits in one piece.
  renderer.Render(frame, cursorX, cursorY, out);
  Sent(frame, cursorX, cursorY);
}

std::optional<std::size_t> FramePieces::BlankingFirstPays(const Renderer& renderer, ColourDepth depth,
                                                          std::size_t budget, const ScreenBuffer& frame, int cursorX,
                                                          int cursorY) {
  // What changes on each row, from its first changed cell to its last, is
  // blanked (the blanks the frame has there already as they will be).
  blanked_ = piece_;
  const std::uint8_t blank = MostCommonBlank(frame);
  for (int y = 1; y <= kScreenHeight; ++y) {
    int first = 0;
    int last = 0;
    for (int x = 1; x <= kScreenWidth; ++x) {
      if (SameCell(piece_, frame, x, y)) continue;
      if (first == 0) first = x;
      last = x;
    }
    if (first == 0) continue;
    for (int x = first; x <= last; ++x) {
      const std::uint8_t character = frame.Character(x, y);
      if (IsBlank(character)) blanked_.SetCell(x, y, character, frame.Attribute(x, y));
      else blanked_.SetCell(x, y, ' ', blank);
    }
  }
  if (blanked_ == piece_) return std::nullopt;
  // The renderer's own measure decides: the frame at once, or the blanks
  // first and the frame onto them. Renderers of our own are brought to
  // what the terminal shows, so that the real one keeps its state.
  const auto trial = [&] {
    Renderer fresh(depth, renderer.Forms());
    std::string shown;
    fresh.Render(piece_, sentValid_ ? sentCursorX_ : cursorX, sentValid_ ? sentCursorY_ : cursorY, shown);
    return fresh;
  };
  std::string bytes;
  Renderer direct = trial();
  direct.Render(frame, cursorX, cursorY, bytes);
  const std::size_t directBytes = bytes.size();
  if (directBytes <= budget) return std::nullopt;  // it goes out in one piece
  bytes.clear();
  Renderer viaBlanks = trial();
  viaBlanks.Render(blanked_, cursorX, cursorY, bytes);
  const std::size_t blankingBytes = bytes.size();
  viaBlanks.Render(frame, cursorX, cursorY, bytes);
  if (bytes.size() > directBytes + directBytes / kBlankingMargin) return std::nullopt;
  return blankingBytes;
}

}  // namespace console
