#pragma once
// The strength palette's commands on its map: the checks and refreshes they
// share, the weight-map file's save and load, and the unfold of a map into
// an image by the model's texture coordinates.
#include <cstdint>

struct GroupElement;
struct GroupMapEntry;
namespace Atlas {
class FS_Locator;
}

// Refusals, entries of list 25102.
constexpr std::int16_t kStrengthNoModel = 191, kStrengthUnreadable = 192, kStrengthUnwritable = 193,
                       kStrengthNotPrepared = 194, kStrengthMirrorFailed = 195, kStrengthNoTextureCoordinates = 196,
                       kStrengthUnusableLayout = 197, kStrengthNoGrid = 198, kStrengthImageUnwritable = 199,
                       kStrengthNeedsGroup = 245, kStrengthColoursRegenerated = 262;
constexpr std::int16_t kStrengthAlertList = 25102;

// The group whose map it is, or null.
GroupElement* StrengthMapGroup(const GroupMapEntry* map);
// The map's group has a model with vertices and polygons.
bool StrengthMapHasMesh(const GroupMapEntry* map);
// The skin, geometry and deformed model of the map's group follow its
// bytes.
void StrengthMapRefresh(GroupMapEntry* map);
// The same, and change 1 is posted.
void StrengthMapChanged(GroupMapEntry* map);
// A note with the entry; false.
bool StrengthNote(std::int16_t entry);

void StrengthMapSaveCommand(GroupMapEntry* map);
void StrengthMapLoadCommand(GroupMapEntry* map);
void StrengthUnfoldCommand(GroupMapEntry* map);

// Buttons 15 to 21 of the palette.
void StrengthPaletteRunCommand(std::int32_t button, GroupMapEntry* map);
