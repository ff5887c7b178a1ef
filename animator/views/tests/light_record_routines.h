#pragma once
// Kind routines that make lights with their real records, for tests that
// read a light's type, photon flags or engine light.
#include "animator/elements/element_kind_records.h"
#include "animator/elements/light_record/light_record.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/tests/scene_test_support.h"

class LightRecordRoutines : public scene_test::TestKindRoutines {
 public:
  LightRecordRoutines() : TestKindRoutines(kKindLight) {}
  Element* Create(const FWString*) override {
    auto* light = new LightElement;
    ++alive;
    Element_InitFull(light, kKindLight);
    return light;
  }
  void Free(Element* element) override {
    Element_FreeParts(element);
    delete static_cast<LightElement*>(element);
    --alive;
  }
};

// Lighting stages with their real records, for tests of their view light.
class StageRecordRoutines : public scene_test::TestKindRoutines {
 public:
  StageRecordRoutines() : TestKindRoutines(kKindLightingStage) {}
  Element* Create(const FWString*) override {
    auto* stage = new StageElement;
    Element_InitFull(stage, kKindLightingStage);
    return stage;
  }
  void Free(Element* element) override {
    Element_FreeParts(element);
    delete static_cast<StageElement*>(element);
  }
};
