/*
 * Feeds the key decoder the bytes terminals send and checks the key events, and the terminal
 * answers, that come out. The two tables of key bytes go through Decode, which runs a fresh
 * decoder over the whole input, and are compared as the text Show makes of the events. The other
 * tests drive a decoder by hand, because what it keeps between calls matters there: Feed may leave
 * an unfinished sequence pending, later bytes may complete it, and Flush settles what is left.
 * Answers are kept apart from the events and fetched with TakeAnswers.
 */
#include "console/terminal/KeyDecoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace console {
namespace {

using Events = std::vector<InputEvent>;

InputEvent Char(int code) { return InputEvent::Character(static_cast<std::uint8_t>(code)); }
InputEvent Ext(int scanCode) { return InputEvent::Extended(static_cast<std::uint8_t>(scanCode)); }

// Flush stands for the pause after the last byte. Without it a lone ESC would stay pending, since
// it could still begin a longer sequence, and its row would yield no key.
Events Decode(std::string_view bytes) {
  KeyDecoder decoder;
  Events events;
  decoder.Feed(bytes, events);
  decoder.Flush(events);
  return events;
}

// Keeps the three kinds apart in one readable line: Ext(59) followed by Char(13) gives "0,59 13",
// while Char(59) alone gives "59". No events give an empty text.
std::string Show(const Events& events) {
  std::string text;
  for (const InputEvent& e : events) {
    if (!text.empty()) text += ' ';
    text += e.kind == InputEvent::Kind::kBreak       ? std::string("break")
            : e.kind == InputEvent::Kind::kExtended ? "0," + std::to_string(e.code)
                                                    : std::to_string(e.code);
  }
  return text;
}

// The bytes are a std::string because a key can be the byte 0. The ctrl-space row passes the
// length 1 by hand, as a bare literal would end before its first byte.
struct Case {
  const char* name;
  std::string bytes;
  Events expected;
};

// How gtest shows a case in its messages.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A case's test name: its description in camel case, e.g. "F1 rxvt/putty"
// becomes F1RxvtPutty, since test names take letters and digits only.
template <typename C>
std::string CaseName(const ::testing::TestParamInfo<C>& info) {
  // Rows must still differ once the punctuation is gone, since gtest refuses two tests of one
  // name: "alt-[ alone" becomes AltAlone, and a row differing from it only in the sign would
  // clash.
  std::string name;
  bool wordStart = true;
  for (const char c : std::string_view(info.param.name)) {
    // The cast is needed because isalnum and toupper are undefined for the negative values a plain
    // char may hold.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    wordStart = false;
  }
  return name;
}

class KeyForms : public ::testing::TestWithParam<Case> {};

TEST_P(KeyForms, DecodeToTheirPcCodes) {
  EXPECT_EQ(Show(Decode(GetParam().bytes)), Show(GetParam().expected)) << GetParam().name;
}

// Every terminal's form of a key on its own row.
const Case kKeyForms[] = {
    {"letter", "a", {Char('a')}},
    {"enter", "\r", {Char(13)}},
    {"ctrl-j", "\n", {Char(10)}},
    {"tab", "\t", {Char(9)}},
    {"backspace as DEL", "\x7f", {Char(8)}},
    {"backspace as BS", "\x08", {Char(8)}},
    {"ctrl-space", std::string("\0", 1), {Ext(3)}},
    {"ctrl-c is the break key", "\x03", {InputEvent::Break()}},
    {"ctrl-z", "\x1a", {Char(26)}},
    {"lone esc", "\x1b", {Char(27)}},
    {"two escs", "\x1b\x1b", {Char(27), Char(27)}},
    // F1 to F4
    {"F1 ss3 (xterm)", "\x1bOP", {Ext(59)}},
    {"F2 ss3", "\x1bOQ", {Ext(60)}},
    {"F3 ss3", "\x1bOR", {Ext(61)}},
    {"F4 ss3", "\x1bOS", {Ext(62)}},
    {"F1 rxvt/putty", "\x1b[11~", {Ext(59)}},
    {"F2 rxvt/putty", "\x1b[12~", {Ext(60)}},
    {"F3 rxvt/putty", "\x1b[13~", {Ext(61)}},
    {"F1 linux console", "\x1b[[A", {Ext(59)}},
    {"F2 linux console", "\x1b[[B", {Ext(60)}},
    {"F3 linux console", "\x1b[[C", {Ext(61)}},
    {"F5 linux console", "\x1b[[E", {Ext(63)}},
    {"F1 csi (old xterm)", "\x1b[P", {Ext(59)}},
    {"F5", "\x1b[15~", {Ext(63)}},
    {"F6", "\x1b[17~", {Ext(64)}},
    {"F10", "\x1b[21~", {Ext(68)}},
    {"F11", "\x1b[23~", {Ext(133)}},
    {"F12", "\x1b[24~", {Ext(134)}},
    // modified function keys
    {"shift-F1 xterm", "\x1b[1;2P", {Ext(84)}},
    {"ctrl-F1 xterm", "\x1b[1;5P", {Ext(94)}},
    {"alt-F1 xterm", "\x1b[1;3P", {Ext(104)}},
    {"shift-F3 old xterm ss3", "\x1bO2R", {Ext(86)}},
    {"shift-F5 xterm", "\x1b[15;2~", {Ext(88)}},
    {"ctrl-F10 xterm", "\x1b[21;5~", {Ext(103)}},
    {"alt-F12 xterm", "\x1b[24;3~", {Ext(140)}},
    {"shift-F11", "\x1b[23;2~", {Ext(135)}},
    {"ctrl-F12", "\x1b[24;5~", {Ext(138)}},
    {"shift-F3 rxvt", "\x1b[25~", {Ext(86)}},
    {"shift-F10 rxvt", "\x1b[34~", {Ext(93)}},
    {"ctrl-F2 rxvt", "\x1b[12^", {Ext(95)}},
    {"shift-F12 rxvt", "\x1b[24$", {Ext(136)}},
    {"alt-F1 as esc prefix", "\x1b\x1bOP", {Ext(104)}},
    // cursor keys, both cursor-key modes
    {"up normal", "\x1b[A", {Ext(72)}},
    {"down normal", "\x1b[B", {Ext(80)}},
    {"right normal", "\x1b[C", {Ext(77)}},
    {"left normal", "\x1b[D", {Ext(75)}},
    {"up application", "\x1bOA", {Ext(72)}},
    {"down application", "\x1bOB", {Ext(80)}},
    {"right application", "\x1bOC", {Ext(77)}},
    {"left application", "\x1bOD", {Ext(75)}},
    {"home xterm", "\x1b[H", {Ext(71)}},
    {"end xterm", "\x1b[F", {Ext(79)}},
    {"home application", "\x1bOH", {Ext(71)}},
    {"end application", "\x1bOF", {Ext(79)}},
    {"home vt220/screen/tmux", "\x1b[1~", {Ext(71)}},
    {"end vt220/screen/tmux", "\x1b[4~", {Ext(79)}},
    {"home rxvt", "\x1b[7~", {Ext(71)}},
    {"end rxvt", "\x1b[8~", {Ext(79)}},
    {"insert", "\x1b[2~", {Ext(82)}},
    {"delete", "\x1b[3~", {Ext(83)}},
    {"page up", "\x1b[5~", {Ext(73)}},
    {"page down", "\x1b[6~", {Ext(81)}},
    {"keypad 5", "\x1b[E", {Ext(76)}},
    // modified cursor keys
    {"shift-up xterm", "\x1b[1;2A", {Ext(72)}},
    {"ctrl-up xterm", "\x1b[1;5A", {Ext(141)}},
    {"ctrl-down xterm", "\x1b[1;5B", {Ext(145)}},
    {"ctrl-left xterm", "\x1b[1;5D", {Ext(115)}},
    {"ctrl-right xterm", "\x1b[1;5C", {Ext(116)}},
    {"alt-up xterm", "\x1b[1;3A", {Ext(152)}},
    {"alt-down xterm", "\x1b[1;3B", {Ext(160)}},
    {"meta-left xterm", "\x1b[1;9D", {Ext(155)}},
    {"ctrl-home xterm", "\x1b[1;5H", {Ext(119)}},
    {"ctrl-end xterm", "\x1b[1;5F", {Ext(117)}},
    {"ctrl-page-up xterm", "\x1b[5;5~", {Ext(132)}},
    {"ctrl-page-down xterm", "\x1b[6;5~", {Ext(118)}},
    {"alt-delete xterm", "\x1b[3;3~", {Ext(163)}},
    {"ctrl-insert xterm", "\x1b[2;5~", {Ext(146)}},
    {"shift-up rxvt", "\x1b[a", {Ext(72)}},
    {"ctrl-up rxvt", "\x1bOa", {Ext(141)}},
    {"ctrl-left rxvt", "\x1bOd", {Ext(115)}},
    {"ctrl-home rxvt", "\x1b[7^", {Ext(119)}},
    {"alt-up as esc prefix (rxvt, putty)", "\x1b\x1b[A", {Ext(152)}},
    {"shift-tab", "\x1b[Z", {Ext(15)}},
    // Alt with characters
    {"alt-n", "\x1bn", {Ext(49)}},
    {"alt-d", "\x1b" "d", {Ext(32)}},
    {"alt-shift-d", "\x1b" "D", {Ext(32)}},
    {"alt-q", "\x1bq", {Ext(16)}},
    {"alt-z", "\x1bz", {Ext(44)}},
    {"alt-1", "\x1b" "1", {Ext(120)}},
    {"alt-2", "\x1b" "2", {Ext(121)}},
    {"alt-9", "\x1b" "9", {Ext(128)}},
    {"alt-0", "\x1b" "0", {Ext(129)}},
    {"alt-minus", "\x1b-", {Ext(130)}},
    {"alt-equals", "\x1b=", {Ext(131)}},
    {"alt-backspace", "\x1b\x7f", {Ext(14)}},
    {"alt-enter", "\x1b\r", {Ext(28)}},
    {"alt-tab", "\x1b\t", {Ext(165)}},
    {"alt-right-bracket", "\x1b]", {Ext(27)}},
    {"alt-semicolon", "\x1b;", {Ext(39)}},
    {"alt-apostrophe", "\x1b'", {Ext(40)}},
    {"alt-backquote", "\x1b`", {Ext(41)}},
    {"alt-backslash", "\x1b\\", {Ext(43)}},
    {"alt-comma", "\x1b,", {Ext(51)}},
    {"alt-period", "\x1b.", {Ext(52)}},
    {"alt-slash", "\x1b/", {Ext(53)}},
    {"alt-O alone", "\x1bO", {Ext(24)}},
    {"alt-[ alone", "\x1b[", {Ext(26)}},
    {"esc then ctrl key", "\x1b\x01", {Char(27), Char(1)}},
    // keypad in application mode
    {"keypad enter", "\x1bOM", {Char(13)}},
    {"keypad 7", "\x1bOw", {Char('7')}},
    {"keypad plus", "\x1bOk", {Char('+')}},
    // characters outside ASCII
    {"e acute", "\xc3\xa9", {Char(130)}},
    {"pound sign", "\xc2\xa3", {Char(156)}},
    {"box corner", "\xe2\x95\x94", {Char(201)}},
    {"no-break space", "\xc2\xa0", {Char(255)}},
    {"smiley", "\xe2\x98\xba", {Char(1)}},
    {"euro has no code", "\xe2\x82\xac", {}},
    {"emoji has no code", "\xf0\x9f\x98\x80", {}},
};
INSTANTIATE_TEST_SUITE_P(AllTerminals, KeyForms, ::testing::ValuesIn(kKeyForms), CaseName<Case>);

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, IsDroppedWithoutStrayCharacters) {
  EXPECT_EQ(Show(Decode(GetParam().bytes)), Show(GetParam().expected)) << GetParam().name;
}

