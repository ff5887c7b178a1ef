// New elements for the file's objects: effectors (joints and bones) and
// cameras under a hidden root named after the file.  A failure on the way
// leaves none of them behind.
#include <cmath>
#include <stdexcept>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/interchange/motion/motion_import.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/translators/translator_status.h"
#include "base/color.h"
#include "base/env_exception.h"

namespace {

constexpr int kStatusList = 25300, kCreatingStatus = 11, kNotMade = 16, kNoKindForTracks = 17;
constexpr int kPhaseList = 25300, kCreatingPhase = 12;
constexpr int kUnitList = 25108, kElementUnit = 7;
constexpr int kNameList = 30004, kEffectorName = 8;
constexpr std::int16_t kSubtypeCross = 2, kSubtypeJoint = 3, kSubtypeBone = 4;
constexpr std::int32_t kChainLinkJoint = 4;
constexpr std::int32_t kLinkMode = 2;

// The value goes in both as the channel's stored value and as its current one. An element without
// the channel is left as it is.
void SetVectorChannel(Element* e, std::int32_t id, const double v[3]) {
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) {
    Channel_StoreValue(c, KeyAll, ValueTypeThree, v);
    Channel_StoreCurrent(c, ValueTypeThree, v);
  }
}

void SetScalarChannel(Element* e, std::int32_t id, double x) {
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) {
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &x);
    Channel_StoreCurrent(c, ValueTypeDouble, &x);
  }
}

void GiveNextHue(Element* e) {
  Atlas::ColorARGB color;
  Element_AssignNextHue(color);
  if (ElementsServices* elements = Elements::Get()) elements->Effector_SetBoneColor(e, color);
}

// A joint with one child points at it: its end vector is the child's offset.
void SetEndVector(Element* parent, const double offset[3], double scale) {
  // The parent is null when it was skipped or has not been made yet.
  if (!parent) return;
  KindDisplayData& data = parent->kindData;
  // The vector is kept for every subtype, but channel 2070 is written for joints and bones and the
  // length for bones alone. Offset (0, 3, 4) at scale 2 gives (0, 6, 8) and a length of 10.
  for (int i = 0; i < 3; ++i) data.directionVector[i] = offset[i] * scale;
  if (data.subtype != kSubtypeJoint && data.subtype != kSubtypeBone) return;
  SetVectorChannel(parent, 2070, data.directionVector);
  if (data.subtype != kSubtypeBone) return;
  const double* v = data.directionVector;
  data.storedLength = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  SetScalarChannel(parent, 2010, data.storedLength);
}

// Elements made so far, taken out of the scene again unless kept.
class MadeElements {
 public:
  // Without Keep, an exception that unwinds the caller takes the elements out again, newest first,
  // so that children go before the parent they were made under.
  ~MadeElements() {
    if (kept_) return;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) Element_RemoveFromScene(*it, false);
  }
  Element* Make(std::int32_t kind, const FWString& name, Element* parent) {
    Element* e = Element_CreateNamed(kind, name);
    if (!e) throw std::runtime_error("no element of the kind");
    try {
      // An element that could not be added is deleted directly. It is not in the list yet, so the
      // destructor does not touch it.
      Element_AddToScene(e);
    } catch (...) {
      Element_Delete(e);
      throw;
    }
    // Listed before it is linked, so that a failure in the calls below still gets it removed.
    made_.push_back(e);
    if (parent) Atlas::ObjectNodeSetParent(e, parent);
    Atlas::ObjectNodeSetLinkMode(e, kLinkMode);
    return e;
  }
  const std::vector<Element*>& All() const { return made_; }
  void Keep() { kept_ = true; }

 private:
  std::vector<Element*> made_;
  bool kept_ = false;
};

