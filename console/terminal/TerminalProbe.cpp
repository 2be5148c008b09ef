#include "console/terminal/TerminalProbe.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace console {

namespace {

// A drawing test starts at its own place and asks where the cursor is:
// `ends` is where the form leaves it when it works, and no other test
// leaves it there whatever the terminal does.
struct DrawingTest {
  std::string_view drawing;
  std::pair<int, int> ends;  // row, column
};
// "x", repeated three times more.
constexpr DrawingTest kRepeat = {"\x1b[2;1Hx\x1b[3b", {2, 5}};
// The same after a character of three bytes in UTF-8, the double line.
constexpr DrawingTest kRepeatMultibyte = {"\x1b[3;1H\xe2\x95\x90\x1b[3b", {3, 5}};
constexpr DrawingTest kColumnMove = {"\x1b[4;1H\x1b[7G", {4, 7}};
constexpr DrawingTest kRowMove = {"\x1b[5;3H\x1b[7d", {7, 3}};

constexpr std::string_view kCursorPositionQuestion = "\x1b[6n";
constexpr std::string_view kPrimaryAttributesQuestion = "\x1b[c";    // DA1
constexpr std::string_view kSecondaryAttributesQuestion = "\x1b[>c"; // DA2
constexpr std::string_view kNameQuestion = "\x1b[>0q";               // XTVERSION
constexpr std::string_view kSynchronizedOutputQuestion = "\x1b[?2026$p";
constexpr std::string_view kKeyboardFlagsQuestion = "\x1b[?u";
constexpr std::string_view kModifiedKeysQuestion = "\x1b[?4m";       // XTQMODKEYS
constexpr std::string_view kCursorShapeQuestion = "\x1bP$q q\x1b\\";  // DECRQSS of DECSCUSR
constexpr int kSynchronizedOutputMode = 2026;
constexpr int kModifyOtherKeys = 4;
// DA1's first number: 62 for a VT220, higher for its successors.
constexpr int kVt220Class = 62;

// Terminals seen to erase in the background colour, to erase characters,
// to take cursor shapes or modifyOtherKeys, where no report shows it: by
// how the name they answer starts, or else by the model they answer.
struct KnownTerminal {
  std::string_view name;     // empty: it answers none
  std::array<int, 3> model;  // -1 stands for any number
  bool erasesInBackground;
  bool erasesCharacters;
  bool shapesCursor;
  bool modifiesKeys;
};
constexpr KnownTerminal kKnownTerminals[] = {
    {"XTerm(", {41, -1, -1}, true, true, true, true},
    {"tmux ", {84, -1, -1}, true, true, true, true},
    // GNU screen erases in the default background unless set otherwise
    // (its defbce is off), whatever the type it runs under says.
    {"", {83, -1, -1}, false, true, false, false},
    {"", {1, 10, 0}, true, true, false, false},   // mosh
    {"", {0, 100, 0}, true, true, false, false},  // libvterm
};

bool ModelMatches(const std::array<int, 3>& known, const std::vector<int>& model) {
  for (std::size_t i = 0; i < known.size(); ++i) {
    if (known[i] < 0) continue;
    if (i >= model.size() || model[i] != known[i]) return false;
  }
  return true;
}

}  // namespace

DrawingForms BaselineForms(const DrawingForms& listed) {
  DrawingForms forms = listed;
  forms.erasesInBackground = false;
  forms.canEraseCharacters = false;
  forms.canRepeat = forms.canRepeatMultibyte = false;
  forms.canMoveToColumn = forms.canMoveToRow = false;
  return forms;
}