// The x that ends most rows shows that the decoder found its way back: it must come out, with no
// digits or letters of the broken sequence before it. An ESC or a control byte inside a sequence
// cuts it short but keeps its own meaning, so ESC [ 12 followed by a carriage return gives 13
// alone. The rows that expect nothing end inside a sequence, which Flush drops and does not type.
const Case kBadInput[] = {
    {"unknown csi", "\x1b[99~x", {Char('x')}},
    {"unknown final", "\x1b[1;5Yx", {Char('x')}},
    {"private csi (mouse, reports)", "\x1b[<0;12;5Mx", {Char('x')}},
    {"csi with intermediate", "\x1b[1 qx", {Char('x')}},
    {"focus event", "\x1b[Ix", {Char('x')}},
    {"cursor report", "\x1b[12;40Rx", {Char('x')}},
    {"unknown ss3", "\x1bOzx", {Char('x')}},
    {"linux console unknown", "\x1b[[Zx", {Char('x')}},
    {"alt with unknown char", "\x1b!x", {Char('x')}},
    {"partial csi then key", "\x1b[1;", {}},
    {"csi cut by esc", "\x1b[1;5\x1b[A", {Ext(72)}},
    {"csi cut by control", "\x1b[12\rx", {Char(13), Char('x')}},
    {"lone continuation bytes", "\x80\xbfx", {Char('x')}},
    {"invalid lead bytes", "\xc0\xc1\xf5\xffx", {Char('x')}},
    {"truncated utf-8 then ascii", "\xe2\x95x", {Char('x')}},
    {"overlong utf-8", "\xe0\x80\xafx", {Char('x')}},
    {"surrogate", "\xed\xa0\x80x", {Char('x')}},
    {"beyond unicode", "\xf4\x90\x80\x80x", {Char('x')}},
    {"partial utf-8 at the end", "\xe2\x95", {}},
    {"overlong sequence", "\x1b[" + std::string(200, '1') + "~x", {Char('x')}},
};
INSTANTIATE_TEST_SUITE_P(AllKinds, BadInput, ::testing::ValuesIn(kBadInput), CaseName<Case>);

