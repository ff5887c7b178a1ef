#pragma once
// The camera fixture with the smoke kind installed as the program installs
// it; the preferences and the work point back to their defaults after.
#include "animator/channels/channel_prefs.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/smoke_element.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/scene/element_registry.h"

namespace smoke_test {

class SmokeTest : public camera_test::CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    Smoke_Install();
  }
  void TearDown() override {
    ElementList_DeleteAll();
    Smoke_Uninstall();
    AnimationPrefs_Reset();
    for (double& v : gWorkPoint) v = 0;
    CameraTest::TearDown();
  }
  SmokeElement* NewSmoke() { return SmokeRecord(Add(kKindSmoke)); }
};

}  // namespace smoke_test
