#pragma once
// Re-reading the shading of selected groups from the object files of their
// model files: each group's FORM 'GRUP' is found again at the position
// recorded when it was read.
#include <cstdint>

#include "base/service_slot.h"

namespace Atlas {
class FS_Locator;
}
struct Element;

// Option bits: 0 the group's maps are replaced by the file's (kept, and
// the file's left, when the scene cannot remove them), 1 the keys of the
// group's channel group 2 go first.
constexpr std::uint32_t kRevertMaps = 1u << 0;
constexpr std::uint32_t kRevertAnimation = 1u << 1;

// The selected groups of every model file that owns one, each model's file
// opened once, inside one undo step.  A group whose recorded position does
// not hold a FORM 'GRUP' inside the file (the file changed since) is
// counted but not read.  A cancel or a read error (alerted) ends the
// revert with the groups read so far kept.  Answers the number of groups read.
std::int32_t RevertGroupsFromFile(std::uint32_t options);
// Whether the selection holds a group of a model file.
bool RevertGroups_Available();

// After a complete revert with the maps, the image files of each model
// file's texture maps are looked for again through the image search paths,
// relative to the project; the render hand-off installs it.  False when
// that failed (the revert then posts no notices).
class RevertMapFileServices {
 public:
  virtual ~RevertMapFileServices() = default;
  virtual bool ModelFile_FindMapFiles(Element* model, const Atlas::FS_Locator& project) = 0;
};
using RevertMapFiles = ServiceSlot<RevertMapFileServices>;
