#include "console/terminal/ControlSequences.h"

#include <string_view>

namespace console {

namespace {

void Keep(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

void AppendParameter(std::string_view parameter, std::string& parameters) {
  if (!parameters.empty()) parameters += ';';
  parameters += parameter;
}

std::string ColourParameter(ColourDepth depth, bool foreground, int colour) {
  switch (depth) {
    case ColourDepth::kTrueColour: {
      const Rgb rgb = CgaColour(colour);
      return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(rgb.red) + ';' +
             std::to_string(rgb.green) + ';' + std::to_string(rgb.blue);
    }
    case ColourDepth::k256:
      return std::string(foreground ? "38;5;" : "48;5;") + std::to_string(Nearest256Colour(colour));
    case ColourDepth::k16:
      return std::to_string((foreground ? (colour >= 8 ? 90 : 30) : 40) + AnsiColour(colour));
    case ColourDepth::k8:
      return std::to_string((foreground ? 30 : 40) + AnsiColour(colour));
    case ColourDepth::kMonochrome:
      break;
  }
  return {};
}

// Rows up or down; nothing when there is no known way.
std::string VerticalMove(const CursorMoveForms& forms, int fromY, int toY) {
  std::string best;
  bool found = false;
  const auto consider = [&](std::string candidate) {
    if (!found || candidate.size() < best.size()) best = std::move(candidate);
    found = true;
  };
  if (forms.canMoveToRow) consider(WithCount(toY, 'd'));
  if (fromY != 0) {
    const int distance = toY - fromY;
    if (distance > 0) {
      consider(WithCount(distance, 'B'));
      // A line feed keeps the column: the output is not post-processed.
      consider(std::string(static_cast<std::size_t>(distance), '\n'));
    }
    if (distance < 0) consider(distance == -1 ? std::string("\x1bM") : WithCount(-distance, 'A'));
  }
  return best;
}

std::string HorizontalMove(const CursorMoveForms& forms, int fromX, int toX) {
  std::string best = "\r";
  if (toX != 1) best += WithCount(toX - 1, 'C');
  if (forms.canMoveToColumn) Keep(best, WithCount(toX, 'G'));
  if (fromX != 0) {
    const int distance = toX - fromX;
    if (distance > 0) Keep(best, WithCount(distance, 'C'));
    if (distance < 0) {
      Keep(best, WithCount(-distance, 'D'));
      Keep(best, std::string(static_cast<std::size_t>(-distance), '\b'));
    }
  }
  return best;
}

}  // namespace

std::string WithCount(int count, char final) {
  std::string sequence = "\x1b[";
  if (count != 1) sequence += std::to_string(count);
  sequence += final;
  return sequence;
}

std::string CursorMove(const CursorMoveForms& forms, int fromX, int fromY, int toX, int toY) {
  if (fromX == toX && fromY == toY && fromX != 0 && fromY != 0) return {};
  std::string best = "\x1b[";
  if (toY != 1 || toX != 1) best += std::to_string(toY);
  if (toX != 1) best += ';' + std::to_string(toX);
  best += 'H';
  const bool rowRight = fromY == toY && fromY != 0;
  const bool columnRight = fromX == toX && fromX != 0;
  const std::string vertical = rowRight ? std::string() : VerticalMove(forms, fromY, toY);
  if (!rowRight && vertical.empty()) return best;
  const std::string horizontal = columnRight ? std::string() : HorizontalMove(forms, fromX, toX);
  // Either order does the same; a carriage return goes first, as usual.
  Keep(best, horizontal == "\r" ? horizontal + vertical : vertical + horizontal);
  return best;
}

std::string StyleChange(ColourDepth depth, const std::optional<Style>& from, const Style& to) {
  if (from && *from == to) return {};
  std::string fromReset;
  if (to.bold) AppendParameter("1", fromReset);
  if (to.blink) AppendParameter("5", fromReset);
  if (to.reverse) AppendParameter("7", fromReset);
  if (to.foreground >= 0) AppendParameter(ColourParameter(depth, true, to.foreground), fromReset);
  if (to.background >= 0) AppendParameter(ColourParameter(depth, false, to.background), fromReset);
  // "CSI m" resets everything; with more to set, the reset is a leading 0.
  if (!fromReset.empty()) fromReset.insert(0, "0;");
  std::string best = "\x1b[" + fromReset + "m";
  if (!from) return best;
  std::string changes;
  if (to.bold != from->bold) AppendParameter(to.bold ? "1" : "22", changes);
  if (to.blink != from->blink) AppendParameter(to.blink ? "5" : "25", changes);
  if (to.reverse != from->reverse) AppendParameter(to.reverse ? "7" : "27", changes);
  if (to.foreground != from->foreground) {
    AppendParameter(to.foreground < 0 ? "39" : ColourParameter(depth, true, to.foreground), changes);
  }
  if (to.background != from->background) {
    AppendParameter(to.background < 0 ? "49" : ColourParameter(depth, false, to.background), changes);
  }
  Keep(best, "\x1b[" + changes + "m");
  return best;
}

}  // namespace console
