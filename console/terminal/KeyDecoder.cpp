#include "console/terminal/KeyDecoder.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <utility>

#include "console/CodePage437.h"
#include "console/ScanCodes.h"
#include "console/Utf8.h"

namespace console {

namespace {

constexpr char kEscape = 0x1B;
// A key's sequence is a few bytes long; anything longer is not a key.
constexpr std::size_t kLongestSequence = 32;
// A terminal's answer may be longer (xterm lists a dozen features in its
// device attributes); a string longer than this is no answer of ours.
constexpr std::size_t kLongestAnswer = 256;
// Answers kept for the device, which takes them after each read.
constexpr std::size_t kAnswersKept = 32;
// How the strings a terminal answers with open, after ESC P: its name
// (XTVERSION) and a setting (DECRQSS: 1 the setting, 0 none).
constexpr std::string_view kNameOpening = ">|";
constexpr std::string_view kSettingOpening = "1$r";
constexpr std::string_view kNoSettingOpening = "0$r";
constexpr std::string_view kStringOpenings[] = {kNameOpening, kSettingOpening, kNoSettingOpening};

// From the xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
KeyModifiers FromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 2) != 0 || (bits & 8) != 0, (bits & 4) != 0};
}

bool IsParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F && c != '$'; }
// rxvt ends its Shift forms with '$', which is otherwise an intermediate byte.
bool IsFinalByte(char c) { return (c >= 0x40 && c <= 0x7E) || c == '$'; }

// The numeric parameters of a CSI sequence, or nothing when they hold
// anything but digits and semicolons (private and extended forms).
std::optional<std::array<int, 2>> Parameters(std::string_view text) {
  std::array<int, 2> values = {1, 1};
  std::size_t index = 0;
  bool seen = false;
  int value = 0;
  for (const char c : text) {
    if (c == ';') {
      if (index < values.size() && seen) values[index] = value;
      ++index;
      seen = false;
      value = 0;
    } else if (c >= '0' && c <= '9') {
      if (value < 10000) value = value * 10 + (c - '0');
      seen = true;
    } else {
      return std::nullopt;
    }
  }
  if (index < values.size() && seen) values[index] = value;
  return values;
}