// One Ctrl+Up, ESC [ 1 ; 5 A, arrives in three pieces. The a before it comes out at once as 97,
// while the cut sequence waits in the decoder for its final byte.
TEST(KeyDecoder, KeepsAnUnfinishedSequenceUntilTheRestArrives) {
  KeyDecoder decoder;
  Events events;
  decoder.Feed("a\x1b[1", events);
  EXPECT_EQ(Show(events), "97");
  EXPECT_TRUE(decoder.HasPending());
  decoder.Feed(";5", events);
  decoder.Feed("A", events);
  EXPECT_EQ(Show(events), "97 0,141");
  EXPECT_FALSE(decoder.HasPending());
  // A character can be cut as well: E2 waits for 95 90, and the three bytes together are the
  // double horizontal line, code 205.
  decoder.Feed("\xe2", events);
  decoder.Feed("\x95\x90", events);
  EXPECT_EQ(Show(events), "97 0,141 205");
}

// In one piece ESC [ A is the up key, 0,72. With a Flush after the ESC the same bytes are three
// keys, 27, 91 and 65, so the moment a caller flushes decides which keys it gets.
TEST(KeyDecoder, AnEscThatTimesOutIsTheEscKeyAndTheNextBytesStartAfresh) {
  KeyDecoder decoder;
  Events events;
  decoder.Feed("\x1b", events);
  EXPECT_TRUE(events.empty());
  decoder.Flush(events);
  decoder.Feed("[A", events);
  EXPECT_EQ(Show(events), "27 91 65");
}

