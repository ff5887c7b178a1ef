// The groups double's mock machinery, built once; a file of its own so
// the doubles compile side by side.
#include "animator/scene/tests/scene_test_support.h"

namespace scene_test {

MockGroups::MockGroups() = default;
MockGroups::~MockGroups() = default;
NiceMockGroups::NiceMockGroups() = default;
NiceMockGroups::~NiceMockGroups() = default;

}  // namespace scene_test