void PlaceUnder(Element* e, const MotionImportObject& o, double scale) {
  HierarchyLink link;
  // The link is read first and written back with only its offset changed, so the rest of the base
  // frame is kept.
  Element_GetBaseFrame(e, &link);
  for (int i = 0; i < 3; ++i) link.poff[i] = o.jointOffset[i] * scale;
  Element_SetBaseFrame(e, link);
  // The joint type is set only for objects with a parent in the file. Those directly under the
  // root keep their pivot record.
  if (o.parent) {
    JointConstraint joint;
    Element_GetPivotRecord(e, &joint);
    joint.jointType = kChainLinkJoint;
    Element_SetPivotRecord(e, joint);
  }
}

void ShapeEffector(Element* e, const MotionImportObject& o, std::int32_t boneMode) {
  if (o.rotationOrder) Element_SetRotationMode(e, o.rotationOrder);
  // An object with exactly one child can point at it, as a joint in bone mode 0 and as a bone
  // otherwise. With no child or several it becomes a cross.
  const std::int16_t subtype = o.childCount == 1 ? (boneMode == 0 ? kSubtypeJoint : kSubtypeBone) : kSubtypeCross;
  Element_ConvertSubtype(e, subtype);
  if (subtype == kSubtypeBone) GiveNextHue(e);
  KindDisplayData& box = e->kindData;
  for (int axis = 0; axis < 3; ++axis) {
    // Size 1 from corner -0.5 makes a cube from -0.5 to 0.5 on each axis, centred on the element.
    box.boxSize[axis] = 1.0;
    box.boxCorner[axis] = -0.5;
  }
  Group_UpdateBoundingBox(e);
}

void ObjectName(const MotionImportObject& o, FWString& out) {
  if (!o.name.IsEmpty()) out = o.name;
  else out.SetFromStringList(kNameList, kEffectorName);
}

// Called only after the building loop has finished, so a cancel during that loop has recorded no
// creation and added nothing to the layout.
void Introduce(Element* e) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordCreation(e);
  if (LayoutServices* layout = Layout::Get()) layout->Layout_AddElement(e);
  Element_SetChannelTiming(e, gProjectTime.timeMode);
  Element_UpdateMatrices(e);
}

}  // namespace

bool MotionImport_CanCreateElements(const MotionImportState& state) {
  // Every track gets a new element; the alert names the first that found none.
  const MotionImportObject* unmatched = nullptr;
  bool camera = false;
  for (const MotionImportObject& o : state.objects) {
    if (o.flags & kMotionObjectSkipped) continue;
    // The first unskipped track is taken, and it gives way only if it was matched and a later one
    // was not. For A matched, then B and C unmatched, the alert names B.
    if (!unmatched || ((unmatched->flags & kMotionObjectMatched) && !(o.flags & kMotionObjectMatched))) unmatched = &o;
    camera = camera || o.kind == 1;
  }
  // The effector kind is needed even for a file of cameras alone, because the root is one. The
  // camera kind matters only if an unskipped track asks for it.
  if (Element_KindRoutines(kKindEffector) && (!camera || Element_KindRoutines(kKindCamera))) return true;
  FWDynamicString text;
  text.SetFromStringList(kStatusList, kNoKindForTracks);
  FWStr<255> name;
  if (unmatched) ObjectName(*unmatched, name);
  text.SubstituteParam(name, 0);
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertNote, text);
  return false;
}

