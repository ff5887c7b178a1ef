#include "animator/elements/tool_picks.h"

#include "animator/elements/effector_tools.h"
#include "animator/elements/light_view_tools.h"
#include "animator/elements/pick_tool_click_services.h"
#include "animator/palettes/light_pick_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/selection.h"
#include "base/object_list.h"

namespace {

constexpr int kFullPickStorageClass = 4;

std::vector<Element*>& Stored(PickToolList list) {
  static std::vector<Element*> full, groups;
  return list == kPickToolListFull ? full : groups;
}

bool Takes(PickToolList list, Element* e) {
  const int kind = Atlas::ObjectNodeKind(e);
  return list == kPickToolListFull ? ElementKind_StorageClass(kind) == kFullPickStorageClass : kind == kKindGroup;
}

class PickLists final : public ToolPickServices {
 public:
  // The drag state and the camera dialog's pending pick are kept by their
  // own tools: nothing of them lives here.
  void DragState_Reset() override {}
  void DragState_Restore() override {}
  void CameraDialog_ClearPendingPick() override {}

  void PickToolList_Fill(PickToolList list) override {
    if (list == kPickToolListLights) {
      LinkTool_CollectSelection();
      return;
    }
    if (list != kPickToolListFull && list != kPickToolListGroups) return;
    std::vector<Element*>& kept = Stored(list);
    kept.clear();
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
      if (n->element && Takes(list, n->element)) kept.push_back(n->element);
  }
  void PickToolList_Clear(PickToolList list) override {
    if (list == kPickToolListLights) LinkTool_Clear();
    else if (list == kPickToolListFull || list == kPickToolListGroups) Stored(list).clear();
  }
};

// A click on an element row while a pick tool is current.  The link tool
// and the effector tool are built; the other pick tools take the click and
// change nothing.
class PickClicks final : public PickToolClickServices {
 public:
  bool PickTool_TakeElement(std::int16_t tool, Element* element) override {
    constexpr std::int16_t kToolEffector = 160;
    if (tool == kToolEffector) return EffectorCreateFor(element) != nullptr;
    if (tool != kToolPickLights) return false;
    // A link ends the tool, which empties the list: hand over a copy.
    const std::vector<Element*> listed = LinkToolList();
    return LinkTool_LinkToMaster(element, listed);
  }
};

// The tools palette's clear button of the light pick.
class PickedLights final : public LightPickServices {
 public:
  void LightsClearPickedLight() override { Light_UnlinkSelection(); }
};

}  // namespace

const std::vector<Element*>& PickToolListElements(PickToolList list) {
  if (list == kPickToolListLights) return LinkToolList();
  static const std::vector<Element*> none;
  return list == kPickToolListFull || list == kPickToolListGroups ? Stored(list) : none;
}

void ToolPicks_InstallLists() {
  static PickLists lists;
  static PickClicks clicks;
  static PickedLights picked;
  ToolPicks::Install(&lists);
  LightPicks::Install(&picked);
  PickToolClicks::Install(&clicks);
}
