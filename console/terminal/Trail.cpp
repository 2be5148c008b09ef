/*
 * Follows the `before` links back from a last step, gathers the indices in the shared way_, then
 * goes through them in reverse for first-to-last order. Graft copies steps onto another way and
 * leaves the originals to ways that share them; Append turns steps into bytes.
 */
#include "console/terminal/Trail.h"

#include <algorithm>

namespace console {

// With ten steps stored, root 4, its graft 9 and the way 4, 5, 6, copies of 5 and 6 become steps
// 10 and 11, and 11 is returned.
int Trail::Graft(int last, const std::vector<int>& roots, const std::vector<int>& grafts) {
  way_.clear();
  int at = last;
  auto root = roots.end();
  for (; at >= 0; at = steps_[static_cast<std::size_t>(at)].before) {
    root = std::find(roots.begin(), roots.end(), at);
    if (root != roots.end()) break;
    way_.push_back(at);
  }
  if (root == roots.end()) return last;  // not a way from the roots
  int step = grafts[static_cast<std::size_t>(root - roots.begin())];
  // Add takes its step by value, so steps_ may reallocate while growing.
  for (auto from = way_.rbegin(); from != way_.rend(); ++from) step = Add(step, steps_[static_cast<std::size_t>(*from)]);
  return step;
}

void Trail::Append(std::string& out, const SearchTerminal& terminal, int last) {
  way_.clear();
  for (int at = last; at >= 0; at = steps_[static_cast<std::size_t>(at)].before) way_.push_back(at);
  for (auto at = way_.rbegin(); at != way_.rend(); ++at) {
    const Step& step = steps_[static_cast<std::size_t>(*at)];
    switch (step.kind) {
      case Kind::kMove:
        terminal.AppendMove(out, step.x, step.y, step.toX, step.toY);
        break;
      case Kind::kPenChange:
        terminal.costs.AppendPenChange(out, terminal.forms, Pen::OfKey(step.FromPen()), Pen::OfKey(step.ToPen()));
        break;
      case Kind::kErase:
        // Erase stored the background plus one, so -1 fits the byte as 0.
        terminal.AppendErase(out, step.x, step.toX, step.toY - 1);
        break;
      case Kind::kWrite: {
        const std::uint8_t* cell = terminal.after.CellPointer(step.x, step.y);
        // Here toX is a count, not a column.
        for (int i = 0; i < step.toX; ++i, cell += kBytesPerCell) {
          const GlyphBytes& bytes = terminal.forms.glyphs[*cell].bytes;
          if (bytes.size() == 1) {
            out.push_back(bytes[0]);  // most glyphs take one byte
          } else {
            out += bytes;
          }
        }
        break;
      }
      case Kind::kRepeat:
        out += terminal.forms.glyphs[terminal.after.Character(step.x, step.y)].bytes;
        AppendWithCount(out, step.toX, 'b');
        break;
      case Kind::kClear:
        out += kClearScreen;
        break;
      case Kind::kClearBelow:
        out += kEraseBelow;
        break;
    }
  }
}

}  // namespace console
