#pragma once
// Groups linked to material elements, and whole surfaces (direct fields,
// channels, texture maps) copied between a material and a group.  A group
// linked in mode 1 renders with its material's surface; mode 2 marks a link
// kept in step both ways by MaterialFromGroup and MaterialToGroup.
#include <cstdint>
#include <vector>

#include "base/service_slot.h"

struct Channel;
struct Element;
namespace Atlas {
struct ObjectNode;
}

// What the link commands ask of the shell above them: leaving the current
// tool mode once a link changed the scene.
class MaterialLinkShellServices {
 public:
  virtual ~MaterialLinkShellServices() = default;
  virtual void App_CancelToolMode(bool restorePrevious) = 0;
};
using MaterialLinkShell = ServiceSlot<MaterialLinkShellServices>;

// The environment dialog's list of maps follows maps added to the world or
// of the environment types; the dialog installs it.
class EnvironmentMapRefreshServices {
 public:
  virtual ~EnvironmentMapRefreshServices() = default;
  virtual void RefreshEnvironmentDialogMaps() = 0;
};
using EnvironmentMapRefresh = ServiceSlot<EnvironmentMapRefreshServices>;

// The groups the link commands act on: emptied and refilled from the
// selection (elements of kind 5, in selection order).
std::vector<Element*>& SelectedGroupList();
void CollectSelectedGroups();
void ClearSelectedGroupList();

// Links each group to the material in one undo step (field 27).  False, and
// nothing changed, for no material, no group, or a link that would make
// the scene's dependencies circular (then the alert 'STR#' 25102 item 137).
bool GroupsLinkMaterial(Element* material, const std::vector<Element*>& groups);
// Unlinks every selected group in one undo step; nothing, and no step,
// when no group is selected.
void GroupsUnlinkMaterial();
// The n-th material (1-based, in the material kind's list); none: nothing.
bool LinkSelectedGroupsToMaterialAt(std::int32_t n);
void SelectGroupsLinkedToMaterialAt(std::int32_t n);

// The whole surface of a group or material copied into the material, or
// the material's into a target group or material, with undo entries on the
// receiver.  Mode 1 copies the channels' values at time 0, mode 2 their
// curves.  A group target keeps its own `flgc` bits 0-6 and 8-15.  The
// receiver's maps without `mapFlags` bit 7 are replaced by copies of the
// giver's.
void MaterialFromGroup(Element* material, Element* source, std::int32_t mode);
void MaterialToGroup(Element* material, Element* target, std::int32_t mode);
// Every channel under surface folder 2000 of the list onto the target's
// channel of the same id, by CopySurfaceChannel's mode.
void CopySurfaceChannels(Channel* sourceChannels, Element* target, std::int32_t mode);
// MaterialToGroup for every group linked to the material in mode 2; true
// when there was one.
bool MaterialPropagateToGroups(Element* material, std::int32_t mode);

// Removes, with undo, every map of the element whose `mapFlags` bit 7 is
// clear, with its channels.
void MapRecordListRemoveUnlocked(Element* element);

// Which of the element's three placements (0, 1, 2) a copied map takes.
std::int32_t MapPlacementCandidate(std::uint32_t mapFlags, bool hasFirst, bool hasSecond);
// Adds copies of the maps (their curves from `sourceChannels`) to the
// element with undo: in source order after an element without maps, by
// sort key into an element with maps.  A non-zero map type or role is
// given to each copy; `fit` chooses the projection.  Answers 0 after the
// environment dialog was refreshed, else 1.
std::int32_t ApplyMapListToElement(Element* element, Atlas::ObjectNode* maps, Channel* sourceChannels,
                                   std::int16_t mapType, std::int16_t role, std::int16_t fit);

// The scene's materials slot answers a linked group's push and pull with
// MaterialFromGroup and MaterialToGroup (`curves`: mode 2, else mode 1).
void MaterialPushFromGroup(Element* group, bool curves);
void MaterialPullToGroup(Element* group, bool curves);
