#pragma once
// The camera fixture with the light kind installed as the program installs
// it.
#include <cstdint>
#include <string>

#include "animator/elements/light_accessors.h"
#include "animator/elements/light_element.h"
#include "animator/elements/records/photon_map_settings.h"
#include "animator/elements/tests/camera_test_support.h"

namespace light_test {

// Writes an opaque PNG of one colour (0xRRGGBB) and answers its path.
std::string WriteSolidPng(const std::string& path, int width, int height, std::uint32_t rgb);

// The program's side of removals, with the lights' references.
class LightOwners : public camera_test::CameraOwners {
 public:
  Element* Light_LinkedElement(Element* light) override;
  void Light_SetLinkedElement(Element* light, Element* linked) override;
  Element* Light_ElementReference(Element* light, int32_t n) override;
  void Light_SetElementReference(Element* light, int32_t n, Element* element) override;
  void SelectionSet_ForgetReferences(Atlas::ObjectNode* set, bool recordUndo) override;
};

class LightTest : public camera_test::CameraTest {
 protected:
  LightTest();
  ~LightTest() override;
  void SetUp() override;
  void TearDown() override;

  LightElement* NewLight(std::int16_t type = kLightRadial) {
    LightElement* l = Light_Record(Add(kKindLight));
    LightSetType(l, type);
    return l;
  }
  static void SetScalar(Element* e, std::int32_t id, double value);
  static void SetPoint(Element* e, std::int32_t id, double x, double y, double z);
  static std::vector<std::int32_t> ChannelIds(Element* e);

  LightOwners lightOwners_;
};

// The light fixture that gives the scene's photon bake settings back as
// they were.
class PhotonLightTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    keptBakeSettings_ = PhotonBakeSettings::Current();
  }
  void TearDown() override {
    PhotonBakeSettings::Current() = keptBakeSettings_;
    LightTest::TearDown();
  }
  PhotonBakeSettings keptBakeSettings_;
};

}  // namespace light_test
