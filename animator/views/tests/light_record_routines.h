#pragma once
// Kind routines that make elements with their real records, for tests that
// read a light's type, photon flags or engine light, a lighting stage's
// view light or a group's display mesh.
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/tests/scene_test_support.h"

template <class Record, std::int32_t Kind>
class RecordRoutines : public scene_test::TestKindRoutines {
 public:
  RecordRoutines() : TestKindRoutines(Kind) {}
  Element* Create(const FWString*) override {
    auto* record = new Record;
    ++alive;
    Element_InitFull(record, Kind);
    return record;
  }
  void Free(Element* element) override {
    Element_FreeParts(element);
    delete static_cast<Record*>(element);
    --alive;
  }
};

using LightRecordRoutines = RecordRoutines<LightElement, kKindLight>;
using StageRecordRoutines = RecordRoutines<StageElement, kKindLightingStage>;
using GroupRecordRoutines = RecordRoutines<GroupElement, kKindGroup>;
