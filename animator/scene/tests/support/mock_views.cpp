// The views double's mock machinery, built once; a file of its own so
// the doubles compile side by side.
#include "animator/scene/tests/scene_test_support.h"

namespace scene_test {

MockViews::MockViews() = default;
MockViews::~MockViews() = default;
NiceMockViews::NiceMockViews() = default;
NiceMockViews::~NiceMockViews() = default;

}  // namespace scene_test
