// The menu asks the terminal once what it has, and draws with the forms it
// proves: a terminal that answers gets them, one that answers nothing gets
// the menu all the same, keys typed meanwhile are kept, and a terminal of
// the DEC VT100's kind is sent none of the forms it cannot read.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/e2e/EndToEnd.h"

namespace e2e {
namespace {

// The probe's first question under xterm's type, a repeat drawn at a known
// place, and its last, DA1.
constexpr std::string_view kFirstQuestion = "\x1b[2;1Hx";
constexpr std::string_view kLastQuestion = "\x1b[c";

// Whether `bytes` hold `before`, then a CSI sequence of a number (or
// none) that ends in one of `finals`.
bool HasCountedSequence(std::string_view bytes, std::string_view before,
                        std::initializer_list<std::string_view> finals) {
  const std::string opening = std::string(before) + "\x1b[";
  for (std::size_t at = bytes.find(opening); at != std::string_view::npos; at = bytes.find(opening, at + 1)) {
    std::size_t end = at + opening.size();
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    for (const std::string_view final : finals) {
      if (bytes.substr(end).starts_with(final)) return true;
    }
  }
  return false;
}

// The drawing forms beyond the baseline, as the renderer writes them:
// repeat, column and row moves, erasing characters.
bool HasFormBeyondTheBaseline(std::string_view bytes) { return HasCountedSequence(bytes, "", {"b", "G", "d", "X"}); }

// What the programs wrote but their probes: what they drew.
std::string Drawn(const PtyTerminal& terminal) {
  std::string drawn = terminal.Output();
  for (std::size_t first = drawn.find(kFirstQuestion); first != std::string::npos; first = drawn.find(kFirstQuestion)) {
    const std::size_t last = drawn.find(kLastQuestion, first);
    drawn.erase(first, last == std::string::npos ? std::string::npos : last + kLastQuestion.size() - first);
  }
  return drawn;
}

// The menu, a pager page, the viewer's title and first page, the viewer
// left by the break key and the menu by its exit question: every path
// that draws. False where a screen did not come.
bool WalkEveryPath(PtyTerminal& terminal) {
  if (!MenuShown(terminal)) return false;
  terminal.Send("1");
  if (!terminal.WaitForText(24, "F1 - HELP")) return false;
  terminal.Send("\x1b");
  if (!MenuShown(terminal)) return false;
  terminal.Send("6");
  if (!terminal.WaitForText(23, "SELANTARA")) return false;
  terminal.Send(" ");
  if (!terminal.WaitForText(3, "ONE")) return false;
  terminal.Send("\x03");
  return MenuShown(terminal) && ConfirmExit(terminal) && terminal.WaitForExit() == 0;
}

class Probing : public ::testing::Test {
 protected:
  Probing() { disk.Write("Lyrix.INI", kWhiteOnBlackSettings); }
  PtyTerminal::Options Options(PtyTerminal::Options::Answers answers) const {
    PtyTerminal::Options options = ShelfOptions(disk);
    options.answers = answers;
    return options;
  }
  TempDisk disk = TempDisk({"shelf", "Sela", "Aldoria.doc"});
};

TEST_F(Probing, ATerminalThatProvesItsFormsIsDrawnWithThem) {
  PtyTerminal terminal(Options(PtyTerminal::Options::Answers::kSent));
  ASSERT_TRUE(MenuShown(terminal));
  // libvterm repeats a UTF-8 character: the frame's double lines, repeated.
  ASSERT_TRUE(terminal.WaitFor(
      [&] { return HasCountedSequence(Drawn(terminal), "\xe2\x95\x90", {"b"}); }));
  for (const int column : {2, 40, 78}) EXPECT_EQ(terminal.CellAt(column, 1).text, "\u2550") << column;
  ASSERT_TRUE(ConfirmExit(terminal));
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST_F(Probing, ATerminalThatAnswersNothingGetsTheMenuWithTheBaseline) {
  PtyTerminal terminal(Options(PtyTerminal::Options::Answers::kNone));
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("\x1b[B");
  ASSERT_TRUE(EntryHighlighted(terminal, 2));
  ASSERT_TRUE(WalkEveryPath(terminal));
  EXPECT_FALSE(HasFormBeyondTheBaseline(Drawn(terminal)));
  EXPECT_EQ(terminal.ModesText(), FreshModes());
}

TEST_F(Probing, KeysTypedBeforeTheAnswersAreKeptAndNoAnswerActsAsAKey) {
  PtyTerminal terminal(Options(PtyTerminal::Options::Answers::kHeld));
  // The probe is out; a key comes before its answers and one after.
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Output().find(kLastQuestion) != std::string::npos; }));
  terminal.Send("\x1b[B");
  terminal.SendHeldAnswers();
  terminal.Send("\x1b[B");
  ASSERT_TRUE(MenuShown(terminal));
  // The answers' digits, read as keys, would have chosen a collection.
  EXPECT_TRUE(EntryHighlighted(terminal, 3));
  terminal.Settle(300);
  EXPECT_TRUE(MenuShown(terminal));
  EXPECT_NE(terminal.RowText(20).find("Choice :  [ ]"), std::string::npos);
  ASSERT_TRUE(ConfirmExit(terminal));
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST_F(Probing, TheBaselineCanBeForced) {
  PtyTerminal::Options options = Options(PtyTerminal::Options::Answers::kSent);
  options.environment.emplace("POETRY_BASELINE", "1");
  PtyTerminal terminal(options);
  ASSERT_TRUE(WalkEveryPath(terminal));
  EXPECT_EQ(terminal.Output().find("\x1b[6n"), std::string::npos) << "the terminal was asked";
  EXPECT_FALSE(HasFormBeyondTheBaseline(terminal.Output()));
}

// Every path of the menu and the viewer on a terminal of the DEC VT100's
// kind: nothing it cannot read, neither drawing forms its type does not
// list (no column move under vt100 or vt220) nor the resets of xterm's and
// the keyboard protocols' modes, which such a terminal shows as text.
TEST_F(Probing, ATerminalOfTheVt100sKindGetsNoForeignForm) {
  for (const char* type : {"vt100", "vt220"}) {
    SCOPED_TRACE(type);
    PtyTerminal::Options options = Options(PtyTerminal::Options::Answers::kSent);
    options.environment["TERM"] = type;
    PtyTerminal terminal(options);
    ASSERT_TRUE(WalkEveryPath(terminal));
    const std::string& sent = terminal.Output();
    EXPECT_EQ(sent.find(kLastQuestion), std::string::npos) << "asked what it has nothing to prove";
    EXPECT_FALSE(HasFormBeyondTheBaseline(sent));
    EXPECT_FALSE(HasCountedSequence(sent, "", {" q"})) << "a cursor shape";
    for (const std::string_view foreign :
         {"\x1b[<", "\x1b[=", "\x1b[>", "\x1b[?2026", "\x1b*", "\x1b+", "\x1bP", "\x1b[?1000", "\x1b[?2004"}) {
      EXPECT_EQ(sent.find(foreign), std::string::npos) << "sent " << foreign.substr(1);
    }
  }
}

}  // namespace
}  // namespace e2e