TEST(KeyDecoder, KeysTypedAheadInOneBurstStayInOrder) {
  std::string burst;
  for (int i = 0; i < 6; ++i) burst += "\x1b[B";
  burst += "\x1bOP\r";
  EXPECT_EQ(Show(Decode(burst)), "0,80 0,80 0,80 0,80 0,80 0,80 0,59 13");
}

TEST(KeyDecoder, AnOverlongSequenceSplitAcrossReadsIsDroppedWhole) {
  KeyDecoder decoder;
  Events events;
  // This read has far more digits than a key and no final byte. The decoder must remember through
  // the next two calls that it is dropping a sequence, or the 3s and the ~ would come out as keys.
  // The q, code 113, is the first byte that counts again.
  decoder.Feed("\x1b[" + std::string(100, '2'), events);
  decoder.Feed(std::string(100, '3'), events);
  decoder.Feed("~q", events);
  EXPECT_EQ(Show(events), "113");
}

}  // namespace
}  // namespace console

namespace console {
namespace {

// No keys are written down as expected here: the same bytes go in once whole and once byte by
// byte, and the two lists of events must be equal.
TEST(KeyDecoder, TheKeysDoNotDependOnWhereTheReadsWereCut) {
  // The last string is joined from two literals because \x takes all the hex digits that follow
  // it: \x1b2b in one literal would be a single number too large for a char.
  const std::string inputs[] = {
      "OBB[D\x1b[>15" + std::string(28, '&') + "\xf1\x80i",  // cut short after many intermediates
      "\x1b\x1bO29" + std::string(27, '8') + "a",              // too long to be a key
      "\x1b[" + std::string(40, '0') + "1~x",
      "\x1b[" + std::string(20, '1') + "&" + std::string(20, '2') + "~y",
      std::string("a\x1b[1;5A\x1bOP\xe2\x95\x94\x1b") + "2b",
  };
  for (const std::string& input : inputs) {
    KeyDecoder whole;
    std::vector<InputEvent> atOnce;
    whole.Feed(input, atOnce);
    whole.Flush(atOnce);
    KeyDecoder split;
    std::vector<InputEvent> byteByByte;
    // The view covers a loop variable that is gone after this step, so bytes still pending must be
    // held in the decoder's own storage.
    for (const char c : input) split.Feed(std::string_view(&c, 1), byteByByte);
    split.Flush(byteByByte);
    EXPECT_EQ(byteByByte, atOnce) << input;
  }
}

}  // namespace
}  // namespace console