// The parameters of an answer after its marker: numbers between
// semicolons, -1 for one left out; nothing when anything else is there.
std::optional<std::vector<int>> AnswerNumbers(std::string_view text) {
  std::vector<int> numbers;
  int value = -1;
  for (const char c : text) {
    if (c == ';') {
      numbers.push_back(value);
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = std::min((value < 0 ? 0 : value * 10) + (c - '0'), 1000000);
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(value);
  return numbers;
}

// A CSI sequence that only a terminal's answer takes: `parameters` with
// its marker ("?", ">"), `intermediates`, `final`. A cursor report on the
// first row reads as F3 with modifiers there ("CSI 1 ; 2 R" is Shift+F3),
// so it stays a key: we never ask where the cursor is on that row.
std::optional<TerminalAnswer> CsiAnswer(std::string_view parameters, std::string_view intermediates, char final) {
  const char marker = parameters.empty() ? '\0' : parameters.front();
  const bool marked = marker == '?' || marker == '>';
  const auto numbers = AnswerNumbers(marked ? parameters.substr(1) : parameters);
  if (!numbers) return std::nullopt;
  using Kind = TerminalAnswer::Kind;
  const auto answer = [&](Kind kind) { return TerminalAnswer{kind, *numbers, {}}; };
  if (intermediates.empty()) {
    if (final == 'R' && (marker == '?' || (!marked && numbers->size() == 2 && (*numbers)[0] > 1))) {
      return answer(Kind::kCursorPosition);
    }
    if (final == 'c' && marker == '?') return answer(Kind::kPrimaryAttributes);
    if (final == 'c' && marker == '>') return answer(Kind::kSecondaryAttributes);
    if (final == 'u' && marker == '?') return answer(Kind::kKeyboardFlags);
    if (final == 'm' && marker == '>') return answer(Kind::kModifiedKeys);
  } else if (intermediates == "$" && final == 'y' && marker == '?') {
    return answer(Kind::kModeReport);
  }
  return std::nullopt;
}

std::optional<NamedKey> LetterKey(char final) {
  switch (final) {
    case 'A': return NamedKey::kUp;
    case 'B': return NamedKey::kDown;
    case 'C': return NamedKey::kRight;
    case 'D': return NamedKey::kLeft;
    case 'H': return NamedKey::kHome;
    case 'F': return NamedKey::kEnd;
    case 'E':
    case 'G': return NamedKey::kCentre;
    case 'P': return NamedKey::kF1;
    case 'Q': return NamedKey::kF2;
    case 'R': return NamedKey::kF3;
    case 'S': return NamedKey::kF4;
    default: return std::nullopt;
  }
}

// The number of the "CSI n ~" forms (VT220, xterm, rxvt, PuTTY, screen, tmux,
// the Linux console); rxvt's Shift+F3 to Shift+F10 take numbers of their own.
std::optional<NamedKey> TildeKey(int number, bool& shifted) {
  shifted = false;
  switch (number) {
    case 1: case 7: return NamedKey::kHome;
    case 2: return NamedKey::kInsert;
    case 3: return NamedKey::kDelete;
    case 4: case 8: return NamedKey::kEnd;
    case 5: return NamedKey::kPageUp;
    case 6: return NamedKey::kPageDown;
    case 11: return NamedKey::kF1;
    case 12: return NamedKey::kF2;
    case 13: return NamedKey::kF3;
    case 14: return NamedKey::kF4;
    case 15: return NamedKey::kF5;
    case 17: return NamedKey::kF6;
    case 18: return NamedKey::kF7;
    case 19: return NamedKey::kF8;
    case 20: return NamedKey::kF9;
    case 21: return NamedKey::kF10;
    case 23: return NamedKey::kF11;
    case 24: return NamedKey::kF12;
    default: break;
  }
  static constexpr std::array<std::pair<int, NamedKey>, 8> kRxvtShifted = {{
      {25, NamedKey::kF3}, {26, NamedKey::kF4}, {28, NamedKey::kF5}, {29, NamedKey::kF6},
      {31, NamedKey::kF7}, {32, NamedKey::kF8}, {33, NamedKey::kF9}, {34, NamedKey::kF10},
  }};
  for (const auto& [code, key] : kRxvtShifted) {
    if (code == number) {
      shifted = true;
      return key;
    }
  }
  return std::nullopt;
}

std::optional<InputEvent> CsiKey(std::string_view parameterText, char final, bool alt) {
  const auto parameters = Parameters(parameterText);
  // Modifier parameters run from 1 to 16; anything else (a cursor position
  // report, say) is not a key.
  if (!parameters || (*parameters)[1] < 1 || (*parameters)[1] > 16) return std::nullopt;
  KeyModifiers modifiers = FromParameter((*parameters)[1]);
  modifiers.alt = modifiers.alt || alt;
  if (final == 'Z') return InputEvent::Extended(15);  // Shift+Tab
  if (final >= 'a' && final <= 'd') {                 // rxvt's Shift+arrows
    modifiers.shift = true;
    return NamedKeyEvent(*LetterKey(static_cast<char>(final - 'a' + 'A')), modifiers);
  }
  if (const auto key = LetterKey(final)) {
    if ((*parameters)[0] != 1) return std::nullopt;
    return NamedKeyEvent(*key, modifiers);
  }
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    bool shifted = false;
    const auto key = TildeKey((*parameters)[0], shifted);
    if (!key) return std::nullopt;
    modifiers.shift = modifiers.shift || shifted || final == '$';
    modifiers.ctrl = modifiers.ctrl || final == '^' || final == '@';
    return NamedKeyEvent(*key, modifiers);
  }
  return std::nullopt;
}

// SS3 forms: cursor and F1-F4 keys in application mode, rxvt's Ctrl+arrows
// and the keypad in application mode.
std::optional<InputEvent> Ss3Key(std::string_view digits, char final, bool alt) {
  KeyModifiers modifiers = FromParameter(digits.empty() ? 1 : digits.front() - '0');
  modifiers.alt = modifiers.alt || alt;
  if (final >= 'a' && final <= 'd') {
    modifiers.ctrl = true;
    return NamedKeyEvent(*LetterKey(static_cast<char>(final - 'a' + 'A')), modifiers);
  }
  if (const auto key = LetterKey(final)) return NamedKeyEvent(*key, modifiers);
  if (final == 'M') return InputEvent::Character(13);
  if (final == 'X') return InputEvent::Character('=');
  if (final >= 'p' && final <= 'y') return InputEvent::Character(static_cast<std::uint8_t>('0' + (final - 'p')));
  static constexpr std::string_view kKeypadOperators = "*+,-./";
  if (final >= 'j' && final <= 'o') return InputEvent::Character(static_cast<std::uint8_t>(kKeypadOperators[static_cast<std::size_t>(final - 'j')]));
  return std::nullopt;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& events) {
  pending_.append(bytes);
  const std::string_view all = pending_;
  std::size_t position = 0;
  while (position < all.size()) {
    if (discarding_ != Discarding::kNone) {
      if (DiscardByte(all[position])) ++position;
      continue;
    }
    std::size_t used = 0;
    if (DecodeOne(all.substr(position), used, events) == Step::kIncomplete) break;
    position += used;
  }
  pending_.erase(0, position);
}

bool KeyDecoder::DiscardByte(char c) {
  if (discarding_ == Discarding::kString) {
    if (c == kEscape) discarding_ = Discarding::kStringEscape;
    return true;
  }
  if (discarding_ == Discarding::kStringEscape) {
    // ESC and anything but the backslash ends the string too; that byte is read anew.
    discarding_ = Discarding::kNone;
    return c == '\\';
  }
  const bool digit = c >= '0' && c <= '9';
  if (discarding_ == Discarding::kDigits ? digit : discarding_ == Discarding::kParameters && IsParameterByte(c)) {
    return true;
  }
  if (discarding_ != Discarding::kDigits && IsIntermediateByte(c)) {
    discarding_ = Discarding::kIntermediates;
    return true;
  }
  // The end of the sequence: its final byte goes with it; any other byte
  // cut it short and is read anew.
  discarding_ = Discarding::kNone;
  return IsFinalByte(c);
}

bool KeyDecoder::PendingIsAnswer() const {
  if (discarding_ == Discarding::kString || discarding_ == Discarding::kStringEscape) return true;
  const std::string_view pending = pending_;
  if (pending.starts_with("\x1b[?") || pending.starts_with("\x1b[>")) return true;
  if (!pending.starts_with("\x1bP")) return false;
  const std::string_view body = pending.substr(2);
  return std::any_of(std::begin(kStringOpenings), std::end(kStringOpenings),
                     [&](std::string_view opening) { return body.starts_with(opening); });
}

void KeyDecoder::TakeAnswers(std::vector<TerminalAnswer>& into) {
  into.insert(into.end(), std::make_move_iterator(answers_.begin()), std::make_move_iterator(answers_.end()));
  answers_.clear();
}

void KeyDecoder::KeepAnswer(TerminalAnswer answer) {
  if (answers_.size() < kAnswersKept) answers_.push_back(std::move(answer));
}

void KeyDecoder::Flush(std::vector<InputEvent>& events) {
  if (pending_.starts_with("\x1bP") && !PendingIsAnswer()) {
    // Alt+P, and what came after it typed on its own.
    events.push_back(InputEvent::Extended(*AltScanCode('P')));
    const std::string rest = pending_.substr(2);
    pending_.clear();
    Feed(rest, events);
  }
  if (pending_ == "\x1b") {
    events.push_back(InputEvent::Character(27));
  } else if (pending_ == "\x1b\x1b") {
    events.push_back(InputEvent::Character(27));
    events.push_back(InputEvent::Character(27));
  } else if (pending_ == "\x1bO") {
    events.push_back(InputEvent::Extended(*AltScanCode('O')));
  } else if (pending_ == "\x1b[") {
    events.push_back(InputEvent::Extended(*AltScanCode('[')));
  }
  pending_.clear();
  discarding_ = Discarding::kNone;
}

KeyDecoder::Step KeyDecoder::DecodeOne(std::string_view bytes, std::size_t& used,
                                       std::vector<InputEvent>& events) {
  const auto byte = static_cast<unsigned char>(bytes.front());
  if (byte == kEscape) return DecodeEscape(bytes, used, events);
  if (byte >= 0x80 && !highBytes_) return DecodeUtf8(bytes, used, events);
  used = 1;
  if (byte >= 0x80) {
    if (const auto code = (*highBytes_)[byte - 0x80]) events.push_back(InputEvent::Character(*code));
    return Step::kDone;
  }
  if (byte == 0) {
    events.push_back(InputEvent::Extended(3));  // Ctrl+@
  } else if (byte == 3) {
    events.push_back(InputEvent::Break());
  } else if (byte == 0x7F) {
    events.push_back(InputEvent::Character(8));  // the Backspace key
  } else {
    events.push_back(InputEvent::Character(byte));
  }
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::DecodeEscape(std::string_view bytes, std::size_t& used,
                                          std::vector<InputEvent>& events) {
  if (bytes.size() < 2) return Step::kIncomplete;
  std::size_t start = 1;
  bool alt = false;
  if (bytes[1] == kEscape) {
    // ESC ESC [ and ESC ESC O: Alt with a key that sends a sequence.
    if (bytes.size() < 3) return Step::kIncomplete;
    if (bytes[2] != '[' && bytes[2] != 'O') {
      events.push_back(InputEvent::Character(27));
      used = 1;
      return Step::kDone;
    }
    start = 2;
    alt = true;
  }
  const char introducer = bytes[start];
  if (introducer == 'P' && !alt) return DecodeDeviceString(bytes, used, events);
  if (introducer != '[' && introducer != 'O') {
    if (const auto scanCode = AltScanCode(introducer)) {
      events.push_back(InputEvent::Extended(*scanCode));
      used = 2;
    } else if (static_cast<unsigned char>(introducer) < 0x20 || static_cast<unsigned char>(introducer) >= 0x80) {
      events.push_back(InputEvent::Character(27));  // Esc, then a key of its own
      used = 1;
    } else {
      used = 2;  // Alt with a character that has no scan code
    }
    return Step::kDone;
  }

  std::size_t index = start + 1;
  if (index == bytes.size()) return Step::kIncomplete;
  if (introducer == '[' && bytes[index] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (index + 1 == bytes.size()) return Step::kIncomplete;
    const char final = bytes[index + 1];
    used = index + 2;
    if (final >= 'A' && final <= 'E') {
      events.push_back(NamedKeyEvent(static_cast<NamedKey>(final - 'A'), KeyModifiers{false, alt, false}));
    }
    return Step::kDone;
  }

  const std::size_t parametersStart = index;
  if (introducer == '[') {
    while (index < bytes.size() && IsParameterByte(bytes[index])) ++index;
  } else {
    while (index < bytes.size() && bytes[index] >= '0' && bytes[index] <= '9') ++index;
  }
  const std::size_t parametersEnd = index;
  while (introducer == '[' && index < bytes.size() && IsIntermediateByte(bytes[index])) ++index;
  // Marked parameters belong to an answer, never to a key: there a '$' is
  // the mode report's intermediate, not rxvt's final byte.
  const bool marked = introducer == '[' && parametersEnd > parametersStart &&
                      (bytes[parametersStart] == '?' || bytes[parametersStart] == '>');
  if (marked && index < bytes.size() && bytes[index] == '$') ++index;
  const std::size_t longest = marked ? kLongestAnswer : kLongestSequence;
  if (index == bytes.size()) {
    if (index < longest) return Step::kIncomplete;
    discarding_ = introducer == 'O'            ? Discarding::kDigits
                  : index > parametersEnd      ? Discarding::kIntermediates
                                               : Discarding::kParameters;
    used = index;
    return Step::kDone;
  }
  const char final = bytes[index];
  if (!IsFinalByte(final)) {
    used = index;  // cut short by a byte that cannot be part of it: drop what came
    return Step::kDone;
  }
  used = index + 1;
  const std::string_view parameters = bytes.substr(parametersStart, parametersEnd - parametersStart);
  if (introducer == '[' && !alt && used <= longest) {
    if (auto answer = CsiAnswer(parameters, bytes.substr(parametersEnd, index - parametersEnd), final)) {
      KeepAnswer(std::move(*answer));
      return Step::kDone;
    }
  }
  // Intermediates mean it is not a key; nor is anything too long to be one,
  // however the reads happened to cut it.
  if (index != parametersEnd || used > kLongestSequence) return Step::kDone;
  const auto event = introducer == '[' ? CsiKey(parameters, final, alt) : Ss3Key(parameters, final, alt);
  if (event) events.push_back(*event);
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::DecodeDeviceString(std::string_view bytes, std::size_t& used,
                                                std::vector<InputEvent>& events) {
  // Only an answer's opening makes a string of it: any other ESC P is Alt+P,
  // and a string we never asked for is not worth the keys it could swallow.
  const std::string_view body = bytes.substr(2);
  std::string_view opening;
  bool mayOpen = false;
  for (const std::string_view candidate : kStringOpenings) {
    if (body.starts_with(candidate)) opening = candidate;
    if (candidate.starts_with(body.substr(0, candidate.size()))) mayOpen = true;
  }
  if (!mayOpen) {
    events.push_back(InputEvent::Extended(*AltScanCode('P')));
    used = 2;
    return Step::kDone;
  }
  if (opening.empty()) return Step::kIncomplete;
  // The answer ends at ST (or, from some terminals, BEL), within the
  // longest an answer may be.
  const std::string_view within = bytes.substr(0, kLongestAnswer);
  const std::size_t stringTerminator = within.find("\x1b\\");
  const std::size_t bell = within.find('\a');
  const std::size_t end = std::min(stringTerminator, bell);
  if (end == std::string_view::npos) {
    if (bytes.size() < kLongestAnswer) return Step::kIncomplete;
    discarding_ = within.back() == kEscape ? Discarding::kStringEscape : Discarding::kString;
    used = kLongestAnswer;
    return Step::kDone;
  }
  used = end + (end == stringTerminator ? 2 : 1);
  const std::size_t textStart = 2 + opening.size();
  std::string text(bytes.substr(textStart, end - textStart));
  if (opening == kNameOpening) {
    KeepAnswer({TerminalAnswer::Kind::kName, {}, std::move(text)});
  } else {
    KeepAnswer({TerminalAnswer::Kind::kSetting, {opening == kSettingOpening ? 1 : 0}, std::move(text)});
  }
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::DecodeUtf8(std::string_view bytes, std::size_t& used,
                                        std::vector<InputEvent>& events) {
  const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(bytes.front()));
  if (length == 0) {
    used = 1;  // not a lead byte
    return Step::kDone;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return Step::kIncomplete;
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
      used = i;  // cut short: drop the fragment, decode the next byte anew
      return Step::kDone;
    }
  }
  used = length;
  const auto codePoint = console::DecodeUtf8(bytes.substr(0, length));
  if (!codePoint) return Step::kDone;
  if (const auto code = CodePage437FromUnicode(*codePoint)) events.push_back(InputEvent::Character(*code));
  return Step::kDone;
}

}  // namespace console
