#pragma once
// A started grains instance whose settings name "clip" in the home folder.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "plugins/grains/tests/grains_host.h"

namespace grains_test {

inline constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

class GrainsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.Init(), 0);
    std::strcpy(host.P().fileName, "clip");
  }
  // 'SETM' for the frame of "clip.img", then 'GENM'; the answer of 'SETM'
  // when it fails.
  std::int32_t Frame(std::int32_t frame, std::int32_t groups = 0, std::uint32_t flags = 0) {
    host.ClearRecords();
    if (const std::int32_t e = host.SetModel(frame)) return e;
    return host.Generate(groups, flags);
  }
  int Grains(int perGrain) const { return int(host.vertices.size()) / perGrain; }

  GrainsHost host;
};

}  // namespace grains_test
