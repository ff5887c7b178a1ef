#pragma once
// Vehicle rigs' elements for the tests: groups placed by their world
// matrix and the plug-in's control channels under folder 3010.
#include <initializer_list>

#include "animator/channels/channel.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "base/string_lists.h"

namespace vehicle_test {

class VehicleSceneTest : public dynamics_test::DynamicsTest {
 protected:
  Element* GroupAt(double x, double y, double z) {
    Element* e = Make<GroupElement>(kKindGroup);
    e->transform.m[kWorldMatrixIndex].m[3][0] = x;
    e->transform.m[kWorldMatrixIndex].m[3][1] = y;
    e->transform.m[kWorldMatrixIndex].m[3][2] = z;
    return e;
  }
  // Folder 3010 > "Control" > the named channels, ids 3030, 3040, ...
  static void Controls(Element* e, std::initializer_list<const char*> names) {
    Channel* root = AddFolder(e, 3010);
    Channel* control = AddChannelOfKind(e, 3020, ChannelFolder, 1, Name("Control"));
    control->parent = root;
    std::int32_t id = 3030;
    for (const char* n : names) {
      AddChannelOfKind(e, id, ChannelScalar, 1, Name(n))->parent = control;
      id += 10;
    }
    Channel_ResetRefCounts(Element_GetChannels(e));
  }
  static std::int16_t Name(const char* text) {
    return std::int16_t(-ChannelNameTable().AddEditable(FWDynamicString(text)));
  }
};

}  // namespace vehicle_test
