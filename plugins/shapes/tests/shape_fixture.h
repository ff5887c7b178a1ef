#pragma once
// A started shape instance in the recording host, its settings at hand.
#include <gtest/gtest.h>

#include <functional>

#include "plugins/shapes/source/shape_params.h"
#include "plugins/shapes/source/shape_state.h"
#include "plugins/shapes/tests/recording_host.h"

inline constexpr std::uint32_t kFaceColour = 0xFF0000FFu;   // bytes 255, 0, 0, 255
inline constexpr std::uint32_t kStickColour = 0x0000FFFFu;  // 255, 255, 0, 0
inline constexpr std::uint32_t kBallColour = 0x00FF00FFu;   // 255, 0, 255, 0

class ShapeTest : public ::testing::Test {
 protected:
  // 'INIT' and 'SETM' in the given host kind; the records are cleared.
  void StartIn(std::uint32_t kind) {
    host.hostKind = kind;
    ASSERT_EQ(host.Start(), 0);
    host.ClearRecords();
  }
  void SetUp() override { StartIn(kHostKindAnimator); }
  ShapeParams& P() { return *reinterpret_cast<ShapeParams*>(host.data.data()); }
  ShapeWork& W() { return *reinterpret_cast<ShapeWork*>(host.second.data()); }
  std::int32_t Build(const std::function<void(ShapeParams&)>& settings = {}) {
    if (settings) settings(P());
    host.ClearRecords();
    return host.Generate();
  }

  RecordingHost host;
};
