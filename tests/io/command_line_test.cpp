// Splitting a command tail into arguments.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/command_line.h"

namespace kestrun {
namespace {

TEST(SplitCommandTail, Rules) {
  struct Case {
    std::string tail;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"list.lst basic.dat", {"list.lst", "basic.dat"}},
      {"  a\t\tb  c ", {"a", "b", "c"}},
      {"\"two words\" x", {"two words", "x"}},
      {"x\"y z\"w", {"xy zw"}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"\"", {""}},
      {"\"unclosed quote", {"unclosed quote"}},
      {R"(a\\"b c")", {R"(a\b c)"}},        // 2 backslashes: 1, and the quote opens
      {R"(a\\\"b)", {R"(a\"b)"}},           // 3 backslashes: 1 and a literal quote
      {R"(\"x\")", {R"("x")"}},
      {R"(a\\b c\d)", {R"(a\\b)", R"(c\d)"}},  // backslashes not before a quote are ordinary
      {R"(tail\\)", {R"(tail\\)"}},
      {R"("a\\\\" b)", {R"(a\\)", "b"}},    // 4 backslashes: 2, and the quote closes
  };
  for (const Case& c : cases) EXPECT_EQ(split_command_tail(c.tail), c.arguments) << c.tail;
}

}  // namespace
}  // namespace kestrun
