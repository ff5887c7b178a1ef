/*
 * Turns a click into one element with a part code, and a dragged rectangle into a change of the
 * selection. A click runs through ordered steps, from the camera's tracking points over the
 * manipulator, motion path keys and selected elements to all elements, and the first step that
 * answers wins. The code found is then adjusted to the active manipulator. The caller's filter and
 * the shared word of pickable kinds both narrow the search, though the first two steps do not
 * consult that word. The last functions decide whether the camera view is redrawn during a drag.
 */
#include "animator/scene/element_pick.h"

#include <algorithm>
#include <optional>

#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/scene_display_services.h"
#include "animator/scene/selection_services.h"
#include "animator/scene/shell_services.h"
#include "animator/scene/view_redraw_job_services.h"
#include "animator/scene/views_services.h"
#include "base/math/matrix.h"

using namespace Atlas;

namespace {

// Keys held at a pick (ViewsServices::PickKeysHeld).
constexpr uint32_t kHeldAlt = 1u << 0;
constexpr uint32_t kHeldHelp = 1u << 1;
constexpr uint32_t kHeldShift = 1u << 2;
constexpr uint32_t kHeldV = 1u << 3;

// These are compared with the mode the display service reports, so they have to keep its
// numbering.
constexpr int32_t kManipulatorTranslate = 0;
constexpr int32_t kManipulatorRotate = 1;
constexpr int32_t kManipulatorScale = 2;

// Shared by clicks and rectangles, and kept until PickKinds_Set or PickKinds_Reset changes it.
// Zero means no restriction, not that nothing can be picked.
uint32_t gPickableKinds = 0;

// The word's bit of a kind, or -1.
int KindBit(int32_t kind) {
  // Kinds answered with -1 have no switch of their own: they can be picked while the word is 0 and
  // drop out as soon as any bit is set.
  switch (kind) {
    case kKindGroup: return 0;
    case kKindCamera: return 1;
    case kKindLight: return 2;
    case kKindIKHandle: return 3;
    default: return -1;
  }
}

// The filter bit of a kind, or 0 for kinds no filter names.
uint32_t FilterBit(int32_t kind) {
  switch (kind) {
    case kKindCamera: return kPickCameras;
    case kKindLight: case kKindLightingStage: return kPickLights;
    case kKindGroup: return kPickGroups;
    case kKindEffector: return kPickEffectors;
    case kKindSmoke: case kKindForce: return kPickSmokeAndForces;
    case kKindIKHandle: return kPickIKHandles;
    default: return 0;
  }
}

// A kind without a filter bit never passes, even when the caller sets every bit.
bool Passes(const Element* e, uint32_t filter) { return (FilterBit(ObjectNodeKind(e)) & filter) != 0; }

uint32_t HeldKeys() {
  ViewsServices* views = Views::Get();
  return views ? views->PickKeysHeld() : 0;
}

Element* ViewElement() {
  ViewsServices* views = Views::Get();
  return views ? views->GetViewElement() : nullptr;
}

void WorldPosition(const Element* e, double out[3]) {
  Matrix4 world;
  Element_GetWorldMatrix(e, &world);
  MatrixTranslationPart(world, out[0], out[1], out[2]);
}

// Without a display service the translate mode is assumed, which leaves the codes in AdjustedCode
// unchanged.
int32_t ActiveManipulator() {
  DisplayServices* display = Display::Get();
  return display ? display->Manipulator_ActiveMode() : kManipulatorTranslate;
}

// Tests the point as if the manipulator stood at the world position of e, which need not be the
// element it is shown on; AdjustedCode relies on that. Part 0 means no part was hit.
int32_t ManipulatorPart(int32_t mode, ViewRecord* view, const FWPoint& point, const Element* e) {
  DisplayServices* display = Display::Get();
  if (!display) return 0;
  double position[3];
  WorldPosition(e, position);
  return display->Manipulator_PartAt(mode, view, point, position);
}

struct Hit {
  Element* element = nullptr;
  int16_t code = 0;
};

// Step 1: the tracking points of the camera the camera view looks through.
std::optional<Hit> PickTrackingPoint(ViewRecord* view, int32_t windowKind, const FWPoint& point, uint32_t keys) {
  // Neither the filter nor the pickable kinds are asked in this step, so a tracking point can be
  // hit even when cameras are filtered out.
  if (windowKind != kCameraViewKind) return std::nullopt;
  Element* camera = ViewElement();
  ElementsServices* elements = Elements::Get();
  if (ObjectNodeKind(camera) != kKindCamera || !elements || !elements->Camera_HitTrackingPoint(camera, view, point))
    return std::nullopt;
  // Alt takes precedence when both keys are held.
  const int16_t code = (keys & kHeldAlt) ? kPartCameraTrackingPointAlt
                       : (keys & kHeldHelp) ? kPartCameraTrackingPointHelp
                                            : kPartCameraTrackingPoint;
  return Hit{camera, code};
}

// Maps a translate part to its code, with 0 for no hit. Parts 2 to 4 become 101 to 103, while the
// code of part 1 depends on whether the element is aimed.
int16_t TranslatePartCode(const Element* e, int32_t part, uint32_t keys) {
  if (part >= 2 && part <= 4) return int16_t(99 + part);
  if (part != 1) return 0;
  const auto kind = ObjectNodeKind(e);
  // A camera always counts as aimed and a light only when the service says so; other kinds never
  // do.
  bool aimed = kind == kKindCamera;
  if (kind == kKindLight) {
    ElementsServices* elements = Elements::Get();
    aimed = elements && elements->Light_IsAimed(e);
    if (!aimed) return kPartTranslateUnaimedLight;
  }
  if (!aimed) return kPartTranslate;
  return (keys & kHeldV) ? kPartTranslateAimedV : kPartTranslateAimed;
}

// Step 2: the part of the manipulator of the element it acts on.
std::optional<Hit> PickManipulator(ViewRecord* view, int32_t windowKind, uint32_t filter, const FWPoint& point,
                                   uint32_t keys, SelectionServices* selection) {
  if (!selection || selection->Selection_Elements().empty()) return std::nullopt;
  // Only this one element can answer, and it must pass the filter.
  Element* e = selection->Selection_ManipulatedElement(windowKind);
  if (!e || !Passes(e, filter)) return std::nullopt;
  const int32_t mode = ActiveManipulator();
  const int32_t part = ManipulatorPart(mode, view, point, e);
  int16_t code = 0;
  if (mode == kManipulatorTranslate) {
    code = TranslatePartCode(e, part, keys);
  } else if (mode == kManipulatorRotate) {
    // Rotate parts 1 to 5 give codes 27 to 31 and scale parts 1 to 4 give 32 to 35, so the two
    // ranges meet without overlapping.
    if (part >= 1 && part <= 5) code = int16_t(26 + part);
  } else if (mode == kManipulatorScale) {
    if (part >= 1 && part <= 4) code = int16_t(31 + part);
  }
  // A click beside the manipulator is no miss yet; the later steps go on from here.
  if (!code) return std::nullopt;
  return Hit{e, code};
}

// Step 3: a key of a motion path; the current time moves to it.
std::optional<Hit> PickPathKey(ViewRecord* view, DrawContext* context, int32_t windowKind, uint32_t filter,
                               const FWPoint& point) {
  if (!(filter & kPickPathKeys)) return std::nullopt;
  Element* viewElement = ViewElement();
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    // The element the camera view looks through is left out, whichever window was clicked.
    if (e == viewElement || !e->primitive || !PickKinds_Allows(ObjectNodeKind(e)) || !Passes(e, filter)) continue;
    Matrix4 channelSpace;
    // Paths are tested in the element's channel space, the same matrix DrawSelfAndPaths draws them
    // with, so hits land on the keys as drawn.
    Element_ComputeTransform(e, &channelSpace);
    int32_t channel = 0, key = 0;
    const int32_t code = e->primitive->HitTestMotionPath(view, context, channelSpace, point, &channel, &key);
    if (!code) continue;
    // The pick itself moves the time here, before the caller sees the result. The first element in
    // list order with a key under the point wins; depth is not compared.
    Time_GoToKey(windowKind, e, code, channel, key);
    ViewsServices* views = Views::Get();
    return Hit{e, views ? views->MotionPath_KeyPartCode(e, int16_t(code)) : int16_t(code)};
  }
  return std::nullopt;
}

