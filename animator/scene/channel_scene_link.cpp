// The scene's side of the channel layer: the element records, change
// messages, pending channels, element walks, kind channel tables and undo
// records the channels reach through ChannelScene.
#include "animator/channels/channel_scene.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/element_find.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_pick.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/scene_evaluation_slot.h"
#include "animator/scene/undo_services.h"

namespace {

// Holds no data members, so one instance can serve all channels; what it changes lives in the
// elements, the change queue, the pending channels and the undo store. Overrides that branch on a
// kind ask KindOf, which reads a null element as kind 0.
class SceneForChannels final : public ChannelScene {
 public:
  Channel* ChannelList(const Element* element) override { return Element_GetChannels(element); }
  void SetChannelList(Element* element, Channel* head) override { Element_SetChannels(element, head); }
  bool HasChannelList(const Element* element) override { return Element_HasChannelList(element); }
  bool IsFull(const Element* element) override { return Element_IsFull(element); }
  std::uint32_t TransformModes(const Element* element) override { return Element_GetOptionBits(element); }
  void SetTransformModes(Element* element, std::uint32_t modes) override { Element_SetOptionBlock(element, modes); }
  bool AnimationLocked(const Element* element) override { return Element_FlagBit2(element); }
  bool HasAttachment(const Element* element, std::int32_t key) override {
    return Element_GetAttachment(element, key) != nullptr;
  }

  Element* FirstAnimated() override { return Element_FirstAnimated(); }
  Element* NextAnimated(Element* element) override { return Element_NextAnimated(element); }

  std::int32_t ChannelCreationName(const Element* element, std::int32_t id) override {
    return Kind_ChannelCreationName(KindOf(element), id);
  }
  bool TransformInGroupTen(const Element* element) override {
    const int kind = KindOf(element);
    return kind == kKindGroup || kind == kKindEffector;
  }
  // Tells which transform part holds the element's second point: a light gives TransformRotation,
  // an IK handle TransformSecondPoint. Kinds not listed give -1, which names no part, so a new
  // kind with a second point needs its own case.
  int SecondPointPart(const Element* element) override {
    switch (KindOf(element)) {
      case kKindCamera:
      case kKindLight:
        return TransformRotation;  // their aim
      case kKindGroup:
      case kKindEffector:
      case kKindIKHandle:
      case kKindLightingStage:
        return TransformSecondPoint;
      default:
        return -1;
    }
  }

  // The messages carry no channel, so DirtyChannels_Add is what records which one changed.
  // ChannelPending does that last step alone, without any messages.
  void ChannelEdited(Channel* channel) override {
    Element_PostChange(kChangeLayoutRedraw31, nullptr, 0x4ffffff);
    Element_PostChange(kChangeLayout32, nullptr, 0x4ffffff);
    Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
    Element_PostChange(kChangeLayoutSelection, ChangeNumber(3), 0x4fffff0);
    Element_PostChange(kChangeAnimationAppeared, nullptr, 0x7fffffff);
    Element_PostChange(kChangeRefreshDialogItems, ChangeNumber(411), 0x7ffff0ff);
    DirtyChannels_Add(channel, 0);
  }
  // Unlike ChannelEdited, this adds nothing to the pending channels: the change is announced by
  // messages only, and just kChangeShowInEditor names the element.
  void TransformEdited(Element* element) override {
    Element_PostChange36(nullptr);
    Element_PostChange(kChangeLayoutRedraw31, nullptr, 0x4ffffff);
    Element_PostChange(kChangeLayout32, nullptr, 0x4ffffff);
    Element_PostChange(kChangeLayoutSelection, ChangeNumber(3), 0x4fffff0);
    Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
    Element_PostChange(kChangeShowInEditor, element, 0x7ffff0ff);
    Element_PostChange(kChangePathWindowSecond, nullptr, 0x7fffff00);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    const int kind = KindOf(element);
    // Only these two kinds post the light code as well; for a camera or a group the view redraw
    // above is the last message.
    if (kind == kKindLight || kind == kKindLightingStage) Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
  }
  void ChannelPending(Channel* channel) override { DirtyChannels_Add(channel, 0); }
  // The pending list was given channels by pointer, so a freed one has to be taken out before a
  // later pass could reach it.
  void ChannelFreed(const Channel* channel) override { DirtyChannels_ForgetChannel(channel); }

  // Until the undo store is built and installed, nothing is recorded.
  void RecordKeyChange(Element* element, std::int32_t id, std::int16_t valueSelector,
                       std::int32_t keyNumber) override {
    // The store is looked up at every call instead of being kept, so recording begins as soon as
    // one is installed and ends when it is removed.
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordKeyChange(element, id, valueSelector, keyNumber);
  }
  void RecordCurves(Element* element, std::int32_t id) override {
    // Names differ between the two interfaces: curves go to Undo_RecordChannel, while frame tables
    // go to Undo_RecordChannelKeys.
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannel(element, id);
  }
  void RecordFrameTables(Element* element, std::int32_t id) override {
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelKeys(element, id);
  }
  void RecordCurrentValue(Element* element, std::int32_t id) override {
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelCurrentValue(element, id);
  }
  void RecordFlags(Element* element, std::int32_t id) override {
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelFlags(element, id);
  }

 private:
  static int KindOf(const Element* element) { return element ? Atlas::ObjectNodeKind(element) : 0; }
};

}  // namespace

// The scene object is a function static: it is built at the first call and outlives the function,
// so the installed pointer stays valid, and a start after Scene_Stop installs the same object
// again.
void Scene_Start() {
  static SceneForChannels scene;
  ChannelScene_Install(&scene);
  Element_SetKindRoutines(kKindGroup, &Group_KindRoutines());
  PickKinds_Reset();
  ElementFind_Init();
  SetDefaultLinkFlags();
  SceneEvaluation::Install(&SceneFrameEvaluation());
}

// Group routines and frame evaluation are taken out only while they are still the ones Scene_Start
// put in, so a replacement installed since then survives.
void Scene_Stop() {
  if (Element_KindRoutines(kKindGroup) == &Group_KindRoutines()) Element_SetKindRoutines(kKindGroup, nullptr);
  PickKinds_Reset();
  if (SceneEvaluation::Get() == &SceneFrameEvaluation()) SceneEvaluation::Install(nullptr);
  ChannelScene_Install(nullptr);
}
