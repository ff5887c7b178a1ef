#include "animator/scene/selection.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "animator/scene/elements_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/selection_notices.h"
#include "animator/scene/selection_services.h"
#include "animator/scene/views_services.h"
#include "framework/platform_utilities.h"

namespace {

struct SelectionState {
  SelectionNode* head = nullptr;
  int32_t count = 0;  // wider than the 16-bit count callers read: a larger selection must not wrap negative
  int16_t clickMode = 0;
  int32_t eventTime = 0;
  int32_t lastClickTime = 0;
  bool doubleClick = false;
  bool layoutEcho = true;
};

SelectionState& State() {
  static SelectionState state;
  return state;
}

constexpr uint32_t kViewsMask = 0x7fffff00;
constexpr uint32_t kProjectMask = 0x7fffffff;
constexpr uint32_t kDialogMask = 0x7ffff0ff;

void TellPlugIns(Element* element, int32_t event) {
  if (PluginHostServices* host = PluginHost::Get()) host->PlugInNotifySelection(element, event == kPlugInEventSelected);
}

void PostAddRemoveCodes() {
  Element_PostChange(kChangeRedrawViewsRetained, nullptr, kViewsMask);
  Element_PostChange(kChangeProject, nullptr, kProjectMask);
  Element_PostChange(kChangeRefreshDialogItems, ChangeNumber(kSelectionSetsDialogId), kDialogMask);
}

SelectionNode* NextNode(const SelectionNode* node) {
  return static_cast<SelectionNode*>(Atlas::ObjectNodeNext(node));
}

SelectionNode* LastNode() {
  SelectionNode* n = State().head;
  while (n && n->next) n = NextNode(n);
  return n;
}

void FreeNodes(SelectionNode* first) {
  while (first) {
    SelectionNode* next = NextNode(first);
    delete first;
    first = next;
  }
}

// The 4-bit field of the option word at `shift` lies strictly between 0
// and the limit.
bool ModeIn(const Element* e, int shift, uint32_t limit) {
  const uint32_t v = (Element_GetOptionBits(e) >> shift) & 0xF;
  return v > 0 && v < limit;
}

bool MatchesKind(Element* e, int32_t selector) {
  const int kind = e->kind;
  switch (selector) {
    case 0: return true;
    case 1: case 3: case 4: case 5: case 6: case 8: case 10: case 13: case 16: case 21: case 22: case 30:
      return kind == selector;
    case -1: return kind != kKindModelFile && kind != kKindWorld;
    case -2: return ModeIn(e, 12, 3);
    case -3: return ModeIn(e, 4, 6);
    case -4: return ModeIn(e, 0, 3);
    case -5: return Element_GetSkin(e) != nullptr;
    case -6: return e->nodeClass == kStorageFull;
    default: return false;
  }
}

bool IsNotViewElement(int32_t viewType, const Element* e) {
  if (viewType != 4) return true;
  ViewsServices* views = Views::Get();
  return !views || views->GetViewElement() != e;
}

bool InList(const Element* e) {
  for (SelectionNode* n = State().head; n; n = NextNode(n))
    if (n->element == e) return true;
  return false;
}

// The adapter the picking code uses.
class SceneSelection : public SelectionServices {
 public:
  std::vector<Element*> Selection_Elements() override {
    std::vector<Element*> out;
    for (SelectionNode* n = State().head; n; n = NextNode(n)) out.push_back(n->element);
    return out;
  }
  Element* Selection_ManipulatedElement(int32_t windowKind) override { return Selection_FirstMovable(windowKind); }
  int32_t Selection_Mode() override { return State().clickMode; }
  void Selection_Add(Element* e) override {
    if (!Element_IsSelected(e)) ::Selection_Add(e);
  }
  void Selection_Toggle(Element* e) override { Selection_AddOrRemove(e); }
  void Selection_Empty() override { Selection_DeselectAll(); }
};

}  // namespace

