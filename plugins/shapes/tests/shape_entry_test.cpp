#include <gtest/gtest.h>

#include "plugins/shapes/tests/recording_host.h"

TEST(ShapeEntry, Loads) {
  RecordingHost host;
  EXPECT_EQ(host.Start(), 0);
}
