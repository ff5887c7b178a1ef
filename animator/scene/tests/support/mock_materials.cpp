// The materials double's mock machinery, built once; a file of its own so
// the doubles compile side by side.
#include "animator/scene/tests/scene_test_support.h"

namespace scene_test {

MockMaterials::MockMaterials() = default;
MockMaterials::~MockMaterials() = default;
NiceMockMaterials::NiceMockMaterials() = default;
NiceMockMaterials::~NiceMockMaterials() = default;

}  // namespace scene_test