bool MotionImport_CreateElements(MotionImportState& state, double scale, Element*& root) {
  root = nullptr;
  // Elements from an earlier match are let go before the check, so they are lost even when it
  // refuses.
  for (MotionImportObject& o : state.objects) o.element = nullptr;
  if (!MotionImport_CanCreateElements(state)) return false;
  try {
    // It lives inside the try block, so on a failure its destructor has removed the elements
    // before a handler runs.
    MadeElements made;
    FWStr<31> rootName(state.file.Leaf());
    Element* top = made.Make(kKindEffector, rootName, nullptr);
    Element_SetVisible(top, false);

    FWDynamicString status, title, unit;
    status.SetFromStringList(kStatusList, kCreatingStatus);
    title.SetFromStringList(kPhaseList, kCreatingPhase);
    unit.SetFromStringList(kUnitList, kElementUnit);
    BabelLib::StatusScope statusEntry(status.CString(), 60);
    BabelLib::PhaseScope phase(title.CString(), unit.CString(), 0, std::int32_t(state.objects.size()), 60);
    BusyCursorScope cursor(60);

    for (std::size_t i = 0; i < state.objects.size(); ++i) {
      MotionImportObject& o = state.objects[i];
      phase.Set(std::int32_t(i));
      cursor.Animate();
      // A cancel arrives as User_KeyCancelX, which is caught below without an alert. Any other
      // exception brings one up.
      PollUserCancel();
      MotionImportObject* p = MotionImport_Object(&state, o.parent);
      if (o.flags & kMotionObjectSkipped) {
        // A skipped object gets no element, yet its offset still gives an only-child parent its
        // end vector.
        if (p && p->childCount == 1) SetEndVector(p->element, o.jointOffset, scale);
        continue;
      }
      FWStr<255> name;
      ObjectName(o, name);
      // An object goes under the root when it has no parent, or when its parent was skipped or
      // comes later in the list and so has no element yet.
      Element* parent = p && p->element ? p->element : top;
      o.element = made.Make(o.kind == 1 ? kKindCamera : kKindEffector, name, parent);
      Element_SetFlagBit2(o.element, false);
      PlaceUnder(o.element, o, scale);
      if (o.kind != 1) ShapeEffector(o.element, o, state.boneMode);
      // SetEndVector looks at the parent's subtype, which ShapeEffector set when the parent had
      // its own turn. A parent of several children gets no end vector.
      if (p && p->childCount == 1) SetEndVector(p->element, o.jointOffset, scale);
      Element_SetPosition(o.element, o.position, 7, 5);
    }
    for (MotionImportObject& o : state.objects) {
      if (!(o.flags & kMotionObjectSkipped) && o.element) Introduce(o.element);
      // New effectors took the file's order in ShapeEffector, so their keys need no conversion.
      o.flags &= ~kMotionObjectOrderDiffers;
    }
    Introduce(top);
    // The elements must exist before their channels can be bound. The result is not used: a
    // channel that finds no target stays unbound, and its keys are dropped.
    MotionImport_BindChannels(state);
    Element_RenumberHierarchy();
    Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
    Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    // Cleared along with the objects' flags, so that ApplyRotationOrders leaves at once and
    // PostProcessKeys converts no orders.
    state.options &= ~kMotionOrdersDiffer;
    // Kept only after the last call that might throw. The root is handed out after that, so on a
    // failure the caller still sees null.
    made.Keep();
    root = top;
    return true;
  } catch (const User_KeyCancelX&) {
  } catch (...) {
    // Said, since the command ends here without a word of its own.
    FWDynamicString text;
    text.SetFromStringList(kStatusList, kNotMade);
    if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertNote, text);
  }
  // The elements are out of the scene by now, so the objects must not go on pointing at them. A
  // cancel comes this way too and also makes undo unavailable.
  for (MotionImportObject& o : state.objects) o.element = nullptr;
  if (UndoServices* undo = Undo::Get()) undo->Undo_MarkUnavailable();
  return false;
}

void MotionImport_DeleteElements(MotionImportState& state, Element* root) {
  if (!root) return;
  // Whatever element an object holds is removed, so this belongs after CreateElements; after
  // MatchObjects it would take out the scene's existing elements. The list runs backwards and the
  // root goes last, so children listed after their parent leave before it.
  for (auto it = state.objects.rbegin(); it != state.objects.rend(); ++it) {
    if (it->element && it->element != root) Element_RemoveFromScene(it->element, false);
    it->element = nullptr;
  }
  Element_RemoveFromScene(root, false);
  Element_RenumberHierarchy();
  Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
  if (UndoServices* undo = Undo::Get()) undo->Undo_MarkUnavailable();
}
