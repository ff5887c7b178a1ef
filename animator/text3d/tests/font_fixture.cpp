/*
 * Loads a configuration file from the directory above the test data into an empty fontconfig
 * configuration and makes it current for the whole process, replacing the system's fonts.
 */
#include "animator/text3d/tests/font_fixture.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace Glyphar::testing {

void UseFontConfig(const std::string& name) {
  FcConfig* config = FcConfigCreate();
  const std::string path = std::string(TEST_DATA_DIR) + "/../" + name;
  ASSERT_TRUE(FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue)) << path;
  ASSERT_TRUE(FcConfigBuildFonts(config));
  ASSERT_TRUE(FcConfigSetCurrent(config));
  FcConfigDestroy(config);  // the current configuration keeps its reference
}

}  // namespace Glyphar::testing
