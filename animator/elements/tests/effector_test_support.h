/*
 * Adds a NewEffector helper for tests and keeps the effector kind installed while effectors exist.
 */
#pragma once
// The camera fixture with the effector kind installed as well.
#include <cstdint>

#include "animator/elements/effector_element.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_registry.h"

namespace effector_test {

class EffectorTest : public camera_test::CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    Effectors_Install();
  }
  void TearDown() override {
    // The effectors go while their kind is still installed.
    ElementList_DeleteAll();
    Effectors_Uninstall();
    CameraTest::TearDown();
  }
  EffectorElement* NewEffector(std::int16_t subtype = 1) {
    auto* e = static_cast<EffectorElement*>(Add(kKindEffector));
    // Add is expected to give subtype 1, so that one needs no conversion.
    if (subtype != 1) Element_ConvertSubtype(e, subtype);
    return e;
  }
};

}  // namespace effector_test
