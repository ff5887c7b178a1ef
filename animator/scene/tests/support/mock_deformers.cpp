// The deformers double's mock machinery, built once; a file of its own so
// the doubles compile side by side.
#include "animator/scene/tests/scene_test_support.h"

namespace scene_test {

MockDeformers::MockDeformers() = default;
MockDeformers::~MockDeformers() = default;
NiceMockDeformers::NiceMockDeformers() = default;
NiceMockDeformers::~NiceMockDeformers() = default;

}  // namespace scene_test