// An element without a primitive counts as volume 0, so no later element can displace it as the
// candidate.
double VolumeOf(Element* e) {
  if (!e->primitive) return 0.0;
  Matrix4 world;
  Element_GetWorldMatrix(e, &world);
  return e->primitive->Volume(world);
}

// Step 4: the selected elements.  A camera, light, IK handle or lighting
// stage ends the search; of the other kinds the smallest hit is kept.
std::optional<Hit> PickSelected(ViewRecord* view, DrawContext* context, uint32_t filter, const FWPoint& point,
                                SelectionServices* selection, std::optional<Hit>& candidate) {
  // Returns only a hit that ends the search. The smallest of the other kinds goes into candidate,
  // which the caller uses once PickAll has also found nothing.
  if (!selection) return std::nullopt;
  Element* viewElement = ViewElement();
  double smallest = 0;
  for (Element* e : selection->Selection_Elements()) {
    if (!e || e == viewElement || !Passes(e, filter) || !PickKinds_Allows(ObjectNodeKind(e))) continue;
    const int32_t code = Kind_PickOne(view, context, e, point);
    if (!code) continue;
    switch (ObjectNodeKind(e)) {
      case kKindCamera: case kKindLight: case kKindIKHandle: case kKindLightingStage:
        return Hit{e, int16_t(code)};
      default: {
        const double volume = VolumeOf(e);
        // The comparison is strict, so the earlier element wins a tie: with volumes 8, 2 and 2 in
        // selection order, the second is kept.
        if (!candidate || volume < smallest) {
          candidate = Hit{e, int16_t(code)};
          smallest = volume;
        }
        break;
      }
    }
  }
  return std::nullopt;
}

