// The rigging double's mock machinery, built once; a file of its own so
// the doubles compile side by side.
#include "animator/scene/tests/scene_test_support.h"

namespace scene_test {

MockRigging::MockRigging() = default;
MockRigging::~MockRigging() = default;
NiceMockRigging::NiceMockRigging() = default;
NiceMockRigging::~NiceMockRigging() = default;

}  // namespace scene_test
