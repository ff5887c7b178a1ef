/*
 * Runs CommandLineOperands over a table of argument lists and compares the operands it collects,
 * or the option it rejects, with the expected ones.
 */
#include "base/program_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The operands are compared just for accepted lists, and unknown just for refused ones.
struct OperandsCase {
  std::vector<std::string> args;  // after the program's name
  bool accepted;
  std::vector<std::string> operands;
  std::string unknown;
};

TEST(ProgramCommandLineTest, OperandsAreTheFilesAndADoubleDashEndsTheOptions) {
  const OperandsCase cases[] = {
      {{}, true, {}, ""},
      {{"a.prj", "b.fac"}, true, {"a.prj", "b.fac"}, ""},
      {{"-"}, true, {"-"}, ""},
      {{"--", "--help", "-x"}, true, {"--help", "-x"}, ""},
      {{"a.prj", "--", "--"}, true, {"a.prj", "--"}, ""},
      {{"--version", "a.prj"}, true, {"a.prj"}, ""},
      {{"a.prj", "-x", "b.prj"}, false, {}, "-x"},
      {{"--render"}, false, {}, "--render"},
  };
  for (const OperandsCase& c : cases) {
    std::vector<std::string> storage{"prog"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    // The pointers lead into the strings of storage, so storage must be filled before this point;
    // growing it later could move the text.
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    std::vector<char*> operands;
    std::string unknown;
    ASSERT_EQ(CommandLineOperands(int(argv.size()), argv.data(), operands, unknown), c.accepted) << c.args.size();
    if (!c.accepted) {
      EXPECT_EQ(unknown, c.unknown);
      continue;
    }
    // The program's name stays in front, as in argv, so even an empty argument list gives one
    // entry; the comparison below skips it.
    ASSERT_FALSE(operands.empty());
    EXPECT_STREQ(operands.front(), "prog");
    std::vector<std::string> got(operands.begin() + 1, operands.end());
    EXPECT_EQ(got, c.operands);
  }
}

}  // namespace