// Step 5: every element, kind by kind.
std::optional<Hit> PickAll(ViewRecord* view, DrawContext* context, uint32_t filter, const FWPoint& point) {
  struct Step {
    int32_t kind;
    uint32_t bit;
    bool onlyWithoutKindWord;
  };
  // The order is the priority: where a camera and a group both lie under the point, the camera is
  // picked.
  static constexpr Step kOrder[] = {
      {kKindCamera, kPickCameras, false},       {kKindLight, kPickLights, false},
      {kKindIKHandle, kPickIKHandles, false},   {kKindEffector, kPickEffectors, true},
      {kKindGroup, kPickGroups, false},         {kKindSmoke, kPickSmokeAndForces, true},
      {kKindForce, kPickSmokeAndForces, true},  {kKindLightingStage, kPickLights, true},
  };
  for (const Step& step : kOrder) {
    // Flagged kinds have no bit in the word, so their steps run only while it is 0; the others ask
    // for their own bit.
    if (step.onlyWithoutKindWord ? gPickableKinds != 0 : !PickKinds_Allows(step.kind)) continue;
    if (!(filter & step.bit)) continue;
    Element* e = nullptr;
    int32_t code = 0;
    // A code without an element does not end the search.
    if (Kind_PickAll(step.kind, view, context, point, &e, &code) && e) return Hit{e, int16_t(code)};
  }
  return std::nullopt;
}

// Step 6: the code of an element that is not the manipulated one follows the
// rotate or scale manipulator unless Shift is held.
int16_t AdjustedCode(const Hit& hit, ViewRecord* view, int32_t windowKind, const FWPoint& point, uint32_t keys,
                     SelectionServices* selection) {
  if (keys & kHeldShift) return hit.code;
  const int32_t mode = ActiveManipulator();
  Element* manipulated = selection ? selection->Selection_ManipulatedElement(windowKind) : nullptr;
  // The manipulated element keeps its code, so a part found by PickManipulator is not worked out
  // again.
  if (hit.element == manipulated) return hit.code;
  if (mode == kManipulatorRotate) {
    // The rotate manipulator is tried at the hit element's own position: part 3 there gives code
    // 29, and a miss keeps the element's own code.
    const int32_t part = ManipulatorPart(mode, view, point, hit.element);
    return part >= 1 && part <= 5 ? int16_t(26 + part) : hit.code;
  }
  // The code of scale part 1 in PickManipulator, given here without testing the point.
  if (mode == kManipulatorScale) return 32;
  return hit.code;
}

}  // namespace

bool Element_PickInView(ViewRecord* view, DrawContext* context, int32_t windowKind, uint32_t filter,
                        const FWPoint& point, bool /*extend*/, Element** out, int16_t* code) {
  // Cleared first, so a miss leaves a null element; code is written only on a hit.
  if (out) *out = nullptr;
  const uint32_t keys = HeldKeys();
  SelectionServices* selection = Selection::Get();
  std::optional<Hit> hit = PickTrackingPoint(view, windowKind, point, keys);
  if (!hit) hit = PickManipulator(view, windowKind, filter, point, keys, selection);
  if (!hit) hit = PickPathKey(view, context, windowKind, filter, point);
  std::optional<Hit> candidate;
  if (!hit) hit = PickSelected(view, context, filter, point, selection, candidate);
  if (!hit) hit = PickAll(view, context, filter, point);
  // A click on a selected group, effector, smoke element or force is a hit
  // when nothing else lies under it.
  if (!hit) hit = candidate;
  if (!hit) return false;
  hit->code = AdjustedCode(*hit, view, windowKind, point, keys, selection);
  if (out) *out = hit->element;
  if (code) *code = hit->code;
  return true;
}

