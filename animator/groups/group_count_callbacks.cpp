/*
 * Walks the hierarchy below an element and either counts the groups a predicate accepts or picks
 * the n-th one available to a reference. The two public counters share that walk and differ only
 * in the predicate, shown or rendering. A scope object lends one of them to the plug-in host:
 * while it lives, the host's Count and Nth requests arrive here and go to the callback with the
 * asking group as both element and reference.
 */
#include "animator/groups/group_count_callbacks.h"

#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "base/object_list.h"

namespace {

using Consider = bool (*)(const Element* element);

bool Shown(const Element* e) { return Atlas::ObjectNodeKind(e) == kKindGroup && Element_IsVisible(e); }
bool Renders(const Element* e) { return Atlas::ObjectNodeKind(e) == kKindGroup && Element_FlagBit29(e); }

GroupCount CountBelow(Consider consider, Element* element, Element* reference, std::int32_t n,
                      std::int32_t* children) {
  GroupCount answer;
  if (children) *children = 0;
  if (!element) return answer;
  ElementStack stack;
  if (n == -2) {
    for (Element* c = HierarchyWalk_Begin(element, stack); c; c = HierarchyWalk_Next(stack))
      if (consider(c)) ++answer.count;
    if (children) *children = answer.count;
  } else {
    // Counts only the considered groups that are also available to the reference, so n = 2 returns
    // the second of those. With fewer than n of them, or with n = 0, the answer stays empty.
    std::int32_t seen = 0;
    for (Element* c = HierarchyWalkAll_Begin(element, stack); c; c = HierarchyWalkAll_Next(stack)) {
      if (!consider(c)) continue;
      if (n == -1) {
        ++answer.count;
        if (children && Element_GetParent(c) == element) ++*children;
      } else if (n >= 1 && GroupAvailableTo(c, reference) && ++seen == n) {
        answer.group = c;
        break;
      }
    }
  }
  stack.ClearAndRelease();
  return answer;
}

}  // namespace

bool GroupAvailableTo(const Element* group, const Element* reference) {
  const GroupElement* g = Group_Record(group);
  if (!g || !g->plugInParent || g->plugInParent == reference) return true;
  // Here the controller is some element other than the reference, so a null reference gets false.
  return reference && Atlas::ObjectNodeDepth(g->plugInParent) < Atlas::ObjectNodeDepth(reference);
}

GroupCount CountVisibleGroupsBelow(Element* element, Element* reference, std::int32_t n, std::int32_t* children) {
  return CountBelow(Shown, element, reference, n, children);
}

GroupCount CountRenderGroupsBelow(Element* element, Element* reference, std::int32_t n, std::int32_t* children) {
  return CountBelow(Renders, element, reference, n, children);
}

GroupCount CallCountCallback(Element* element, Element* reference, std::int32_t n, GroupCountCallback callback) {
  return callback ? callback(element, reference, n, nullptr) : GroupCount{};
}

namespace {
GroupCountCallback gCurrent = nullptr;
}

// Scopes must end in the reverse order of their start, because each one puts back the enumerator
// and callback it found.
CountCallbackScope::CountCallbackScope(GroupCountCallback callback)
    : callback_(callback), previous_(GroupEnumeration::Get()), outer_(gCurrent) {
  // A null callback also hides an outer scope's enumerator until this scope ends.
  GroupEnumeration::Install(callback ? this : nullptr);
  gCurrent = callback;
}

CountCallbackScope::~CountCallbackScope() {
  GroupEnumeration::Install(previous_);
  gCurrent = outer_;
}

GroupCountCallback CountCallbackScope::Current() { return gCurrent; }

std::int32_t CountCallbackScope::Count(Element* group) { return CallCountCallback(group, group, -1, callback_).count; }

Element* CountCallbackScope::Nth(Element* group, std::int32_t n) {
  return CallCountCallback(group, group, n, callback_).group;
}
