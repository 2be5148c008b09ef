#include "console/ShownValue.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

TEST(ShownValue, MakesEveryByteThatCouldActOnATerminalVisibleAndCutsLongValues) {
  struct Case {
    std::string value;
    std::string shown;
  };
  const Case cases[] = {
      {"xterm-256color", "xterm-256color"},
      {"x\x1b[31mred\x1b]0;owned\a", "x\\e[31mred\\e]0;owned\\a"},
      {"tab\there\r\nnext\b", "tab\\there\\r\\nnext\\b"},
      {"a\\b", "a\\\\b"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"\xc2\x9b" "6n\xe2\x80\xae", "\\xc2\\x9b6n\\xe2\\x80\\xae"},  // C1 CSI and a bidi override in UTF-8
      {std::string(64, 'a'), std::string(64, 'a')},
      {std::string(5000, 'a'), std::string(64, 'a') + "..."},
      // Cut before the byte whose form would not fit, never inside it.
      {std::string(62, 'a') + "\x1b" "b", std::string(62, 'a') + "\\e..."},
      {std::string(61, 'a') + "\x01", std::string(61, 'a') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownValue(c.value), c.shown) << c.shown;
}

}  // namespace
}  // namespace console