bool Element_PickInViewNoCode(ViewRecord* view, DrawContext* context, int32_t windowKind, uint32_t filter,
                              const FWPoint& point, bool extend, Element** out) {
  return Element_PickInView(view, context, windowKind, filter, point, extend, out, nullptr);
}

bool Element_SelectInRect(ViewRecord* view, DrawContext* context, int32_t /*windowKind*/, uint32_t filter,
                          const FWRect& rect, bool extend, uint32_t /*partMask*/) {
  // Returns before the selection is emptied, so a rectangle without area changes nothing.
  if (rect.IsEmpty()) return false;
  SelectionServices* selection = Selection::Get();
  // Selection mode 1 toggles even without extend.
  const bool toggles = extend || (selection && selection->Selection_Mode() == 1);
  // Emptied before anything is tested, so a rectangle that catches no element still clears the
  // selection.
  if (!toggles && selection) selection->Selection_Empty();
  Element* viewElement = ViewElement();
  bool any = false;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    // The same three tests as for path keys and selected elements: not the view element, a
    // pickable kind, and allowed by the filter.
    if (e == viewElement || !PickKinds_Allows(ObjectNodeKind(e)) || !Passes(e, filter)) continue;
    if (!Kind_PickRect(view, context, e, rect)) continue;
    any = true;
    if (!selection) continue;
    if (toggles)
      selection->Selection_Toggle(e);
    else
      selection->Selection_Add(e);
  }
  // Posted even when nothing was caught, since the old selection may have been emptied above.
  if (!extend) {
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    Element_PostChange(kChangeLayoutSelection, ChangeNumber(2), 0x4fffff0);
  }
  return any;
}

// Differs from PickKinds_Test while the word is 0: this one then allows every kind, whereas the
// test reports the bare bit and answers false.
bool PickKinds_Allows(int32_t kind) {
  if (gPickableKinds == 0) return true;
  const int bit = KindBit(kind);
  return bit >= 0 && (gPickableKinds >> bit) & 1u;
}

bool PickKinds_Test(int32_t kind) {
  // The bounds still admit all four kinds that have a bit: 1, 4, 5 and 21.
  if (kind < 1 || kind > 21) return false;
  const int bit = KindBit(kind);
  return bit >= 0 && (gPickableKinds >> bit) & 1u;
}

// Kinds without a bit are ignored. Switching lights on in an empty word makes it 4, so only lights
// can be picked; switching them off again returns it to 0, which allows every kind.
void PickKinds_Set(int32_t kind, bool on) {
  const int bit = KindBit(kind);
  if (bit < 0) return;
  gPickableKinds = on ? gPickableKinds | 1u << bit : gPickableKinds & ~(1u << bit);
}

void PickKinds_Reset() { gPickableKinds = 0; }

bool CameraView_FollowsDrag(bool movesViewElement) {
  ViewsServices* views = Views::Get();
  if (!views) return false;
  ShellServices* shell = Shell::Get();
  // The preference matters only when the drag leaves the view element alone; moving that element
  // is enough by itself.
  if (!movesViewElement && !(shell && shell->DragRedrawsCameraView())) return false;
  return views->Window_IsVisible(kCameraViewKind);
}

ViewRedrawJob* ViewRedraw_StartForDrag(const DependencyList& list) {
  ViewsServices* views = Views::Get();
  Element* viewElement = views ? views->GetViewElement() : nullptr;
  // The drag moves the view when any record of the list refers to the element it looks through.
  const bool moved = viewElement && std::any_of(list.begin(), list.end(), [&](const DependencyRecord& entry) {
                       return entry.node == viewElement;
                     });
  if (!CameraView_FollowsDrag(moved)) return nullptr;
  ViewRedrawJobServices* jobs = ViewRedrawJobs::Get();
  return jobs ? jobs->ViewRedrawJob_Start(kCameraViewKind, list) : nullptr;
}

// Without a job of its own for one element, the job of a list that holds it.
ViewRedrawJob* ViewRedrawJobServices::ViewRedrawJob_StartFor(std::int32_t windowKind, Element* element) {
  return ViewRedrawJob_Start(windowKind, {DependencyRecord{element, nullptr, 0}});
}