TerminalProbe::TerminalProbe(const TerminalCapabilities& capabilities, TerminalFamily family, bool linuxConsole,
                             bool utf8)
    : capabilities_(capabilities), family_(family), linuxConsole_(linuxConsole) {
  const auto test = [this](const DrawingTest& drawingTest) {
    questions_ += drawingTest.drawing;
    questions_ += kCursorPositionQuestion;
  };
  if (capabilities.canRepeat) test(kRepeat);
  if (capabilities.canRepeat && utf8) test(kRepeatMultibyte);
  if (capabilities.canMoveToColumn) test(kColumnMove);
  if (capabilities.canMoveToRow) test(kRowMove);
  if (family == TerminalFamily::kXterm) {
    questions_ += kNameQuestion;
    questions_ += kSynchronizedOutputQuestion;
    questions_ += kKeyboardFlagsQuestion;
    questions_ += kModifiedKeysQuestion;
    if (capabilities.canShapeCursor) questions_ += kCursorShapeQuestion;
    // Last but for DA1: a terminal that takes it for DA1 closes the round
    // early by no more than this one answer.
    questions_ += kSecondaryAttributesQuestion;
  }
  if (!questions_.empty()) questions_ += kPrimaryAttributesQuestion;
}

void TerminalProbe::Take(const TerminalAnswer& answer) {
  if (answered_) return;
  const std::vector<int>& numbers = answer.numbers;
  const auto number = [&](std::size_t index) { return index < numbers.size() ? numbers[index] : -1; };
  using Kind = TerminalAnswer::Kind;
  switch (answer.kind) {
    case Kind::kCursorPosition:
      cursorReports_.emplace_back(number(0), number(1));
      break;
    case Kind::kPrimaryAttributes:
      terminalClass_ = number(0);
      answered_ = true;
      break;
    case Kind::kSecondaryAttributes:
      model_ = numbers;
      break;
    case Kind::kName:
      name_ = answer.text;
      break;
    case Kind::kModeReport:
      // 1 set, 2 reset: a mode it has and can change; 0 unknown, 3 and 4 fixed.
      if (number(0) == kSynchronizedOutputMode && (number(1) == 1 || number(1) == 2)) {
        synchronizedOutputReported_ = true;
      }
      break;
    case Kind::kKeyboardFlags:
      keyboardFlagsReported_ = true;
      break;
    case Kind::kModifiedKeys:
      if (number(0) == kModifyOtherKeys) modifiedKeysReported_ = true;
      break;
    case Kind::kSetting:
      if (number(0) == 1 && answer.text.ends_with(" q")) cursorShapeReported_ = true;
      break;
  }
}

TerminalProbe::Identity TerminalProbe::Identified() const {
  // A name is the surer sign: a model number is often borrowed.
  for (const KnownTerminal& known : kKnownTerminals) {
    const bool matches = name_ ? !known.name.empty() && name_->starts_with(known.name)
                               : model_ && ModelMatches(known.model, *model_);
    if (matches) return {known.erasesInBackground, known.erasesCharacters, known.shapesCursor, known.modifiesKeys};
  }
  return {};
}

DrawingForms TerminalProbe::Forms(const DrawingForms& listed) const {
  const auto ended = [this](const DrawingTest& test) {
    return std::find(cursorReports_.begin(), cursorReports_.end(), test.ends) != cursorReports_.end();
  };
  const Identity identity = Identified();
  DrawingForms forms = BaselineForms(listed);
  forms.canRepeat = listed.canRepeat && ended(kRepeat);
  forms.canRepeatMultibyte = forms.canRepeat && listed.canRepeatMultibyte && ended(kRepeatMultibyte);
  forms.canMoveToColumn = listed.canMoveToColumn && ended(kColumnMove);
  forms.canMoveToRow = listed.canMoveToRow && ended(kRowMove);
  forms.erasesInBackground = listed.erasesInBackground && (linuxConsole_ || identity.erasesInBackground);
  forms.canEraseCharacters = listed.canEraseCharacters && (linuxConsole_ || identity.erasesCharacters);
  return forms;
}

ModeForms TerminalProbe::Modes() const {
  if (family_ != TerminalFamily::kXterm) return {};
  const Identity identity = Identified();
  ModeForms modes;
  modes.otherCharacterSets = terminalClass_ >= kVt220Class;
  modes.cursorShape = capabilities_.canShapeCursor && (cursorShapeReported_ || identity.shapesCursor);
  modes.keyboardProtocol = keyboardFlagsReported_;
  modes.modifiedKeys = modifiedKeysReported_ || identity.modifiesKeys;
  modes.synchronizedOutput = synchronizedOutputReported_;
  return modes;
}

}  // namespace console
