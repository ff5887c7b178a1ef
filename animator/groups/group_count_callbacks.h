#pragma once
// The count callbacks a plug-in asks, through the host, for the groups below
// its own: the shown groups (views, dialog previews, the group dialog) or
// the groups that render (synchronisation, rendering, export).  A callback
// is installed only for the length of a plug-in call.
#include <cstdint>

#include "animator/plugin_host/group_plugin_services.h"

struct Element;

struct GroupCount {
  std::int32_t count = 0;
  Element* group = nullptr;
};

// n = -1: the considered groups anywhere below, with those whose parent is
// the element added to *children; n = -2: only the direct children, counted
// in both; n >= 1: the n-th considered group below that is available to the
// reference element (group only).  *children, when given, is zeroed first.
using GroupCountCallback = GroupCount (*)(Element* element, Element* reference, std::int32_t n,
                                          std::int32_t* children);
GroupCount CountVisibleGroupsBelow(Element* element, Element* reference, std::int32_t n, std::int32_t* children);
GroupCount CountRenderGroupsBelow(Element* element, Element* reference, std::int32_t n, std::int32_t* children);
// The callback's answer without an out count; none without a callback.
GroupCount CallCountCallback(Element* element, Element* reference, std::int32_t n, GroupCountCallback callback);

// A group is available to a plug-in group when it has no controller, its
// controller is that group, or its controller comes earlier in hierarchy
// order.
bool GroupAvailableTo(const Element* group, const Element* reference);

// Installs the callback as the plug-in host's group enumeration for the
// scope's life (null installs none); the one before comes back after.
class CountCallbackScope final : public GroupEnumerator {
 public:
  explicit CountCallbackScope(GroupCountCallback callback);
  ~CountCallbackScope() override;
  CountCallbackScope(const CountCallbackScope&) = delete;
  CountCallbackScope& operator=(const CountCallbackScope&) = delete;
  std::int32_t Count(Element* group) override;
  Element* Nth(Element* group, std::int32_t n) override;
  // The callback of the innermost scope; null outside plug-in calls.
  static GroupCountCallback Current();

 private:
  GroupCountCallback callback_;
  GroupEnumerator* previous_;
  GroupCountCallback outer_;
};