bool Selection_Add(Element* element) {
  SelectionState& s = State();
  SelectionNode* node = new (std::nothrow) SelectionNode;
  if (!node) return false;
  node->element = element;
  if (SelectionNode* last = LastNode())
    Atlas::ObjectNodeInsertAfter(last, node);
  else
    s.head = node;
  if (!Element_IsSelected(element)) {
    Element_SetSelected(element, true);
    TellPlugIns(element, kPlugInEventSelected);
  }
  ++s.count;
  PostAddRemoveCodes();
  return true;
}

bool Selection_Remove(Element* element) {
  SelectionState& s = State();
  SelectionNode* node = s.head;
  while (node && node->element != element) node = NextNode(node);
  if (!node) return false;
  Element_SetSelected(element, false);
  TellPlugIns(element, kPlugInEventDeselected);
  s.head = static_cast<SelectionNode*>(Atlas::ObjectNodeUnlink(s.head, node));
  delete node;
  --s.count;
  PostAddRemoveCodes();
  return true;
}

void Selection_AddOrRemove(Element* element) {
  if (Element_IsSelected(element))
    Selection_Remove(element);
  else
    Selection_Add(element);
  Selection_NotifyLayoutOf(element);
  State().doubleClick = false;
}

void Selection_Extend(Element* element, bool extend) {
  if (State().clickMode == 1 || extend)
    Selection_AddOrRemove(element);
  else
    Selection_Add(element);
}

void Selection_Click(Element* element) {
  SelectionState& s = State();
  bool doubleClickTest = false;
  if (s.count < 0) return;
  if (s.count == 0) {
    s.lastClickTime = s.eventTime;
    s.doubleClick = false;
    if (Selection_Add(element) && s.layoutEcho) Selection_NotifyLayoutOf(element);
  } else if (s.count == 1) {
    if (s.head->element == element) {
      doubleClickTest = true;
    } else {
      s.doubleClick = false;
      s.lastClickTime = s.eventTime;
      Selection_DeselectAll();
      if (Selection_Add(element)) Selection_NotifyLayoutOf(element);
    }
  } else if (Element_IsSelected(element)) {
    doubleClickTest = true;
  } else {
    Selection_DeselectAll();
    if (Selection_Add(element)) Selection_NotifyLayoutOf(element);
    s.lastClickTime = s.eventTime;
    s.doubleClick = false;
  }
  if (doubleClickTest) {
    const int64_t elapsed = std::llabs(static_cast<int64_t>(s.eventTime) - s.lastClickTime);
    const int64_t limit = FWHasWindowSystem() ? static_cast<int64_t>(FWDoubleClickTicks()) : 30;
    s.doubleClick = elapsed <= limit;
    s.lastClickTime = s.eventTime;
  }
}

void Selection_Toggle(Element* element, bool extend) {
  if (State().clickMode == 1 || extend)
    Selection_AddOrRemove(element);
  else
    Selection_Click(element);
}

void Selection_ClearUnlessExtending(bool extend) {
  if (State().clickMode == 1 || extend) return;
  Selection_DeselectAll();
}

void Selection_DeselectAll() {
  SelectionState& s = State();
  if (!s.head) return;
  const bool single = s.count == 1;
  for (SelectionNode* n = s.head; n; n = NextNode(n)) {
    if (single && s.layoutEcho) Selection_NotifyLayoutOf(n->element);
    Element_SetSelected(n->element, false);
  }
  const bool several = !single;
  Selection_FreeList();
  if (several && s.layoutEcho) Selection_NotifyLayoutOf(nullptr);
  Element_PostChange(kChangeProject, nullptr, kProjectMask);
  Element_PostChange(kChangeRedrawViewsRetained, nullptr, kViewsMask);
  Element_PostChange(kChangeRefreshDialogItems, ChangeNumber(kSelectionSetsDialogId), kDialogMask);
}

void Selection_Clear() {
  SelectionState& s = State();
  if (!s.head) return;
  for (SelectionNode* n = s.head; n; n = NextNode(n)) Element_SetSelected(n->element, false);
  Selection_FreeList();
  Element_PostChange(kChangeRefreshDialogItems, ChangeNumber(kSelectionSetsDialogId), kDialogMask);
}

void Selection_FreeList() {
  SelectionState& s = State();
  if (!s.head) return;
  FreeNodes(s.head);
  s.head = nullptr;
  s.count = 0;
  TellPlugIns(nullptr, kPlugInEventDeselected);
}

