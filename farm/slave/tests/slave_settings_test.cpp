// The slave's settings file: defaults, each setting, and the lines that
// stop the slave (unknown names, bad or huge numbers), each named.
#include <gtest/gtest.h>

#include "farm/slave/rs_slave_settings.h"

namespace {

std::string ErrorOf(const std::string& text) {
  try {
    Rs_ParseSlaveSettings(text, "SlaveSettings");
  } catch (const Rs_SettingsX& e) {
    return e.message;
  }
  return "";
}

TEST(SlaveSettings, AnEmptyFileKeepsTheDefaults) {
  const Rs_ServeLimits limits = Rs_ParseSlaveSettings("# nothing set\n\n   \n", "SlaveSettings");
  EXPECT_EQ(limits.maxConnections, 64u);
  EXPECT_EQ(limits.maxPerAddress, 8u);
  EXPECT_EQ(limits.idleLimitMs, 30000u);
  EXPECT_EQ(limits.payloadBudget, 256ull << 20);
  EXPECT_TRUE(limits.managers.empty());
  EXPECT_FALSE(limits.key.has_value());
}

TEST(SlaveSettings, EachSettingIsRead) {
  const Rs_ServeLimits limits = Rs_ParseSlaveSettings(
      "connections 10\nconnections-per-address 2  # a comment\nidle-limit 0.25\nbuffer-limit-mb 64\n"
      "manager 10.0.0.7\nmanager 127.0.0.1\n",
      "SlaveSettings");
  EXPECT_EQ(limits.maxConnections, 10u);
  EXPECT_EQ(limits.maxPerAddress, 2u);
  EXPECT_EQ(limits.idleLimitMs, 250u);
  EXPECT_EQ(limits.payloadBudget, 64ull << 20);
  EXPECT_EQ(limits.managers, (std::vector<std::uint32_t>{0x0A000007, 0x7F000001}));
}

TEST(SlaveSettings, ABadLineIsNamedWithItsNumber) {
  EXPECT_EQ(ErrorOf("connections 64\nconections 8\n"), "SlaveSettings, line 2: unknown setting \"conections\".");
  EXPECT_NE(ErrorOf("connections 0").find("line 1: connections must be 1 to 100000"), std::string::npos);
  EXPECT_NE(ErrorOf("connections 99999999999999999999999").find("connections must be"), std::string::npos);
  EXPECT_NE(ErrorOf("connections -3").find("connections must be"), std::string::npos);
  EXPECT_NE(ErrorOf("connections 8 9").find("needs one value"), std::string::npos);
  EXPECT_NE(ErrorOf("connections").find("needs one value"), std::string::npos);
  for (const char* idle : {"idle-limit nan", "idle-limit inf", "idle-limit 1e308", "idle-limit 0", "idle-limit 3s"})
    EXPECT_NE(ErrorOf(idle).find("idle-limit must be"), std::string::npos) << idle;
  EXPECT_NE(ErrorOf("buffer-limit-mb 8").find("buffer-limit-mb must be 17"), std::string::npos);
  // A control byte of the file is not echoed into the message.
  EXPECT_EQ(ErrorOf(std::string("connections\0\x1b[2J 5", 18)),
            "SlaveSettings, line 1: unknown setting \"connections??[2J\".");
}

}  // namespace
