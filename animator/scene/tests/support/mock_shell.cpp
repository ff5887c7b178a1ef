// The shell double's mock machinery, built once; a file of its own so
// the doubles compile side by side.
#include "animator/scene/tests/scene_test_support.h"

namespace scene_test {

MockShell::MockShell() = default;
MockShell::~MockShell() = default;
NiceMockShell::NiceMockShell() = default;
NiceMockShell::~NiceMockShell() = default;

}  // namespace scene_test
