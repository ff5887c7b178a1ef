/*
 * Turns the numbers that a finished project read left in pointer fields into live pointers. Owners
 * add callbacks to one function-local registry keyed by step; ResolveProjectReferences runs them
 * in step order and then runs the finish callbacks. The three resolvers defined here join the
 * registry on its first use, so nobody has to install them. When a read is given up,
 * DiscardProjectReferences runs the owners' discard callbacks instead.
 */
#include "animator/files/project_references.h"

#include <map>
#include <vector>

#include "animator/files/project_writer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/selection_set.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/env_exception.h"
#include "base/fw_string.h"
#include "base/user_hooks.h"

namespace {

constexpr std::int16_t kTitleList = 25109;
constexpr std::int16_t kResolveTitle = 18;
constexpr std::int16_t kUnitList = 25108;
constexpr std::int16_t kResolveUnit = 11;
constexpr std::int32_t kRefreshTicks = 60;

struct Resolvers {
  std::map<int, std::vector<std::function<void()>>> steps;
  std::vector<std::function<void()>> finish;
  std::vector<std::function<void()>> discard;
};

Resolvers& TheResolvers() {
  static Resolvers resolvers;
  return resolvers;
}

void RegisterOwnSteps(Resolvers& r) {
  r.steps[kResolveModelFileLinks].push_back(ResolveModelFileLinks);
  r.steps[kResolveSelectionSetEntries].push_back(ResolveSelectionSetEntries);
  r.steps[kResolveGroupMaterials].push_back(ResolveGroupMaterials);
}

Resolvers& Registered() {
  Resolvers& r = TheResolvers();
  // An empty step map means a first use or a use after ProjectResolvers_Reset. Registration passes
  // through here too, so the folder's own resolver stands first in its step, ahead of those the
  // owners add.
  if (r.steps.empty()) RegisterOwnSteps(r);
  return r;
}

}  // namespace

void ProjectResolvers_Register(ResolveStep step, std::function<void()> resolver) {
  Registered().steps[step].push_back(std::move(resolver));
}

void ProjectResolvers_RegisterFinish(std::function<void()> finish) {
  Registered().finish.push_back(std::move(finish));
}

void ProjectResolvers_RegisterDiscard(std::function<void()> discard) {
  Registered().discard.push_back(std::move(discard));
}

void DiscardProjectReferences() {
  for (auto& discard : Registered().discard) discard();
}

// Drops the folder's own steps as well; the next Registered() puts those back, but the owners must
// register again.
void ProjectResolvers_Reset() { TheResolvers() = Resolvers(); }

void ResolveModelFileLinks() {
  BusyCursorScope cursor;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    std::int32_t number = 0;
    Element_GetDeformLinks(e, nullptr, &number, nullptr, nullptr);
    if (number <= 0) continue;
    cursor.Animate();
    Element* modelFile = ModelFileByNumber(number);
    if (modelFile) Element_AssignLinkValues(e, &modelFile, nullptr, nullptr, nullptr);
  }
}

void ResolveSelectionSetEntries() {
  for (SelectionSet* set = SelectionSet_ListHead(); set; set = static_cast<SelectionSet*>(set->next)) {
    for (SelectionSetEntry& entry : set->entries) {
      // A parked 3 becomes the third element of the entry's kind. A number of 0 or less, or one
      // past the last element, blanks the entry in place, so the set keeps its length and order.
      Element* e = Element_NthOfKind(entry.kind, StoredNumberOf(entry.element));
      if (StoredNumberOf(entry.element) > 0 && e) entry = {1, entry.kind, e};
      else entry = {0, 0, nullptr};
    }
  }
}

void ResolveGroupMaterials() {
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) {
    GroupElement* group = Group_Record(g);
    if (!group) continue;
    // Decoded before the field is overwritten; a second run would take the new pointer for an
    // index.
    const std::int32_t index = StoredNumberOf(group->linkedMaterial);
    Element* material = index > 0 ? Element_NthOfKind(kKindMaterial, index) : nullptr;
    group->linkedMaterial = material;
    if (material) Atlas::ObjectNodeSetAttachment(g, material, kAttachLightOrMaterial);
  }
}

void ResolveProjectReferences() {
  Resolvers& r = Registered();
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (feedback) {
    FWDynamicString title, unit;
    title.SetFromStringList(kTitleList, kResolveTitle);
    unit.SetFromStringList(kUnitList, kResolveUnit);
    feedback->User_PushProgressPhase(title, unit, 1, kResolveStepCount, kRefreshTicks);
  }
  // Pops the phase from a destructor, so a cancel or a throwing resolver leaves the progress stack
  // balanced too.
  struct Pop {
    UserFeedbackServices* feedback;
    ~Pop() {
      if (feedback) feedback->User_PopProgressPhase();
    }
  } pop{feedback};
  for (int step = 1; step <= kResolveStepCount; ++step) {
    AnimateBusyCursor();
    User_SetProgress(step);
    std::uint8_t cancelled = 0;
    User_PollCancelKey(cancelled);
    // Leaves by exception: later steps and the finish callbacks do not run, and their fields still
    // hold numbers.
    if (cancelled) throw User_KeyCancelX();
    auto found = r.steps.find(step);
    if (found == r.steps.end()) continue;
    for (auto& resolve : found->second) resolve();
  }
  for (auto& finish : r.finish) finish();
}
