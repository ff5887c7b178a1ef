/*
 * Carries out what views, layout and tools do to lights: picking by point or rectangle, colour and
 * flare edits, creation, and links to a master light. Elements are held by plain pointers, so
 * after a dialog and before linking they are looked up in the scene again. In creation,
 * Light_CreateGuarded makes and frees the element, while its callback ends in
 * Element_FinishToolCreation, which adds it to the scene and takes it out again on failure. The
 * link tool's shared list is filled from the selection and emptied once a link succeeds. Change
 * notices are posted only after the change itself is complete.
 */
#include "animator/elements/light_view_tools.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/view_projection_services.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_view_geometry.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/light_flare_photon_services.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/views_services.h"
#include "animator/shell/app_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/view_element.h"
#include "base/math/matrix.h"
#include "base/math/scalar.h"
#include "base/string_lists.h"
#include "framework/color_picker_services.h"

namespace {

// Whether the scene still holds the light or stage: one removed while a
// dialog was open is gone, and is compared by address only, never read.
bool LightOrStageInScene(const Element* e) {
  // Both kinds are walked in full, as a pointer alone doesn't tell which list held it. A null
  // argument gives false, because each walk stops at null before comparing.
  for (std::int32_t kind : {std::int32_t(kKindLight), std::int32_t(kKindLightingStage)})
    for (Element* s = Element_FirstOfKind(kind); s; s = Element_NextOfKind(s))
      if (s == e) return true;
  return false;
}

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kLinkLoopsItem = 137;
constexpr std::int16_t kColourPromptList = 25106;
constexpr std::int16_t kColourPromptItem = 4;
constexpr std::int32_t kColourChannel = 2050;
constexpr std::int32_t kFlareFolderChannel = 3010;
constexpr std::int32_t kMasterField = 54;
constexpr std::int32_t kColourGroup = 3;
constexpr std::int32_t kFlareGroup = 6;

// On false, *out is left as it was, so callers must test the result. The projection answers
// horizontal first while FWPoint takes vertical first, hence the swapped order.
bool Project(ViewRecord* view, const double p[3], FWPoint* out) {
  ViewProjectionServices* projection = ViewProjection::Get();
  double h = 0, v = 0;
  if (!projection || !projection->View_ProjectPoint(view, p, &h, &v)) return false;
  *out = FWPoint(Atlas::RoundToShort(v), Atlas::RoundToShort(h));
  return true;
}

// A null element gets kind 0, which matches neither light kind.
bool IsLinkable(const Element* e) {
  const std::int32_t kind = e ? Atlas::ObjectNodeKind(e) : 0;
  return kind == kKindLight || kind == kKindLightingStage;
}

// The master's node id before the change, the undo record of field 54.
void RecordMasterLink(Element* e) {
  // Has to run before LightOrStageSetMaster, since it reads the master still in place; afterwards
  // it would record the new one. An id of 0 records that there was no master. Without undo
  // services the link still goes ahead, unrecorded.
  UndoServices* undo = Undo::Get();
  if (!undo) return;
  const Element* master = LightOrStageGetMaster(e);
  const std::int32_t id = master ? Atlas::ObjectNodeID(master) : 0;
  undo->Undo_RecordObject(e, kMasterField, sizeof id, &id);
}

// Called once per command, after all masters are set, rather than once per element. The loop tells
// the three layout panes, numbered 1 to 3, one by one.
void PostLinkChanges() {
  Element_PostChange(kChangeLayoutRebuild, nullptr, 0x4fffff0);
  for (intptr_t pane = 1; pane <= 3; ++pane) Element_PostChange(kChangeLayoutSelection, ChangeNumber(pane), 0x4fffff0);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
  Element_PostChange(31, nullptr, 0x4ffffff);
  Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  Element_PostChange(kChangeShowInEditor, nullptr, 0x7ffff0ff);
}

// Runs inside the catch handler of Light_CreateGuarded. An alert that threw from here would break
// that function's promise to answer null on failure.
void ShowCreateFailed(std::int16_t item) {
  try {
    ShowAlertFromList(kAlertStop, kAlertList, item);
  } catch (...) {
    // Nothing is left to report it with.
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Picks

std::int16_t Light_HitTestAt(ViewRecord* view, DrawContext* context, double x, double y, Element* light) {
  // An element without a light record counts as not hit.
  if (!Light_Record(light)) return 0;
  return std::int16_t(Kind_PrimitiveHitAt(view, context, light, x, y));
}

std::int16_t Light_PickAt(ViewRecord* view, DrawContext* context, double x, double y, std::int32_t kind,
                          Element** outLight) {
  // The first function decides which lights take part and the second gives the part code. A light
  // without an icon primitive has nothing to hit and is left out.
  return std::int16_t(Kind_PickLast(
      kKindLight,
      [&](Element* e) { return e->primitive && (IsNotViewElement(kind, e) || IsViewElementPhotonLight(kind, e)); },
      [&](Element* e) { return Light_HitTestAt(view, context, x, y, e); }, outLight));
}

bool Light_InRect(ViewRecord* view, const FWRect& rect, std::int16_t mode, Element* light) {
  if (!Light_Record(light) || !Element_IsVisible(light) || Element_IsLocked(light) || !LightHasPosition(light))
    return false;
  double p[3] = {0, 0, 0};
  Element_GetPosition(light, nullptr, p);
  FWPoint a;
  if (!Project(view, p, &a)) return false;
  // Without a target the position alone decides, before the mode is looked at.
  if (!LightUsesTarget(light)) return rect.Contains(a);
  double t[3] = {0, 0, 0};
  // For a light that uses a target, the rotation values hold the target's point, which is why they
  // are projected like a position.
  Element_GetRotation(light, nullptr, t);
  FWPoint b;
  // A target that can't be projected rules the light out, even in mode 0 with its position inside.
  if (!Project(view, t, &b)) return false;
  // With the position inside and the target outside, mode 0 answers true and mode 1 false.
  if (mode == 0) return rect.Contains(a) || rect.Contains(b);
  if (mode == 1) return rect.Contains(a) && rect.Contains(b);
  return false;
}

KindPickRoutines& Light_PickRoutines() {
  // Built on the first call and shared from then on. The rectangle entry fixes mode 1, so a light
  // with a target is taken only when both its ends are inside.
  static KindPickFunctions table(
      kKindLight,
      [](ViewRecord* view, DrawContext* context, double x, double y, Element** hit) {
        return Light_PickAt(view, context, x, y, kKindLight, hit);
      },
      Light_HitTestAt,
      [](ViewRecord* view, const FWRect& rect, Element* light) { return Light_InRect(view, rect, 1, light); });
  return table;
}

// ---------------------------------------------------------------------------
// Colour and flare

ColourEdit Light_EditColor(Element* light) {
  // The lender may be another light, such as the master. Its colour is then what changes, and with
  // it the colour of the lights that borrow it.
  return Light_EditColourChannelOf(LightGetAttributeSource(light, kColourGroup));
}

// The channel is looked up twice, because a pointer found before the picker opened may no longer
// be valid once it closes. A source that has left the scene meanwhile counts as cancelled.
ColourEdit Light_EditColourChannelOf(Element* source) {
  if (!source) return ColourEdit::kNone;
  Channel* c = Channel_FindById(Element_GetChannels(source), kColourChannel);
  ColorPickerServices* picker = ColorPicker::Get();
  if (!c || !picker) return ColourEdit::kNone;
  // Opaque white is the starting value if the evaluation writes none. The bytes run alpha, red,
  // green, blue.
  std::uint8_t argb[4] = {255, 255, 255, 255};
  ChannelTiming zero;
  ChannelTiming_Init(&zero, 2, TimingNoStoreBit, 0, 0.0, 0);
  Channel_Evaluate(c, &zero, ValueTypeColour, argb);
  FWPickerColor colour;
  colour.alpha = argb[0] / 255.0f, colour.red = argb[1] / 255.0f;
  colour.green = argb[2] / 255.0f, colour.blue = argb[3] / 255.0f;
  FWDynamicString prompt;
  GetIndStringToFWString(prompt, kColourPromptList, kColourPromptItem);
  if (!picker->FWRunColorPicker(colour, &prompt, false)) return ColourEdit::kCancelled;
  // The picker is a dialog: the light may have gone while it was open.
  if (!LightOrStageInScene(source) || !(c = Channel_FindById(Element_GetChannels(source), kColourChannel)))
    return ColourEdit::kCancelled;
  // Clamps to 0 to 1 before scaling, so the cast can't wrap: 0.5 becomes 128, 1.2 becomes 255 and
  // -0.1 becomes 0. A NaN also ends as 0, since fmax returns its other argument.
  auto byte = [](float f) { return std::uint8_t(std::lround(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f)); };
  // Alpha is carried over from the channel; the picker's alpha is not used.
  const std::uint8_t picked[4] = {argb[0], byte(colour.red), byte(colour.green), byte(colour.blue)};
  {
    // The block ends the step before the notice below is posted.
    CameraUndoStep step;
    Channel_SetColorValue(c, picked, 1);
  }
  Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
  return ColourEdit::kStored;
}

// Only a light that supports projection is replaced by its lender; other lights are asked
// directly.
bool Light_TakesFlare(Element* light) {
  if (LightSupportsProjection(light)) light = LightGetAttributeSource(light, kFlareGroup);
  return LightHasFlare(light);
}

bool Light_EditFlareSettings(Element* light) {
  if (LightSupportsProjection(light)) light = LightGetAttributeSource(light, kFlareGroup);
  LightFlarePhotonServices* flares = LightFlarePhoton::Get();
  // Tested after the switch to the lender, since it is the lender that gets edited.
  if (!LightSupportsProjection(light) || !flares) return false;
  // The result says that the dialog was shown, not that something changed, so a false from the
  // editor still returns true but skips the refresh.
  if (!flares->EditLightFlare(light)) return true;
  if (!LightOrStageInScene(light)) return true;  // removed while the editor was open
  if (LayoutServices* layout = Layout::Get())
    if (Channel* folder = Channel_FindById(Element_GetChannels(light), kFlareFolderChannel))
      layout->Layout_UpdateElement(folder, false);
  Element_PostChange(kChangeRedrawViews, ChangeNumber(4), 0x7fffff00);
  return true;
}

// ---------------------------------------------------------------------------
// Creation

void Light_FinishCreation(Element* light, const double point[3]) { Element_FinishToolCreation(light, point, true); }

void Element_FinishToolCreation(Element* light, const double point[3], bool lights) {
  bool inLayout = false, opened = false;
  UndoServices* undo = Undo::Get();
  // Stands outside the try block, so the handler takes the element out only after this call has
  // succeeded.
  Element_AddToScene(light);
  try {
    // The point is stored before the constraints are evaluated, so that they work from the new
    // place.
    ElementStoreCreationPoint(light, point);
    Element_SetChannelTiming(light, gProjectTime.timeMode);
    Constraints_EvaluateFor(light);
    if (LayoutServices* layout = Layout::Get()) {
      layout->Layout_AddElement(light);
      inLayout = true;
    }
    if (undo) {
      // A caller making several lights as one action keeps its step open.
      if (!undo->Undo_IsRecording()) {
        undo->Undo_BeginStep();
        // Set only when this call began the step. A failure therefore never closes a step that
        // belongs to the caller.
        opened = true;
      }
      undo->Undo_RecordCreation(light);
      if (opened) undo->Undo_EndStep();
      opened = false;
    }
  } catch (...) {
    try {
      if (opened) {
        // The step may hold the creation of an element that is about to leave the scene, so it is
        // closed and undo is marked unavailable instead of offering it.
        undo->Undo_EndStep();
        undo->Undo_MarkUnavailable();
      }
      // Undoes the additions in reverse order: the layout first, then the scene list.
      if (inLayout)
        if (LayoutServices* layout = Layout::Get()) layout->LayoutWindow_ForgetElement(light);
      ElementList_Remove(light);
    } catch (...) {
      // What could not be taken back stays as the failure left it.
    }
    // The element is out of the scene but not freed; the rethrow leaves that to whoever made it.
    throw;
  }
  // Reached only on success, so a failed creation leaves the temporary tool active.
  App_EndTemporaryTool();
  Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
  if (lights) Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
}

// The callback must either leave the element in the scene or throw with it taken out again,
// because a throw is followed by Element_Delete.
Element* Light_CreateGuarded(std::int32_t kind, const FWString* name, const std::function<void(Element*)>& place,
                             std::int16_t failureItem) {
  Element* made = nullptr;
  try {
    made = name ? Element_CreateNamed(kind, *name) : Element_Create(kind);
    // Turning null into an exception gives both kinds of failure one path; made is then null and
    // nothing is deleted.
    if (!made) throw std::runtime_error("no element could be made");
    place(made);
    return made;
  } catch (...) {
    if (made) {
      try {
        Element_Delete(made);
      } catch (...) {
        // What could not be freed is left rather than freed twice.
      }
    }
    ShowCreateFailed(failureItem);
    return nullptr;
  }
}

Element* Light_CreateAtViewPoint(TWWindowView* view, const FWPoint& point) {
  ViewsServices* views = Views::Get();
  if (!views) return nullptr;
  return Light_CreateGuarded(kKindLight, nullptr, [&](Element* light) {
    // The views carry the point onto the plane through the origin that
    // faces the view; a perspective view measures it from its eye.
    double p[3] = {0, 0, 0};
    const double origin[3] = {0, 0, 0};
    views->ScreenToWorld(view, point, origin, p);
    // Snapping works on the world point in place, so it has to follow the conversion from the
    // screen.
    views->SnapToGrid(view, p);
    Light_FinishCreation(light, p);
  });
}

Element* Light_CreateNamed(const FWString& name) {
  return Light_CreateGuarded(kKindLight, &name, [](Element* light) {
    const double origin[3] = {0, 0, 0};
    Light_FinishCreation(light, origin);
  });
}

// ---------------------------------------------------------------------------
// Master links

std::vector<Element*>& LinkToolList() {
  // Entries may go stale while the tool is active, so they must pass through StillInScene before
  // being read.
  static std::vector<Element*> list;
  return list;
}

void LinkTool_Clear() { LinkToolList().clear(); }

void LinkTool_CollectSelection() {
  // Clearing first makes the selection replace the list rather than add to it; with nothing
  // linkable selected the list ends empty.
  LinkTool_Clear();
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (IsLinkable(n->element)) LinkToolList().push_back(n->element);
}

// The listed elements the scene still holds (one deleted while the tool
// was current is gone).
std::vector<Element*> StillInScene(const std::vector<Element*>& listed) {
  std::vector<Element*> kept;
  for (Element* e : listed)
    if (LightOrStageInScene(e)) kept.push_back(e);
  return kept;
}

// Attachments are swapped first as a trial, and masters are set under undo only if the evaluation
// order still works. If B is already the master of A, linking B to A makes a loop and is refused
// with an alert.
bool LinkTool_LinkToMaster(Element* clicked, const std::vector<Element*>& listed) {
  if (Atlas::ObjectNodeKind(clicked) != kKindLight) return false;
  const std::vector<Element*> elements = StillInScene(listed);
  if (elements.empty()) return false;
  // The scene's evaluation order reads the attachments: try them first.
  std::vector<void*> old;
  // Reserving up front keeps push_back from failing after an attachment was swapped, which would
  // lose the old value.
  old.reserve(elements.size());
  for (Element* e : elements) old.push_back(Atlas::ObjectNodeSetAttachment(e, clicked, kAttachLightOrMaterial));
  DependencyList order;
  // Linking a light to itself is a loop at once, so the order isn't collected in that case.
  const bool linkLoops = elements.end() != std::find(elements.begin(), elements.end(), clicked);
  if (linkLoops || !Constraints_Collect(nullptr, &order)) {
    // Runs backwards for the sake of duplicates. An element listed twice has its first attachment
    // X and then clicked stored; restoring in reverse ends on X, while going forwards would leave
    // clicked.
    for (std::size_t i = elements.size(); i-- > 0;)
      Atlas::ObjectNodeSetAttachment(elements[i], old[i], kAttachLightOrMaterial);
    ShowAlertFromList(kAlertNote, kAlertList, kLinkLoopsItem);
    return false;
  }
  // Read before any master changes, so the handler below can put each one back.
  std::vector<Element*> oldMasters;
  oldMasters.reserve(elements.size());
  for (Element* e : elements) oldMasters.push_back(LightOrStageGetMaster(e));
  try {
    CameraUndoStep step;
    for (Element* e : elements) {
      RecordMasterLink(e);
      LightOrStageSetMaster(e, clicked);
    }
  } catch (...) {
    // A record that cannot be made part-way: every element as it was.
    for (std::size_t i = elements.size(); i-- > 0;) {
      // The undo step has already ended here, as leaving the try block destroys it. Elements the
      // loop hadn't reached just get their own master again.
      LightOrStageSetMaster(elements[i], oldMasters[i]);
      Atlas::ObjectNodeSetAttachment(elements[i], old[i], kAttachLightOrMaterial);
    }
    throw;
  }
  PostLinkChanges();
  App_CancelToolMode(true);
  // The caller may have passed this very list as listed, so it is cleared only once nothing reads
  // it any more.
  LinkTool_Clear();
  return true;
}

void Light_UnlinkSelection() {
  // Leaves early so that a selection without lights or stages adds no empty undo step.
  if (!Selection_ContainsKind(kKindLight) && !Selection_ContainsKind(kKindLightingStage)) return;
  {
    CameraUndoStep step;
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) {
      Element* e = n->element;
      if (!IsLinkable(e)) continue;
      // The old master is recorded before it is cleared. One step covers the whole selection, so a
      // single undo brings all the links back.
      RecordMasterLink(e);
      LightOrStageSetMaster(e, nullptr);
    }
  }
  PostLinkChanges();
}
