// The editor door of the started program: which editor each kind opens for
// the keys held, over doubles of the dialogs not built yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/elements/camera_dialog.h"
#include "animator/elements/element_editors.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_flare_photon_services.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/groups/group_editors.h"
#include "animator/deformers/deform_dialog_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/program/tests/started_program.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/element_editor_services.h"
#include "framework/color_picker_services.h"
#include "framework/event.h"

namespace {

std::vector<std::string> gOpened;

template <class Tag>
class SlotDouble : public ElementEditor<Tag> {
 public:
  explicit SlotDouble(const char* name) : name_(name) { ElementEditorSlot<Tag>::Install(this); }
  ~SlotDouble() override { ElementEditorSlot<Tag>::Install(nullptr); }
  bool OpenEditorFor(Element*) override {
    gOpened.push_back(name_);
    return true;
  }

 private:
  const char* name_;
};

class Picker : public ColorPickerServices {
 public:
  bool FWRunColorPicker(FWPickerColor& colour, const FWString*, bool) override {
    gOpened.push_back("picker");
    colour.red = colour.red > 0.5f ? 0.0f : 1.0f;
    return accept;
  }
  bool accept = true;
};

class Flares : public LightFlarePhotonServices {
 public:
  bool SelectLightFlare(Element*, std::int32_t) override { return false; }
  bool EditLightFlare(Element*) override {
    gOpened.push_back("flare settings");
    return false;
  }
  bool EditLightPhotonMapFile(Element*) override { return false; }
  bool RunPhotonMapBakeDialog(PhotonBakeSettings*, const FWString&, double) override { return false; }
};

class EditorDoor : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    ASSERT_TRUE(Start()->Started());
    ColorPicker::Install(&picker_);
    LightFlarePhoton::Install(&flares_);
  }
  void TearDown() override {
    if (Element* light = Element_FirstOfKind(kKindLight)) Light_Record(light)->flareInstance = nullptr;
    ColorPicker::Install(nullptr);
    LightFlarePhoton::Install(nullptr);
    StartedProgram::TearDown();
  }
  Element* Make(ElementKind kind) {
    Element* e = Element_Create(kind);
    Element_AddToScene(e);
    return e;
  }
  bool Open(Element* e, std::uint32_t keys) {
    gOpened.clear();
    return ElementEditors::Get()->Element_OpenEditor(e, keys);
  }

  Picker picker_;
  Flares flares_;
  SlotDouble<LinkEditorTag> link_{"link"};
  SlotDouble<DeformationEditorTag> deformation_{"deformation"};
  SlotDouble<EffectorEditorTag> effector_{"effector"};
  SlotDouble<SoundPlayerTag> play_{"play sound"};
  SlotDouble<SoundEditorTag> sound_{"sound"};
};

constexpr std::uint32_t kControl = kControlModifier, kAlt = kAltModifier, kF1 = kContextModifier,
                        kShift = kShiftModifier;

TEST_F(EditorDoor, EachKindOpensTheEditorItsKeysChoose) {
  Element* camera = Make(kKindCamera);
  Element* light = Make(kKindLight);
  Element* group = Make(kKindGroup);
  // The kinds not built yet: the door reads their kind alone.
  Element effectorRecord, soundRecord;
  effectorRecord.kind = kKindEffector;
  soundRecord.kind = kKindSound;
  Element* effector = &effectorRecord;
  Element* sound = &soundRecord;
  PlugInInstance flare;
  struct Case {
    Element* element;
    std::uint32_t keys;
    bool flare;
    bool opened;
    std::vector<std::string> editors;
  } cases[] = {
      {camera, kControl | kAlt, false, true, {"link"}},
      {camera, kControl | kAlt | kShift, false, true, {"link"}},
      {light, kControl | kAlt, false, true, {"link"}},
      {light, kControl, false, true, {"picker"}},
      {light, kAlt | kF1, true, true, {"flare settings"}},
      // Only a light that carries a plug-in has its settings.
      {light, kAlt | kF1, false, false, {}},
      // A group without a model plug-in has no settings; its own dialog
      // and its material dialog are not built yet.
      {group, kAlt | kF1, false, false, {}},
      {group, 0, false, false, {}},
      {group, kShift, false, false, {}},
      {group, kControl, false, false, {}},
      {group, kControl | kF1, false, true, {"deformation"}},
      {effector, 0, false, true, {"effector"}},
      {effector, kControl | kF1, false, true, {"deformation"}},
      {sound, kControl, false, true, {"play sound"}},
      {sound, kControl | kShift, false, true, {"play sound"}},
      {sound, kAlt, false, true, {"sound"}},
      {nullptr, kControl, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.element ? c.element->kind : -1) << " keys " << std::hex << c.keys);
    Light_Record(light)->flareInstance = c.flare ? &flare : nullptr;
    EXPECT_EQ(Open(c.element, c.keys), c.opened);
    EXPECT_EQ(gOpened, c.editors);
  }
  Light_Record(light)->flareInstance = nullptr;
}

TEST_F(EditorDoor, WithoutTheQuickKeysTheKindsOwnDialogOpensAndShiftChangesNothing) {
  Element* camera = Make(kKindCamera);
  Element* light = Make(kKindLight);
  for (std::uint32_t keys : {0u, kShift, kAlt, kF1, kControl | kF1}) {
    SCOPED_TRACE(keys);
    CameraDialogDetachElement();
    EXPECT_TRUE(Open(camera, keys));
    EXPECT_EQ(CameraDialogElement(), camera);
  }
  for (std::uint32_t keys : {0u, kShift, kAlt, kF1, kControl | kF1}) {
    SCOPED_TRACE(keys);
    LightDialogClearElement();
    EXPECT_TRUE(Open(light, keys));
    EXPECT_EQ(LightDialogElement(), light);
    EXPECT_TRUE(gOpened.empty());
  }
}

TEST_F(EditorDoor, TheQuickColourIsOneUndoStepAndACancelMakesNone) {
  Element* light = Make(kKindLight);
  const std::int32_t depth = Undo_Depth();
  EXPECT_TRUE(Open(light, kControl));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  picker_.accept = false;
  EXPECT_TRUE(Open(light, kControl));
  EXPECT_EQ(gOpened, std::vector<std::string>{"picker"});
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // The stage's quick colour is that of the light it takes its colour
  // from; a stage that takes it from none has no quick colour.
  Element* stage = Make(kKindLightingStage);
  picker_.accept = true;
  EXPECT_FALSE(Open(stage, kControl));
  EXPECT_TRUE(gOpened.empty());
  LightOrStageSetMaster(stage, light);
  EXPECT_TRUE(Open(stage, kControl));
  EXPECT_EQ(gOpened, std::vector<std::string>{"picker"});
  EXPECT_EQ(Undo_Depth(), depth + 2);
}

}  // namespace