namespace console {
namespace {

// What a terminal answers, kept apart from the keys around it.
struct AnswerCase {
  const char* name;
  std::string bytes;
  std::string keys;  // as Show prints them
  // A parameter that was left out is expected as -1: ESC [ > ; 10 c gives {-1, 10}. Only names and
  // settings have any text.
  std::vector<TerminalAnswer> answers;
};
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }
}  // namespace

// Stands outside the unnamed namespace because gtest finds PrintTo through the namespace of the
// argument's type, and that lookup does not go into an unnamed namespace nested in it.
void PrintTo(const TerminalAnswer& answer, std::ostream* out) {
  *out << "kind " << static_cast<int>(answer.kind) << " (";
  for (const int number : answer.numbers) *out << number << ";";
  *out << ") '" << answer.text << "'";
}

namespace {

using Kind = TerminalAnswer::Kind;

class TerminalAnswers : public ::testing::TestWithParam<AnswerCase> {};

// An answer must neither leak into the keys nor swallow its neighbours: in the first row a and b
// come out as 97 98, and the report between them turns up in the answers alone.
TEST_P(TerminalAnswers, AreNeverKeysAndTheKeysAroundThemStay) {
  const AnswerCase& c = GetParam();
  // Whole, and a byte a read: answers and keys alike.
  for (const bool byteByByte : {false, true}) {
    SCOPED_TRACE(byteByByte ? "a byte a read" : "in one read");
    KeyDecoder decoder;
    Events events;
    if (byteByByte) {
      for (const char b : c.bytes) decoder.Feed(std::string_view(&b, 1), events);
    } else {
      decoder.Feed(c.bytes, events);
    }
    // Flushing settles a tail that could still have grown into an answer: ESC P with nothing after
    // it ends as the key 0,25.
    decoder.Flush(events);
    std::vector<TerminalAnswer> answers;
    decoder.TakeAnswers(answers);
    EXPECT_EQ(Show(events), c.keys);
    EXPECT_EQ(answers, c.answers);
  }
}

// Some bytes could be a key or an answer, and the rows fix which one wins. ESC [ 1 ; 2 R is a key
// but ESC [ 2 ; 5 R a report; the $ in ESC [ 2 $ ends a key, while after ESC [ ? 2026 ; 2 it
// belongs to a mode report. Two rows get their expected keys by decoding another form of the same
// key.
const AnswerCase kTerminalAnswers[] = {
    {"cursor report between keys", "a\x1b[2;5Rb", "97 98", {{Kind::kCursorPosition, {2, 5}, ""}}},
    // On the first row a report and Shift+F3 are the same bytes: the key.
    {"shift-f3 in the cursor report's form", "\x1b[1;2R", Show(Decode("\x1b[13;2~")), {}},
    {"dec cursor report", "\x1b[?3;4;1R", "", {{Kind::kCursorPosition, {3, 4, 1}, ""}}},
    {"primary attributes, longer than any key", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28cx", "120",
     {{Kind::kPrimaryAttributes, {64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28}, ""}}},
    {"secondary attributes", "\x1b[>84;0;0c", "", {{Kind::kSecondaryAttributes, {84, 0, 0}, ""}}},
    {"a mode report, whose $ is no rxvt key", "\x1b[?2026;2$yz", "122", {{Kind::kModeReport, {2026, 2}, ""}}},
    {"rxvt's shift-insert still a key", "\x1b[2$", Show(Decode("\x1b[2;2~")), {}},
    {"keyboard protocol flags", "\x1b[?0u", "", {{Kind::kKeyboardFlags, {0}, ""}}},
    {"modified keys", "\x1b[>4;0m", "", {{Kind::kModifiedKeys, {4, 0}, ""}}},
    {"a name", "\x1bP>|tmux 3.3a\x1b\\q", "113", {{Kind::kName, {}, "tmux 3.3a"}}},
    {"a name ended by bel", "\x1bP>|kitty(0.26)\aq", "113", {{Kind::kName, {}, "kitty(0.26)"}}},
    {"a setting", "\x1bP1$r2 q\x1b\\", "", {{Kind::kSetting, {1}, "2 q"}}},
    {"no such setting", "\x1bP0$r\x1b\\", "", {{Kind::kSetting, {0}, ""}}},
    {"parameters left out", "\x1b[>;10c", "", {{Kind::kSecondaryAttributes, {-1, 10}, ""}}},
    // ESC P that opens no answer is Alt+P, and what follows is typed.
    {"alt-p", "\x1bP", "0,25", {}},
    {"alt-p then a digit", "\x1bP1a", "0,25 49 97", {}},
    {"an overlong string, dropped whole", "\x1bP>|" + std::string(300, 'n') + "\x1b\\k", "107", {}},
};
INSTANTIATE_TEST_SUITE_P(AllKinds, TerminalAnswers, ::testing::ValuesIn(kTerminalAnswers), CaseName<AnswerCase>);

// A ? after ESC [ or >| after ESC P marks the pending bytes as an answer. ESC [ 1 ; 5 can still
// become a key such as Ctrl+Up, so it does not count as one.
TEST(TerminalAnswers, AnUnfinishedAnswerIsToldFromAnUnfinishedKey) {
  KeyDecoder decoder;
  Events events;
  decoder.Feed("\x1b[?64;1", events);
  EXPECT_TRUE(decoder.PendingIsAnswer());
  decoder.Feed("c", events);
  EXPECT_FALSE(decoder.HasPending());
  decoder.Feed("\x1bP>|tm", events);
  EXPECT_TRUE(decoder.PendingIsAnswer());
  decoder.Flush(events);
  decoder.Feed("\x1b[1;5", events);
  EXPECT_FALSE(decoder.PendingIsAnswer());
  // This ESC cuts off the ESC [ 1 ; 5 that is still pending, as in the row "csi cut by esc", so
  // only ESC P is left to judge.
  decoder.Feed("\x1bP", events);
  EXPECT_FALSE(decoder.PendingIsAnswer()) << "Alt+P, or the start of an answer";
}

}  // namespace
}  // namespace console
