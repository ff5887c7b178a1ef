// The plug-in host double's mock machinery, built once; a file of its own so
// the doubles compile side by side.
#include "animator/scene/tests/scene_test_support.h"

namespace scene_test {

MockPluginHost::MockPluginHost() = default;
MockPluginHost::~MockPluginHost() = default;
NiceMockPluginHost::NiceMockPluginHost() = default;
NiceMockPluginHost::~NiceMockPluginHost() = default;

}  // namespace scene_test
