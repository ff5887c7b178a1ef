// The layout double's mock machinery, built once; a file of its own so
// the doubles compile side by side.
#include "animator/scene/tests/scene_test_support.h"

namespace scene_test {

MockLayout::MockLayout() = default;
MockLayout::~MockLayout() = default;
NiceMockLayout::NiceMockLayout() = default;
NiceMockLayout::~NiceMockLayout() = default;

}  // namespace scene_test
