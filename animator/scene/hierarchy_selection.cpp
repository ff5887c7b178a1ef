/*
 * Turns each hierarchy command into a marking rule and lets RunCommand apply it to the selected
 * full elements. The rules only set marks, and the selection is rebuilt once the walk is over, so
 * every element is tested against the old selection. Where no rule marks anything, the selection
 * ends up empty. The menu and key handlers at the end only map numbers to these commands.
 */
#include "animator/scene/hierarchy_selection.h"

#include <functional>

#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection.h"
#include "animator/feedback/busy_cursor_services.h"
#include "framework/platform_utilities.h"

namespace {

// Without a window system the key is not queried and Shift counts as up.
bool ShiftHeld() { return FWHasWindowSystem() && FWIsKeyDown(FWKey::kShift) != 0; }

void Mark(Element* e) { Element_SetFlagBit16(e, true); }

// Walks back through the full elements and skips those with a parent; null when no root comes
// before e.
Element* PreviousRoot(Element* e) {
  for (Element* r = Element_PrevFull(e); r; r = Element_PrevFull(r))
    if (!Element_GetParent(r)) return r;
  return nullptr;
}

Element* NextRoot(Element* e) {
  for (Element* r = Element_NextFull(e); r; r = Element_NextFull(r))
    if (!Element_GetParent(r)) return r;
  return nullptr;
}

// Runs one command: marks through the rule for each selected full element
// (or once, for the commands that do not depend on the selection), then
// makes the marked elements the selection.
void RunCommand(const std::function<void(Element*)>& rule, bool everyRoot) {
  BusyCursorScope cursor;
  // A mark left set from earlier would be selected too, so the bit is cleared before the walk.
  Element_SetFlagBitAll(kFlagScratchMark, false);
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    cursor.Animate();
    // The rule is not called on this path, which is why SelectAllRoots can pass an empty function;
    // calling one would throw.
    if (everyRoot) {
      if (!Element_GetParent(e)) Mark(e);
    } else if (Element_IsSelected(e)) {
      rule(e);
    }
  }
  // Must follow the loop, which still reads the old selection, and precede the clearing of the
  // marks it collects.
  Selection_SelectMarked();
  Element_SetFlagBitAll(kFlagScratchMark, false);
  Selection_PostCommandChanges();
}

void MarkAncestors(Element* e) {
  // Starts above e, so a selected root marks nothing here unless Shift is down.
  for (Element* p = Element_GetParent(e); p; p = Element_GetParent(p)) Mark(p);
  if (ShiftHeld()) Mark(e);
}

void MarkChildren(Element* e, bool all) {
  ElementStack stack;
  if (all) {
    for (Element* c = HierarchyWalkAll_Begin(e, stack); c; c = HierarchyWalkAll_Next(stack)) Mark(c);
  } else {
    for (Element* c = HierarchyWalk_Begin(e, stack); c; c = HierarchyWalk_Next(stack)) Mark(c);
  }
  stack.ClearAndRelease();
  if (ShiftHeld()) Mark(e);
}

// Marks the candidate (and e with Shift), or e alone without one.
void MarkCandidate(Element* e, Element* candidate) {
  // Keeps e selected at the end of a chain, where the selection would otherwise become empty.
  if (!candidate) {
    Mark(e);
    return;
  }
  Mark(candidate);
  if (ShiftHeld()) Mark(e);
}

}  // namespace

void Selection_PostCommandChanges() {
  Element_PostChange(kChangeRedrawViewsRetained, nullptr, 0x7fffff00);
  Element_PostChange(kChangeLayout23, ChangeNumber(1), 0x7fffff00);
  Element_PostChange(kChangeLayoutSelection, ChangeNumber(2), 0x7fffff00);
  // Needs the new selection in place; an empty one posts a null element.
  SelectionNode* first = Selection_Head();
  Element_PostChange(kChangeShowInEditor, first ? first->element : nullptr, 0x7ffff0ff);
}

void Selection_SelectMarked() {
  Selection_Clear();
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if ((e->nodeClass == kStorageLight || e->nodeClass == kStorageFull) && Element_FlagBit16(e)) Selection_Add(e);
}

void SelectRoot(bool chain) {
  if (chain) {
    SelectAllRoots();
    return;
  }
  // Several selected elements under one root mark it repeatedly, yet it is added only once.
  RunCommand([](Element* e) { Mark(Element_TopAncestor(e)); }, false);
}

void SelectParent(bool chain) {
  if (chain) {
    SelectAncestors();
    return;
  }
  RunCommand(
      [](Element* e) {
        Element* parent = Element_GetParent(e);
        if (parent) Mark(parent);
        // A root stays selected here, while SelectAncestors drops it without Shift.
        if (!parent || ShiftHeld()) Mark(e);
      },
      false);
}

void SelectChildren(bool chain) {
  if (chain) {
    SelectDescendants();
    return;
  }
  RunCommand([](Element* e) { MarkChildren(e, false); }, false);
}

void SelectAllRoots() { RunCommand({}, true); }

void SelectAncestors() { RunCommand(MarkAncestors, false); }

void SelectDescendants() { RunCommand([](Element* e) { MarkChildren(e, true); }, false); }

void SelectFirstChild() {
  RunCommand(
      [](Element* e) {
        ElementStack stack;
        Element* first = HierarchyWalk_Begin(e, stack);
        stack.ClearAndRelease();
        MarkCandidate(e, first);
      },
      false);
}

void SelectPreviousSibling() {
  RunCommand(
      [](Element* e) {
        Element* candidate = Element_GetParent(e) ? static_cast<Element*>(Atlas::ObjectNodeNextSibling(e))
                                                  : PreviousRoot(e);
        MarkCandidate(e, candidate);
      },
      false);
}

void SelectNextSibling() {
  RunCommand(
      [](Element* e) {
        Element* parent = Element_GetParent(e);
        Element* candidate = nullptr;
        if (parent) {
          ElementStack stack;
          // Walks the parent's children up to e and takes the one after it. With children A, B, C
          // in walk order, B gives C, and C gives null and so stays selected.
          for (Element* c = HierarchyWalk_Begin(parent, stack); c; c = HierarchyWalk_Next(stack)) {
            if (c != e) continue;
            candidate = HierarchyWalk_Next(stack);
            break;
          }
          stack.ClearAndRelease();
        } else {
          candidate = NextRoot(e);
        }
        MarkCandidate(e, candidate);
      },
      false);
}

// The chain flag matters for items 1 to 3 only; item 1 with it does the same as item 4.
void HierarchySelection_Menu(int32_t item, bool chain) {
  switch (item) {
    case 1: SelectRoot(chain); break;
    case 2: SelectParent(chain); break;
    case 3: SelectChildren(chain); break;
    case 4: SelectAllRoots(); break;
    case 5: SelectAncestors(); break;
    case 6: SelectDescendants(); break;
    default: break;
  }
}

void HierarchySelection_Menu(int32_t item) {
  HierarchySelection_Menu(item, FWHasWindowSystem() && FWIsKeyDown(FWKey::kAlt) != 0);
}

bool HierarchySelection_Key(int32_t keyCode) {
  switch (keyCode) {
    case 28: SelectPreviousSibling(); return true;
    case 29: SelectNextSibling(); return true;
    // Up passes true, so it selects all ancestors, not just the parent.
    case 30: SelectParent(true); return true;
    case 31: SelectFirstChild(); return true;
    default: return false;
  }
}
