#include "console/terminal/FramePieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

constexpr std::size_t kBudget = 48;  // 50 ms at 9,600 bit/s

// A page of text: `rows` rows of words that depend on `seed`, in white on
// blue, the rest blank.
ScreenBuffer Page(int seed, int rows = 23) {
  ScreenBuffer screen;
  screen.Fill(' ', 0x1F);
  for (int y = 2; y < 2 + rows; ++y) {
    const std::string line = "line " + std::to_string(y * seed) + " of the page numbered " + std::to_string(seed);
    for (int x = 0; x < static_cast<int>(line.size()); ++x) {
      screen.SetCell(3 + x + (y + seed) % 7, y, static_cast<std::uint8_t>(line[static_cast<std::size_t>(x)]), 0x1F);
    }
  }
  return screen;
}

std::size_t WholeFrameBytes(const ScreenBuffer& before, const ScreenBuffer& after) {
  Renderer renderer(ColourDepth::k16, DrawingForms::Xterm());
  std::string bytes;
  renderer.Render(before, 1, 25, bytes);
  bytes.clear();
  renderer.Render(after, 1, 25, bytes);
  return bytes.size();
}

// Pieces towards `frame` until it is all sent or `most` pieces are out;
// the size of each.
std::vector<std::size_t> Pieces(FramePieces& pieces, Renderer& renderer, const ScreenBuffer& frame, int most) {
  std::vector<std::size_t> sizes;
  for (int piece = 0; piece < most && !pieces.AllSent(frame, 1, 25); ++piece) {
    std::string bytes;
    pieces.RenderNext(renderer, ColourDepth::k16, kBudget, piece == 0, frame, 1, 25, bytes);
    sizes.push_back(bytes.size());
  }
  return sizes;
}

std::size_t Sum(const std::vector<std::size_t>& sizes) {
  std::size_t sum = 0;
  for (const std::size_t size : sizes) sum += size;
  return sum;
}

// A frame goes out in pieces of about the budget, and once all are out
// the renderer finds nothing left to send: it knows what the terminal shows.
TEST(FramePieces, BringTheTerminalToTheFrameInPiecesOfAboutTheBudget) {
  const ScreenBuffer first = Page(1);
  const ScreenBuffer second = Page(2);
  Renderer renderer(ColourDepth::k16, DrawingForms::Xterm());
  std::string bytes;
  renderer.Render(first, 1, 25, bytes);
  FramePieces pieces;
  pieces.SentWhole(first, 1, 25);

  const std::vector<std::size_t> sizes = Pieces(pieces, renderer, second, 1000);
  ASSERT_TRUE(pieces.AllSent(second, 1, 25));
  EXPECT_GT(sizes.size(), 5U);
  for (const std::size_t size : sizes) EXPECT_LE(size, 2 * kBudget);
  bytes.clear();
  renderer.Render(second, 1, 25, bytes);
  EXPECT_EQ(bytes, "") << "the renderer does not know the frame is shown";
  EXPECT_LE(Sum(sizes), WholeFrameBytes(first, second) * 11 / 10) << "the pieces cost far more than the frame whole";
}

// A newer frame after a few pieces is painted from what was sent of the
// one before, whose rest is never sent.
TEST(FramePieces, ANewerFrameTakesOverFromWhatWasSent) {
  const ScreenBuffer first = Page(1);
  const ScreenBuffer second = Page(2);
  const ScreenBuffer third = Page(3);
  Renderer renderer(ColourDepth::k16, DrawingForms::Xterm());
  std::string bytes;
  renderer.Render(first, 1, 25, bytes);
  FramePieces pieces;
  pieces.SentWhole(first, 1, 25);

  const std::vector<std::size_t> cutShort = Pieces(pieces, renderer, second, 2);
  const std::vector<std::size_t> last = Pieces(pieces, renderer, third, 1000);
  ASSERT_TRUE(pieces.AllSent(third, 1, 25));
  bytes.clear();
  renderer.Render(third, 1, 25, bytes);
  EXPECT_EQ(bytes, "");
  EXPECT_LT(Sum(cutShort) + Sum(last), WholeFrameBytes(first, second) + WholeFrameBytes(second, third) / 2);
}

// With nothing known of the terminal, the first piece starts over.
TEST(FramePieces, AfterForgettingTheTerminalThePiecesPaintTheFrameWhole) {
  const ScreenBuffer frame = Page(4, 5);
  Renderer renderer(ColourDepth::k16, DrawingForms::Xterm());
  std::string bytes;
  renderer.Render(Page(1), 1, 25, bytes);
  renderer.Invalidate();
  FramePieces pieces;
  pieces.Forget();
  Pieces(pieces, renderer, frame, 1000);
  ASSERT_TRUE(pieces.AllSent(frame, 1, 25));
  bytes.clear();
  renderer.Render(frame, 1, 25, bytes);
  EXPECT_EQ(bytes, "");
}

}  // namespace
}  // namespace console