int16_t Selection_Count() { return static_cast<int16_t>(std::min<int32_t>(State().count, INT16_MAX)); }
SelectionNode* Selection_Head() { return State().head; }

bool Selection_ContainsKind(int32_t selector) {
  for (SelectionNode* n = State().head; n; n = NextNode(n))
    if (n->element && MatchesKind(n->element, selector)) return true;
  return false;
}

Element* Selection_FirstMovable(int32_t viewType) {
  for (SelectionNode* n = State().head; n; n = NextNode(n)) {
    Element* e = n->element;
    if (!e) continue;
    switch (e->kind) {
      case kKindCamera:
        if (Element_IsVisible(e) && IsNotViewElement(viewType, e)) return e;
        break;
      case kKindLight: {
        ElementsServices* elements = Elements::Get();
        const int32_t type = elements ? elements->LightGetType(e) : 0;
        if (Element_IsVisible(e) && type != 1 && type != 4 && IsNotViewElement(viewType, e)) return e;
        break;
      }
      case kKindGroup: case kKindEffector: case kKindSmoke: case kKindIKHandle: case kKindLightingStage:
      case kKindForce:
        if (Element_IsVisible(e)) return e;
        break;
      default: break;
    }
  }
  return nullptr;
}

SelectionNode* Selection_InLayoutOrder() {
  SelectionNoticeServices* notices = SelectionNotices::Get();
  const int16_t mode = notices ? notices->Layout_OrderMode() : 0;
  if (!State().head || mode == 0) return nullptr;
  ElementStack stack;
  const bool filled = ElementStack_FillInLayoutOrder(stack, mode);
  SelectionNode* first = nullptr;
  SelectionNode* last = nullptr;
  if (filled) {
    for (int32_t i = 0; i <= IntStack_TopIndex(stack); ++i) {
      Element* e = IntStack_At(stack, i);
      if (!e || !Element_IsSelected(e) || !InList(e)) continue;
      auto* node = new SelectionNode;
      node->element = e;
      if (last)
        Atlas::ObjectNodeInsertAfter(last, node);
      else
        first = node;
      last = node;
    }
  }
  stack.ClearAndRelease();
  return first;
}

void SelectionNodeList_Free(SelectionNode* first) { FreeNodes(first); }

void Selection_RebuildFromFlags() {
  std::vector<Element*> listed;
  for (SelectionNode* n = State().head; n; n = NextNode(n)) listed.push_back(n->element);
  std::vector<Element*> flagged;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Element_IsSelected(e)) flagged.push_back(e);
  for (size_t i = 0; i < listed.size() && i < flagged.size(); ++i) {
    auto found = std::find(flagged.begin() + static_cast<std::ptrdiff_t>(i), flagged.end(), listed[i]);
    if (found != flagged.end()) std::iter_swap(flagged.begin() + static_cast<std::ptrdiff_t>(i), found);
  }
  Selection_FreeList();
  for (Element* e : flagged) Selection_Add(e);
}

int32_t Selection_NotifyLayoutOf(Element* element) {
  if (!State().layoutEcho) return 0;
  SelectionNoticeServices* n = SelectionNotices::Get();
  if (!n) return 0;
  return element ? n->Layout_ElementSelectionChanged(element) : n->Layout_SelectionChanged(2);
}

void Selection_SetClickMode(int16_t mode) { State().clickMode = mode; }
int16_t Selection_GetClickMode() { return State().clickMode; }
void Selection_SetEventTime(int32_t ticks) { State().eventTime = ticks; }

bool Selection_TakeDoubleClick() {
  const bool flag = State().doubleClick;
  State().doubleClick = false;
  return flag;
}

void Selection_SetLayoutEcho(bool echo) { State().layoutEcho = echo; }

SelectionServices& Selection_Service() {
  static SceneSelection service;
  return service;
}

void Selection_Reset() {
  // An element left marked would count as selected with no node: a click
  // on it would then select nothing.
  for (SelectionNode* n = State().head; n; n = NextNode(n)) Element_SetSelected(n->element, false);
  FreeNodes(State().head);
  State() = SelectionState{};
}
