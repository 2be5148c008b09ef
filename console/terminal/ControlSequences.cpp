/*
 * Finds the shortest cursor moves and SGR changes among the forms it knows, and either writes them
 * or only counts their bytes. Moves go through PlanCursorMove, style changes through the parameter
 * lists of FromReset and Changes. The builders and the length functions work from the same plans
 * and lists, which keeps them in agreement, so a form added to a builder also needs its length
 * where the plan or list is measured. No state is kept between calls: the caller passes in the
 * position and style it takes the terminal to have.
 */
#include "console/terminal/ControlSequences.h"

#include <array>
#include <charconv>

namespace console {

namespace {

int Digits(int number) { return DecimalDigits(number); }

void AppendNumber(std::string& out, int number) {
  // Twelve characters hold any 32-bit int with its sign, so the conversion cannot run out of room
  // and its error code is not looked at.
  std::array<char, 12> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  out.append(digits.data(), end);
}

// ---------------------------------------------------------------------------
// Cursor moves. A move is planned once, as the forms it takes and its
// length; the builder writes the plan and the length is the plan's.

enum class Vertical : std::uint8_t { kNone, kToRow, kDown, kLineFeeds, kReverseIndex, kUp };
// kReturn: a carriage return, then as far right as needed.
enum class Horizontal : std::uint8_t { kNone, kReturn, kToColumn, kRight, kLeft, kBackspaces };

// As it stands by default the plan is for no move at all: length 0, and the builder writes nothing
// for it.
struct MovePlan {
  bool position = false;  // CUP, which needs nothing else
  Vertical vertical = Vertical::kNone;
  Horizontal horizontal = Horizontal::kNone;
  int length = 0;
};

// Counts CUP just as AppendCursorMove writes it. Row 5, column 10 is ESC [ 5 ; 10 H, so 3 + 1 + 1
// + 2 = 7 bytes; column 1 drops the separator and the column, and (1, 1) drops the row as well,
// leaving 3.
int PositionLength(int toX, int toY) {
  return 3 + (toY != 1 || toX != 1 ? Digits(toY) : 0) + (toX != 1 ? 1 + Digits(toX) : 0);
}

// Rows up or down: the shortest form, the first of equal ones; kNone
// when there is no known way.
std::pair<Vertical, int> PlanVertical(const CursorMoveForms& forms, int fromY, int toY) {
  std::pair<Vertical, int> best{Vertical::kNone, 0};
  const auto consider = [&](Vertical form, int length) {
    // The strict comparison keeps the earlier form on a tie: four rows down take 4 bytes both as
    // CSI 4 B and as four line feeds, and the line feeds lose. For three rows they win, 3 bytes
    // against 4.
    if (best.first == Vertical::kNone || length < best.second) best = {form, length};
  };
  if (forms.canMoveToRow) consider(Vertical::kToRow, WithCountLength(toY));
  // Relative forms need a known starting row; without one only the move to an absolute row is
  // left, where the terminal has it.
  if (fromY != 0) {
    const int distance = toY - fromY;
    if (distance > 0) {
      consider(Vertical::kDown, WithCountLength(distance));
      // A line feed keeps the column: the output is not post-processed.
      consider(Vertical::kLineFeeds, distance);
    }
    if (distance < 0) {
      // Reverse index takes 2 bytes where CSI A takes 3. It moves a single row, so longer ways up
      // use the counted form.
      if (distance == -1) {
        consider(Vertical::kReverseIndex, 2);
      } else {
        consider(Vertical::kUp, WithCountLength(-distance));
      }
    }
  }
  return best;
}

// Starts from the carriage return, which works even from an unknown column, so unlike PlanVertical
// this always has an answer. From column 5 to column 3 the return costs 1 + 4 bytes, CSI 2 D costs
// 4 and two backspaces cost 2, so the backspaces win.
std::pair<Horizontal, int> PlanHorizontal(const CursorMoveForms& forms, int fromX, int toX) {
  std::pair<Horizontal, int> best{Horizontal::kReturn, 1 + (toX != 1 ? WithCountLength(toX - 1) : 0)};
  const auto keep = [&](Horizontal form, int length) {
    if (length < best.second) best = {form, length};
  };
  if (forms.canMoveToColumn) keep(Horizontal::kToColumn, WithCountLength(toX));
  if (fromX != 0) {
    const int distance = toX - fromX;
    if (distance > 0) keep(Horizontal::kRight, WithCountLength(distance));
    if (distance < 0) {
      keep(Horizontal::kLeft, WithCountLength(-distance));
      keep(Horizontal::kBackspaces, -distance);
    }
  }
  return best;
}

MovePlan PlanCursorMove(const CursorMoveForms& forms, int fromX, int fromY, int toX, int toY) {
  MovePlan plan;
  if (fromX == toX && fromY == toY && fromX != 0 && fromY != 0) return plan;
  // CUP is the fallback, as it works from any position, known or not; the separate moves below
  // have to beat it.
  plan.position = true;
  plan.length = PositionLength(toX, toY);
  const bool rowRight = fromY == toY && fromY != 0;
  const bool columnRight = fromX == toX && fromX != 0;
  std::pair<Vertical, int> vertical{Vertical::kNone, 0};
  if (!rowRight) {
    vertical = PlanVertical(forms, fromY, toY);
    // The row is wrong or unknown and cannot be set by itself, so a horizontal move alone would
    // end in the wrong place.
    if (vertical.first == Vertical::kNone) return plan;
  }
  std::pair<Horizontal, int> horizontal{Horizontal::kNone, 0};
  if (!columnRight) horizontal = PlanHorizontal(forms, fromX, toX);
  // CUP stays on a tie. From (10, 5) to (1, 6) it takes 4 bytes, while a line feed and a carriage
  // return take 2, so the pair replaces it.
  if (vertical.second + horizontal.second < plan.length) {
    plan = {false, vertical.first, horizontal.first, vertical.second + horizontal.second};
  }
  return plan;
}

// The form must come from PlanVertical for the same rows: it picks each form by the sign of the
// distance, which keeps the counts here positive. A negative distance cast for the line feeds
// would become a huge count.
void AppendVertical(std::string& out, Vertical form, int fromY, int toY) {
  switch (form) {
    case Vertical::kNone: break;
    case Vertical::kToRow: AppendWithCount(out, toY, 'd'); break;
    case Vertical::kDown: AppendWithCount(out, toY - fromY, 'B'); break;
    case Vertical::kLineFeeds: out.append(static_cast<std::size_t>(toY - fromY), '\n'); break;
    case Vertical::kReverseIndex: out += "\x1bM"; break;
    case Vertical::kUp: AppendWithCount(out, fromY - toY, 'A'); break;
  }
}

void AppendHorizontal(std::string& out, Horizontal form, int fromX, int toX) {
  switch (form) {
    case Horizontal::kNone: break;
    case Horizontal::kReturn:
      out += '\r';
      // The return leaves the cursor in column 1, so toX - 1 steps remain; with none left the move
      // must be dropped, since a count of 0 does not mean standing still.
      if (toX != 1) AppendWithCount(out, toX - 1, 'C');
      break;
    case Horizontal::kToColumn: AppendWithCount(out, toX, 'G'); break;
    case Horizontal::kRight: AppendWithCount(out, toX - fromX, 'C'); break;
    case Horizontal::kLeft: AppendWithCount(out, fromX - toX, 'D'); break;
    case Horizontal::kBackspaces: out.append(static_cast<std::size_t>(fromX - toX), '\b'); break;
  }
}

// ---------------------------------------------------------------------------
// SGR. A sequence is planned as its list of parameters; the builder writes
// them and the length is counted from them.

// One parameter: fixed text, or a colour at the depth.
struct Parameter {
  // Used only while `colour` is negative. It is a view, so the text has to outlive the list; the
  // callers here pass string literals.
  std::string_view text;
  int colour = -1;
  bool foreground = false;
};

// Six places are just enough for the longest list, which FromReset makes: the reset, bold, blink,
// reverse and two colours. Add does not check for room, so another style property needs a larger
// array.
struct Parameters {
  std::array<Parameter, 6> list{};
  int count = 0;
  void Add(std::string_view text) { list[static_cast<std::size_t>(count++)] = {text}; }
  void AddColour(bool foreground, int colour) { list[static_cast<std::size_t>(count++)] = {{}, colour, foreground}; }
};

// A monochrome terminal has no colours to set: its styles have none.
bool HasColours(ColourDepth depth) { return depth != ColourDepth::kMonochrome; }

void AppendColourParameter(std::string& out, ColourDepth depth, bool foreground, int colour) {
  switch (depth) {
    case ColourDepth::kTrueColour: {
      const Rgb rgb = CgaColour(colour);
      out += foreground ? "38;2;" : "48;2;";
      AppendNumber(out, rgb.red);
      out += ';';
      AppendNumber(out, rgb.green);
      out += ';';
      AppendNumber(out, rgb.blue);
      break;
    }
    case ColourDepth::k256:
      out += foreground ? "38;5;" : "48;5;";
      AppendNumber(out, Nearest256Colour(colour));
      break;
    case ColourDepth::k16:
      // Bright text takes 90 to 97 and the rest 30 to 37: DOS 12, bright red, has ANSI number 1
      // and gives 91. Backgrounds have no bright form here and stay within 40 to 47.
      AppendNumber(out, (foreground ? (colour >= 8 ? 90 : 30) : 40) + AnsiColour(colour));
      break;
    case ColourDepth::k8:
      // Brightness is lost here on purpose of the depth: it travels as the style's bold flag,
      // which has a parameter of its own.
      AppendNumber(out, (foreground ? 30 : 40) + AnsiColour(colour));
      break;
    case ColourDepth::kMonochrome:
      break;
  }
}

// Has to follow AppendColourParameter form by form. The 7 for true colour is "38;2;" and two
// separators, so AA5500 counts 7 + 3 + 2 + 1 = 13, the size of "38;2;170;85;0".
int ColourParameterLength(ColourDepth depth, int colour) {
  switch (depth) {
    case ColourDepth::kTrueColour: {
      const Rgb rgb = CgaColour(colour);
      return 7 + Digits(rgb.red) + Digits(rgb.green) + Digits(rgb.blue);
    }
    case ColourDepth::k256:
      return 5 + Digits(Nearest256Colour(colour));
    case ColourDepth::k16:
    case ColourDepth::k8:
      return 2;
    case ColourDepth::kMonochrome:
      break;
  }
  return 0;
}

// What is on in `to`, after a reset: "CSI m" resets everything, and with
// more to set the reset is a leading 0.
Parameters FromReset(ColourDepth depth, const Style& to) {
  Parameters parameters;
  if (to.bold) parameters.Add("1");
  if (to.blink) parameters.Add("5");
  if (to.reverse) parameters.Add("7");
  if (HasColours(depth) && to.foreground >= 0) parameters.AddColour(true, to.foreground);
  if (HasColours(depth) && to.background >= 0) parameters.AddColour(false, to.background);
  if (parameters.count > 0) {
    // Shifts from the end down, so that no parameter is overwritten before it has been copied.
    for (int i = parameters.count; i > 0; --i) parameters.list[static_cast<std::size_t>(i)] = parameters.list[static_cast<std::size_t>(i - 1)];
    parameters.list[0] = {"0"};
    ++parameters.count;
  }
  return parameters;
}

// Only what differs.
Parameters Changes(ColourDepth depth, const Style& from, const Style& to) {
  Parameters parameters;
  // 22, 25 and 27 switch off what 1, 5 and 7 switch on, and 39 and 49 bring back the default
  // colours. The result is empty when the styles differ in nothing the depth shows.
  if (to.bold != from.bold) parameters.Add(to.bold ? "1" : "22");
  if (to.blink != from.blink) parameters.Add(to.blink ? "5" : "25");
  if (to.reverse != from.reverse) parameters.Add(to.reverse ? "7" : "27");
  if (HasColours(depth) && to.foreground != from.foreground) {
    if (to.foreground < 0) {
      parameters.Add("39");
    } else {
      parameters.AddColour(true, to.foreground);
    }
  }
  if (HasColours(depth) && to.background != from.background) {
    if (to.background < 0) {
      parameters.Add("49");
    } else {
      parameters.AddColour(false, to.background);
    }
  }
  return parameters;
}

int SgrLength(ColourDepth depth, const Parameters& parameters) {
  int length = 3 + (parameters.count > 0 ? parameters.count - 1 : 0);  // ESC [ ... m and the separators
  for (int i = 0; i < parameters.count; ++i) {
    const Parameter& parameter = parameters.list[static_cast<std::size_t>(i)];
    length += parameter.colour >= 0 ? ColourParameterLength(depth, parameter.colour)
                                    : static_cast<int>(parameter.text.size());
  }
  return length;
}

// An empty list comes out as ESC [ m, which resets everything, so it must not be used to mean no
// change.
void AppendSgr(std::string& out, ColourDepth depth, const Parameters& parameters) {
  out += "\x1b[";
  for (int i = 0; i < parameters.count; ++i) {
    const Parameter& parameter = parameters.list[static_cast<std::size_t>(i)];
    if (i > 0) out += ';';
    if (parameter.colour >= 0) {
      AppendColourParameter(out, depth, parameter.foreground, parameter.colour);
    } else {
      out += parameter.text;
    }
  }
  out += 'm';
}

}  // namespace

void AppendWithCount(std::string& out, int count, char final) {
  out += "\x1b[";
  if (count != 1) AppendNumber(out, count);
  out += final;
}

int CursorMoveLength(const CursorMoveForms& forms, int fromX, int fromY, int toX, int toY) {
  return PlanCursorMove(forms, fromX, fromY, toX, toY).length;
}

void AppendCursorMove(std::string& out, const CursorMoveForms& forms, int fromX, int fromY, int toX, int toY) {
  const MovePlan plan = PlanCursorMove(forms, fromX, fromY, toX, toY);
  if (plan.position) {
    out += "\x1b[";
    if (toY != 1 || toX != 1) AppendNumber(out, toY);
    if (toX != 1) {
      out += ';';
      AppendNumber(out, toX);
    }
    out += 'H';
    return;
  }
  // Either order does the same; a carriage return goes first, as usual.
  if (plan.horizontal == Horizontal::kReturn && toX == 1) {
    out += '\r';
    AppendVertical(out, plan.vertical, fromY, toY);
    return;
  }
  AppendVertical(out, plan.vertical, fromY, toY);
  AppendHorizontal(out, plan.horizontal, fromX, toX);
}

// Taking the smaller length mirrors the choice AppendStyleChange makes; the two have to change
// together.
int StyleChangeLength(ColourDepth depth, const std::optional<Style>& from, const Style& to) {
  if (from && *from == to) return 0;
  const int reset = SgrLength(depth, FromReset(depth, to));
  if (!from) return reset;
  return std::min(reset, SgrLength(depth, Changes(depth, *from, to)));
}

void AppendStyleChange(std::string& out, ColourDepth depth, const std::optional<Style>& from, const Style& to) {
  // Equal styles must leave here: their list of changes is empty and would be written as a full
  // reset.
  if (from && *from == to) return;
  const Parameters reset = FromReset(depth, to);
  if (from) {
    const Parameters changes = Changes(depth, *from, to);
    // The reset wins a tie. From bold alone to the default style, CSI m takes 3 bytes against 5
    // for CSI 22 m; when colours stay on, the reset must repeat them and the single change is
    // shorter.
    if (SgrLength(depth, changes) < SgrLength(depth, reset)) return AppendSgr(out, depth, changes);
  }
  AppendSgr(out, depth, reset);
}

std::string CursorMove(const CursorMoveForms& forms, int fromX, int fromY, int toX, int toY) {
  std::string out;
  AppendCursorMove(out, forms, fromX, fromY, toX, toY);
  return out;
}

std::string StyleChange(ColourDepth depth, const std::optional<Style>& from, const Style& to) {
  std::string out;
  AppendStyleChange(out, depth, from, to);
  return out;
}

std::string WithCount(int count, char final) {
  std::string out;
  AppendWithCount(out, count, final);
  return out;
}

}  // namespace console
