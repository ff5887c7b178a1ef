#pragma once
// The scene fixture with a headless window system (ticks, keys and the
// pointer of the framework's platform layer) and a record of what the
// selection tells the plug-in host and the layout window.
#include <memory>
#include <string>
#include <vector>

#include "animator/scene/camera_light_services.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/selection.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/selection_notices.h"
#include "animator/scene/tests/scene_test_support.h"
#include "framework/headless/headless_window_system.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "framework/platform_utilities.h"

namespace scene_test {

// Cameras and lights keyed by angles, placed as a camera's own frame places
// them: turned in the Euler order their angles are taken in, then moved.
class AngleBuilders : public CameraLightServices {
 public:
  int CameraBuildMatrix(Element* camera, const double* position, const double* rotation, double) override {
    constexpr double kRadians = 0.017453292;  // the factor of the scene's stored angles
    Atlas::Matrix4 m;
    Atlas::MatrixRotateEuler(m, Element_GetEulerOrder(camera), rotation[0] * kRadians, rotation[1] * kRadians,
                             rotation[2] * kRadians);
    Atlas::MatrixTranslate(m, position[0], position[1], position[2]);
    TransformSetMatrix3(&camera->transform, m);
    return 1;
  }
  int LightBuildMatrix(Element* light, const double* position, const double* rotation, double roll) override {
    return CameraBuildMatrix(light, position, rotation, roll);
  }
  void CameraGetImageOutputSpec(Element*, ImageOutputSpec*) override {}
};

class RecordingSelectionNotices : public SelectionNoticeServices {
 public:
  int32_t Layout_ElementSelectionChanged(Element* e) override {
    layout.push_back(e);
    return 1;
  }
  int32_t Layout_SelectionChanged(int32_t what) override {
    layoutAll.push_back(what);
    return 1;
  }
  int16_t Layout_OrderMode() override { return orderMode; }

  std::vector<Element*> layout;
  std::vector<int32_t> layoutAll;
  int16_t orderMode = 1;
};

// The undo writers, as records in order; writers called while no step is
// open are counted apart (they write nothing in the program).
class UndoLog : public UndoServices {
 public:
  struct Record {
    std::string what;
    const void* object = nullptr;
    int32_t field = 0;
  };
  void Undo_RecordKeyChange(Element* e, int32_t id, int16_t, int32_t) override { Add("key", e, id); }
  void Undo_RecordChannel(Element* e, int32_t id) override { Add("channel", e, id); }
  void Undo_RecordChannelKeys(Element* e, int32_t id) override { Add("keys", e, id); }
  void Undo_RecordChannelCurrentValue(Element* e, int32_t id) override { Add("current", e, id); }
  void Undo_RecordChannelFlags(Element* e, int32_t id) override { Add("flags", e, id); }
  void Undo_RecordChannelTree(Channel* c, int16_t, int16_t) override { Add("tree", c, 0); }
  void Undo_RecordWholeChannel(Element* e, int32_t id) override { Add("whole", e, id); }
  bool Undo_IsRecording() override { return open > 0; }
  void Undo_BeginStep() override {
    ++open;
    ++steps;
    records.push_back({"begin"});
  }
  void Undo_EndStep() override {
    if (open > 0) --open;
    records.push_back({"end"});
  }
  void Undo_EndStepUnchanged() override {
    if (open > 0) --open;
    records.push_back({"end unchanged"});
  }
  void Undo_MarkUnavailable() override {}
  void Undo_RecordCreation(Atlas::ObjectNode* o) override { Add("creation", o, 0); }
  void Undo_RecordLayerSets(UndoSerializable&) override {}
  void Undo_RecordObject(Atlas::ObjectNode* o, int32_t field, int32_t, const void*) override { Add("object", o, field); }
  void Undo_RecordDeletion(Atlas::ObjectNode* o) override { Add("deletion", o, 0); }
  void Undo_RecordSubObjectData(Atlas::ObjectNode* o) override { Add("subobject", o, 0); }
  void Undo_RecordParentLink(Element* e) override { Add("parent", e, 0); }
  void Undo_RecordChannelsByType(Element* e, int16_t, int32_t, int16_t, int16_t type) override {
    Add("bytype", e, type);
  }

  // The records of a writer, in order.
  std::vector<Record> Of(const std::string& what) const {
    std::vector<Record> out;
    for (const Record& r : records)
      if (r.what == what) out.push_back(r);
    return out;
  }
  std::vector<Record> records;
  int open = 0;
  int steps = 0;
  int outsideStep = 0;

 private:
  void Add(const char* what, const void* object, int32_t field) {
    if (open == 0) {
      ++outsideStep;
      return;
    }
    records.push_back({what, object, field});
  }
};

class SelectionTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    auto system = std::make_unique<FWHeadlessWindowSystem>();
    ws = system.get();
    FWSetWindowSystem(std::move(system));
    Selection_Reset();
    SelectionNotices::Install(&notices);
    Undo::Install(&undo);
  }
  void TearDown() override {
    Selection_Reset();
    SelectionNotices::Install(nullptr);
    Undo::Install(nullptr);
    FWSetWindowSystem(nullptr);
    SceneTest::TearDown();
  }

  // The selection list, first selected first.
  static std::vector<Element*> Listed() {
    std::vector<Element*> out;
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) out.push_back(n->element);
    return out;
  }
  // The local matrix and transform record from the channels' current values.
  static void Pose(Element* e) {
    double position[3], rotation[3], scale[3], second[3];
    Element_GetPositionAndSecondPoint(e, position, rotation, scale, second);
    if (e->kind == kKindCamera || e->kind == kKindLight)
      Element_CameraLightTransform(e, position, rotation, 0);
    else
      Element_DragTransform(e, position, rotation, scale, second);
    Element_UpdateMatrices(e);
  }
  static Atlas::Matrix4 World(const Element* e) {
    Atlas::Matrix4 m;
    Element_GetWorldMatrix(e, &m);
    return m;
  }
  // A named group in the scene.
  Element* Group(const char* name) {
    Element* e = Add(kKindGroup);
    Element_SetName(e, FWStr<31>(name));
    return e;
  }

  FWHeadlessWindowSystem* ws = nullptr;
  RecordingSelectionNotices notices;
  UndoLog undo;
};

}  // namespace scene_test
