#pragma once
// A started scene with the camera kind installed as the program installs
// it, the program's resources open and a headless screen of 640 x 480.
#include <memory>

#include <string>

#include "animator/channels/element_channels.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/camera_element.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "framework/headless/headless_window_system.h"

namespace camera_test {

// A 32 by 16 grey PNG written into the folder; its path.
std::string WriteGreyPng(const std::string& folder, const std::string& name);

// The program's side of removals, as far as cameras take part.
class CameraOwners : public SceneOwnerServices {
 public:
  void CLSet_Forget(Atlas::ObjectNode* object, int32_t role, bool recordUndo) override;
  Element* RotoscopeLayer_Owner(Atlas::ObjectNode* layer, int32_t* position) override;
  bool RotoscopeLayer_RemoveAt(Element* camera, int32_t position) override;
};

class CameraTest : public scene_test::SceneTest {
 protected:
  CameraTest();
  ~CameraTest() override;
  void SetUp() override;
  void TearDown() override;

  CameraElement* NewCamera() { return Camera_Record(Add(kKindCamera)); }
  // The materials double frees the texture maps of elements that go.
  void FreeMapsWithTheirElements();
  static Channel* ChannelById(Element* e, int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }
  static double Scalar(Element* e, int32_t id) {
    double v = 0;
    if (Channel* c = ChannelById(e, id)) Channel_GetCurrentValue(c, ValueTypeDouble, &v);
    return v;
  }

  std::string folder_;
  int resources_ = 0;
  CameraOwners owners_;
  FWHeadlessWindowSystem* ws_ = nullptr;
  scene_test::NiceMockMaterials materials_;
  scene_test::NiceMockLayout layout_;
};

}  // namespace camera_test
