#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "console/ScreenBuffer.h"
#include "console/terminal/ColourDepth.h"
#include "console/terminal/Renderer.h"

namespace console {

// A frame for a line slower than the frames come, written in pieces of
// about a given size: each piece is what the terminal has been sent so far
// with as many more of the frame's changed cells, in reading order, as the
// piece takes. What was sent is kept, so a newer frame takes over from
// what the terminal shows after any piece, and nothing the reader no
// longer needs holds up the line for more than a piece.
class FramePieces {
 public:
  // The terminal's contents are unknown: the next piece starts from a
  // screen cleared in the frame's most common blank.
  void Forget() { sentValid_ = false; }
  // The terminal has been sent all of `frame`, written whole.
  void SentWhole(const ScreenBuffer& frame, int cursorX, int cursorY);
  // Whether the terminal has been sent all of `frame` with the cursor at
  // (cursorX, cursorY).
  bool AllSent(const ScreenBuffer& frame, int cursorX, int cursorY) const;

  // Appends to `out` the next piece towards `frame` from `renderer`,
  // which must know what the terminal shows as this does (it renders every
  // piece): about `budget` bytes, or the rest of the frame with the cursor
  // at (cursorX, cursorY) where that takes no more. `newFrame`: the frame
  // has had no piece yet; when it changes most of the screen, its first
  // piece may blank what changes, as a page turned over would be, where
  // the renderer finds that cheaper than overwriting. `depth` is the
  // renderer's.
  void RenderNext(Renderer& renderer, ColourDepth depth, std::size_t budget, bool newFrame, const ScreenBuffer& frame,
                  int cursorX, int cursorY, std::string& out);

 private:
  // For a frame's first piece: the bytes of blanking what changes (into
  // blanked_), when blanking first and then the frame costs about as much
  // as the frame alone or less.
  std::optional<std::size_t> BlankingFirstPays(const Renderer& renderer, ColourDepth depth, std::size_t budget,
                                               const ScreenBuffer& frame, int cursorX, int cursorY);
  void Sent(const ScreenBuffer& screen, int cursorX, int cursorY);

  ScreenBuffer sent_;  // what the terminal has been sent, when sentValid_
  int sentCursorX_ = 0;
  int sentCursorY_ = 0;
  bool sentValid_ = false;
  ScreenBuffer piece_;  // reused for each piece
  ScreenBuffer blanked_;
};

}  // namespace console
