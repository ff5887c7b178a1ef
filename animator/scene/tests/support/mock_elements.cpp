// The elements double's mock machinery, built once; a file of its own so
// the doubles compile side by side.
#include "animator/scene/tests/scene_test_support.h"

namespace scene_test {

MockElements::MockElements() = default;
MockElements::~MockElements() = default;
NiceMockElements::NiceMockElements() = default;
NiceMockElements::~NiceMockElements() = default;

}  // namespace scene_test
