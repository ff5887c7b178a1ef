/*
 * Provides a fixture that keeps the program's resource file open during a test and builds scalar
 * channels straight from time and value pairs. The base fixture is set up first and torn down
 * last, with the resource file opened and closed inside that span.
 */
#pragma once
// The curve view over channels made directly, with the program's strings.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/tests/curve_fixtures.h"
#include "animator/channels/fcurve_view.h"
#include "animator/channels/tests/channel_test_support.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/draw/image_buffer.h"

namespace fcurve_test {

class FCurveTest : public channel_test::ChannelTest {
 protected:
  void SetUp() override {
    ChannelTest::SetUp();
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    ASSERT_NE(resources_, 0);
  }
  void TearDown() override {
    // TearDown still runs when the assertion in SetUp fails, and then the handle is 0 and there is
    // nothing to close.
    if (resources_) CloseResourceFile(resources_);
    ChannelTest::TearDown();
  }

  // A scalar channel of the element with linear keys at (time, value).
  Channel* Scalar(std::int32_t id, std::initializer_list<std::pair<double, double>> keys, int type = CurveLinear) {
    Channel* c = channel_test::AppendChannel(element_, ChannelScalar, id, nullptr, nullptr, type);
    CurveBlock* curve = Channel_GetMainCurve(c);
    // Two or more pairs become keys. A single pair makes a curve without keys: {{0, 5}} gives the
    // constant 5 and its time is dropped. An empty list gives the constant 0.
    if (keys.size() > 1) FillCurve(curve, type, keys);
    else Curve_Init(curve, keys.size() ? keys.begin()->second : 0, type, 0);
    return c;
  }

  int resources_ = 0;
};

}  // namespace fcurve_test
