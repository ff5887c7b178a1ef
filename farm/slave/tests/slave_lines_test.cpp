// The slave's status lines and typed ports.
#include <gtest/gtest.h>

#include "farm/slave/sg_slave_core.h"

namespace {

// Checks that a status event changes just the lines it carries and that taking the changed lines
// also clears the list, so a second take is empty. Port text counts as valid only when the whole
// of it is a number from 1024 to 65535.
TEST(SlaveLines, AnEventChangesOnlyTheLinesItCarries) {
  Sg_StatusLines lines;
  lines.Set("No Master", "No Job", "Waiting");
  EXPECT_EQ(lines.TakeChangedLines(), (std::vector<std::string>{"Master:  No Master", "Job:  No Job", "Status:  Waiting"}));
  EXPECT_TRUE(lines.TakeChangedLines().empty());
  Rs_SlaveEventStatus onlyStatus(std::nullopt, std::nullopt, "Rendering");
  onlyStatus.Dispatch(lines);
  EXPECT_EQ(lines.TakeChangedLines(), (std::vector<std::string>{"Status:  Rendering"}));
  Rs_SlaveEventStatus acquired("10.0.0.5", "JobA", "Acquired by a master");
  acquired.Dispatch(lines);
  EXPECT_EQ(lines.TakeChangedLines(),
            (std::vector<std::string>{"Master:  10.0.0.5", "Job:  JobA", "Status:  Acquired by a master"}));
}

TEST(SlaveLines, PortsFrom1024To65535) {
  struct Case {
    const char* text;
    bool valid;
    std::uint16_t port;
  };
  // Cut to 16 bits, "-1" would become 65535 and "99999999999" would become 59391, both inside the
  // range, so these rows catch a parser that narrows before it checks.
  const Case cases[] = {{"1023", false, 0}, {"1024", true, 1024}, {"65535", true, 65535},
                        {"65536", false, 0}, {"", false, 0},      {"12a", false, 0},
                        {"-1", false, 0},    {"99999999999", false, 0}};
  for (const Case& c : cases) {
    std::uint16_t port = 0;
    EXPECT_EQ(Sg_ParsePort(c.text, port), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

}  // namespace
