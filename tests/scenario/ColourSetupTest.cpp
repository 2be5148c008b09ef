/*
 * Drives the colour setup with scripted keys and checks what it shows, keeps and writes. A test
 * queues its keys first and then runs the setup, which goes on until it returns or needs a key the
 * script no longer holds. After that the test looks at the presented screen, the open windows, the
 * settings in memory and the bytes of Lyrix.INI. Most tests call the setup directly; the later
 * ones reach it through LoadSettings or the main menu, and the last two make the save fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/MenuFixture.h"
#include "tests/support/ChildProcess.h"

namespace menu {
namespace {

using testing_support::RowText;

class ColourSetup : public testing_support::MenuFixture {
 protected:
  bool RunSetup() {
    // True means the setup is still waiting for a key when the script runs out; false means it
    // came to its own end, as it does after N or after Enter.
    return RunUntilWait([&] { shelf.RunColourSetup(); });
  }
  std::string Settings() const { return directory.Read("Lyrix.INI"); }
  // Text at (x, y) of the reading window's inside as presented.
  std::string ExplanationAt(int x, int y, std::size_t length) const {
    // The window's frame takes row 1 and column 1, so inside cell (10, 5) is screen cell (11, 6).
    // The last column is x + length: 18 characters from x = 20 fill columns 21 to 38.
    return RowText(Shown(), y + 1, x + 1, x + static_cast<int>(length));
  }
};

// The setup's question: the title window and, on it, the question window, whose
// frame is drawn black on black.
const testing_support::PictureFile kSetupQuestion = testing_support::LoadPicture("setup-question");

// The colour explanation in the reading window, white on black to begin with.
const testing_support::PictureFile kColourExplanation = testing_support::LoadPicture("colour-explanation");

TEST_F(ColourSetup, ShowsTheQuestionAndThenTheExplanationCellForCell) {
  // This run stops at the question and leaves its windows open, so they are closed before the
  // second run, which starts over and gets its answer from the script.
  EXPECT_TRUE(RunSetup());
  EXPECT_TRUE(ShowsPicture(kSetupQuestion));
  while (shelf.Windows().WindowCount() > 0) shelf.Windows().CloseWindow();
  device.Type("y");
  EXPECT_TRUE(RunSetup());
  EXPECT_TRUE(ShowsPicture(kColourExplanation));
}

TEST_F(ColourSetup, AsksItsQuestionInTheTwoWindows) {
  EXPECT_TRUE(RunSetup());
  EXPECT_EQ(shelf.Windows().WindowCount(), 2);
  EXPECT_EQ(RowText(Shown(), 7, 25, 42), "ORVEL POETRY SETUP");
  EXPECT_EQ(RowText(Shown(), 8, 21, 59), std::string(39, '_'));
  EXPECT_EQ(RowText(Shown(), 12, 24, 52), "We need to decide on how you ");
  EXPECT_EQ(RowText(Shown(), 13, 24, 55), "would like this package to look.");
  EXPECT_EQ(RowText(Shown(), 16, 24, 54), "Do you have a color screen? [ ]");
  // Attributes hold the background in the high four bits and the print in the low four: 0x0F is
  // bright white on black.
  EXPECT_EQ(Shown().Attribute(24, 16), 0x0F);
  // One white frame shows: the question window's own is black on black.
  EXPECT_EQ(Shown().Character(20, 5), 201);
  EXPECT_EQ(Shown().Attribute(20, 5), 0x0F);
  EXPECT_EQ(Shown().Character(21, 9), 201);
  EXPECT_EQ(Shown().Attribute(21, 9), 0x00);
  // The question fills columns 24 to 54 with its closing bracket in 54, so the cursor waits on the
  // blank between the brackets.
  EXPECT_EQ(device.presentedCursorX, 53);
  EXPECT_EQ(device.presentedCursorY, 16);
}

TEST_F(ColourSetup, NGivesWhiteOnBlackAndWritesTheTenBytes) {
  for (const char* answer : {"N", "n"}) {
    // Values that differ from the expected 15 and 0, so that the checks below can pass only if the
    // setup itself sets the colours.
    shelf.Settings() = {'Y', 5, 2};
    device.Type(answer);
    EXPECT_FALSE(RunSetup());
    // The bytes spell N, 0 and 15, each followed by CR LF. The background comes before the print,
    // the order used in every settings file here.
    EXPECT_EQ(Settings(), std::string({78, 13, 10, 48, 13, 10, 49, 53, 13, 10})) << answer;
    EXPECT_EQ(shelf.Settings().printColour, 15);
    EXPECT_EQ(shelf.Settings().backgroundColour, 0);
    EXPECT_EQ(shelf.Windows().WindowCount(), 0);
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(RowText(console.Screen(), y), std::string(80, ' '));
  }
}

TEST_F(ColourSetup, OtherKeysOnlyRedrawTheQuestion) {
  std::vector<bool> stillAsking;
  for (const char* key : {"x", "\x1b", "\r", " ", "1"}) {
    // Spoils the D of "Do you" before the key is read; only a redraw of the question can bring it
    // back.
    device.Then([this] { console.Screen().SetCell(24, 16, '?', 0x07); });
    device.Type(key);
    device.Then([&] {
      // Column 53 must still be blank, so a refused key is not echoed between the brackets either.
      stillAsking.push_back(shelf.Windows().WindowCount() == 2 && console.Screen().Character(24, 16) == 'D' &&
                            console.Screen().Character(53, 16) == ' ');
    });
  }
  // An extended key arrives as two codes, 0 and 59, and neither of them answers the question.
  device.TypeExtended(59);
  device.Type("y\r");
  EXPECT_FALSE(RunSetup());
  EXPECT_EQ(stillAsking, std::vector<bool>(5, true));
  EXPECT_EQ(Settings(), "Y\r\n0\r\n15\r\n");
}

TEST_F(ColourSetup, YShowsTheExplanationInTheColoursBeingChosen) {
  device.Type("Y");
  EXPECT_TRUE(RunSetup());
  EXPECT_EQ(shelf.Windows().WindowCount(), 1);
  EXPECT_EQ(ExplanationAt(10, 5, 58), "This part of SetUp allows you to pick the colours you wish");
  EXPECT_EQ(ExplanationAt(10, 6, 46), "to have on the screen when viewing the poetry.");
  EXPECT_EQ(ExplanationAt(10, 10, 54), "By pressing F1 you can change the colour of the print.");
  EXPECT_EQ(ExplanationAt(10, 12, 59), "By pressing F2 you can change the colour of the background.");
  EXPECT_EQ(ExplanationAt(10, 14, 56), "Once you are happy with the colours, press ENTER and the");
  EXPECT_EQ(ExplanationAt(10, 15, 56), "program will record and remember your colour selections.");
  EXPECT_EQ(ExplanationAt(20, 19, 18), "Have a great time.");
  EXPECT_EQ(Shown().Attribute(11, 6), 0x0F);
  // "Have a great time." is 18 characters long and starts at screen column 21, so it ends at 38.
  EXPECT_EQ(device.presentedCursorX, 39);  // after the last text
  EXPECT_EQ(device.presentedCursorY, 20);

}

TEST_F(ColourSetup, StepsColoursWithF1AndF2AndRemembersThemOnEnter) {
  struct Case {
    const char* name;
    // Queues the keys pressed between the answer Y and the closing Enter.
    std::function<void(testing_support::ScriptedDevice&)> keys;
    std::string file;
  };
  // Each F1 adds one to the print, which starts at 15, and each F2 adds one to the background,
  // which starts at 0; both go round after 15. With ";;<<<" the print goes 15, 0, 1 and the
  // background 0, 1, 2, 3, so the file reads Y, 3, 1.
  const Case cases[] = {
      {"enter at once", [](auto&) {}, "Y\r\n0\r\n15\r\n"},
      {"F1 on 15 gives 0", [](auto& d) { d.TypeExtended(59); }, "Y\r\n0\r\n0\r\n"},
      {"F2 once", [](auto& d) { d.TypeExtended(60); }, "Y\r\n1\r\n15\r\n"},
      {"sixteen F1 come back",
       [](auto& d) { for (int i = 0; i < 16; ++i) d.TypeExtended(59); }, "Y\r\n0\r\n15\r\n"},
      {"sixteen F2 come back",
       [](auto& d) { for (int i = 0; i < 16; ++i) d.TypeExtended(60); }, "Y\r\n0\r\n15\r\n"},
      {"; and < as F1 and F2", [](auto& d) { d.Type(";;<<<"); }, "Y\r\n3\r\n1\r\n"},
      {"backgrounds 8 to 15 are stored as chosen",
       [](auto& d) { for (int i = 0; i < 9; ++i) d.Type("<"); }, "Y\r\n9\r\n15\r\n"},
      {"Esc does not leave", [](auto& d) { d.Type("\x1b\x1b"); d.TypeExtended(60); }, "Y\r\n1\r\n15\r\n"},
  };
  for (const Case& c : cases) {
    shelf.Settings() = {'N', 7, 3};  // the setup starts from 0 and 15 whatever these are
    device.Type("y");
    c.keys(device);
    device.Type("\r");
    EXPECT_FALSE(RunSetup()) << c.name;
    EXPECT_EQ(Settings(), c.file) << c.name;
    EXPECT_EQ(shelf.Windows().WindowCount(), 0) << c.name;
  }
}

TEST_F(ColourSetup, EachCodeOfF1CostsARedrawAndBackgroundsShowTheirLowBits) {
  device.Type("y");
  std::vector<int> attributes;
  const auto look = [&] {
    // Notes the colour of the first letter of the explanation, then spoils that cell. Without a
    // redraw before the next look, the spoiled 0x07 would be noted instead.
    attributes.push_back(console.Screen().Attribute(11, 6));
    console.Screen().SetCell(11, 6, '?', 0x07);
  };
  device.Then(look);
  device.TypeCode(0);  // F1 arrives as 0, then 59
  device.Then(look);
  device.TypeCode(59);
  device.Then(look);
  // Nine steps take the background from 0 to 9. Only its low three bits are shown, 9 & 7 = 1, and
  // the print is still 0, which makes 0x10.
  for (int i = 0; i < 9; ++i) device.Type("<");
  device.Then(look);
  device.Type("\r");
  EXPECT_FALSE(RunSetup());
  // White on black; redrawn on the 0; redrawn black on black; background 9 shows as blue.
  EXPECT_EQ(attributes, (std::vector<int>{0x0F, 0x0F, 0x00, 0x10}));
}

TEST_F(ColourSetup, LoadSettingsReadsTheFileOrRunsTheSetupFirst) {
  // The blank second line must be passed over: the background is 4 and the print 14, although they
  // stand on the third and fourth lines.
  directory.Write("Lyrix.INI", "Y\r\n\r\n4\r\n14\r\n");
  shelf.LoadSettings();
  EXPECT_EQ(shelf.Settings().backgroundColour, 4);
  EXPECT_EQ(shelf.Settings().printColour, 14);
  EXPECT_EQ(shelf.State().documentName, std::string(12, ' '));
  EXPECT_FALSE(shelf.State().quitFlag);

  std::filesystem::remove(directory.PathOf("Lyrix.INI"));
  // With no file to read, LoadSettings needs this answer for the setup; the file it then writes is
  // checked below.
  device.Type("n");
  shelf.LoadSettings();
  EXPECT_EQ(Settings(), "N\r\n0\r\n15\r\n");
}

TEST_F(ColourSetup, FirstStartRunsTheSetupBeforeTheMainMenu) {
  std::filesystem::remove(directory.PathOf("Lyrix.INI"));
  // The setup takes this key, so the main menu finds the script empty and waits with its choice
  // still blank.
  device.Type("N");
  EXPECT_TRUE(RunUntilWait([&] { shelf.Run(); }));
  EXPECT_EQ(Settings(), "N\r\n0\r\n15\r\n");
  EXPECT_EQ(RowText(Shown(), 20, 27, 39), "Choice :  [ ]");
}

TEST_F(ColourSetup, F2OnTheMenuRunsItAndThePagerUsesTheChosenColours) {
  directory.Write("Aldoria.doc", "verse\r\n");
  device.TypeExtended(60);
  device.Type("Y");
  device.TypeExtended(59);   // print 0
  device.TypeExtended(59);   // print 1
  device.TypeExtended(60);   // background 1
  device.TypeExtended(60);   // background 2
  // Enter closes the setup and saves; the 1 then goes to the menu and opens the first collection,
  // Aldoria.doc.
  device.Type("\r1");
  EXPECT_TRUE(RunUntilWait([&] { shelf.Run(); }));
  EXPECT_EQ(Settings(), "Y\r\n2\r\n1\r\n");
  EXPECT_EQ(RowText(Shown(), 2, 2, 6), "verse");
  // Background 2 in the high bits and print 1 in the low bits give 0x21.
  EXPECT_EQ(Shown().Attribute(2, 2), 0x21);  // blue on green
}

TEST_F(ColourSetup, AnythingButARegularFileIsMissingAndItsWriteFailureIsReported) {
  std::filesystem::remove(directory.PathOf("Lyrix.INI"));
  // Opening a FIFO for reading blocks until a writer comes, so a LoadSettings that simply opened
  // the name could hang here.
  ASSERT_EQ(mkfifo(directory.PathOf("Lyrix.INI").c_str(), 0600), 0);
  device.Type("N");
  EXPECT_TRUE(RunUntilWait([&] { shelf.LoadSettings(); }));
  // The one window left is the message, which stays until a key is pressed; the script has none,
  // so the run stops there.
  EXPECT_EQ(shelf.Windows().WindowCount(), 1);
  EXPECT_EQ(RowText(Shown(), 11, 18, 61), "Your colours could not be saved in Lyrix.INI");
  EXPECT_EQ(Shown().Character(10, 10), 201);
  // The colours still hold for this run.
  EXPECT_EQ(shelf.Settings().printColour, 15);
}

TEST_F(ColourSetup, AReadOnlyDirectoryIsReportedAndTheMenuGoesOn) {
  // The file stays readable, so the start finds its settings and goes to the menu, while the
  // directory accepts no new or renamed entries.
  chmod(directory.PathOf("Lyrix.INI").c_str(), 0644);
  chmod(directory.Path().c_str(), 0555);
  device.TypeExtended(60);
  device.Type("n");
  std::vector<std::string> message;
  // The message has to be caught while it is up, because the space queued next closes it and the
  // menu comes back.
  device.Then([&] { message.push_back(RowText(console.Screen(), 11, 18, 61)); });
  device.Type(" ");
  // Root is not held back by permission bits, so the save would succeed if the tests ran as root.
  const bool passed = testing_support::RunUnprivileged([&] {
    EXPECT_TRUE(RunUntilWait([&] { shelf.Run(); }));
    EXPECT_EQ(message, std::vector<std::string>{"Your colours could not be saved in Lyrix.INI"});
    EXPECT_EQ(RowText(Shown(), 20, 27, 39), "Choice :  [ ]");
  });
  EXPECT_TRUE(passed) << "as an unprivileged user";
  EXPECT_EQ(Settings(), "N\r\n0\r\n15\r\n");
  // The failed save must leave no other file behind in the directory.
  EXPECT_EQ(testing_support::NamesIn(directory.Path()), std::set<std::string>{"Lyrix.INI"});
}

}  // namespace
}  // namespace menu
