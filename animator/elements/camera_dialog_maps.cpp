// The camera dialog's map lists: which list holds which map, the
// projection popup's (mode, type) pairs and the map target popup.
#include <array>

#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_map_fields.h"
#include "animator/elements/camera_settings.h"
#include "animator/scene/map_record.h"
#include "animator/scene/selection_set.h"
#include "base/object_list.h"

namespace {

// List, focus frame, map type, New, Delete, Replace.
constexpr std::array<std::array<std::int32_t, 6>, 4> kLists = {{
    {0, 0, 0, 0, 0, 0},
    {1062, 61, 21, 59, 60, 63},
    {1068, 67, 22, 65, 66, 69},
    {1100, 99, 9, 97, 98, 101},
}};

struct ModeType {
  std::int16_t mode;
  std::int16_t type;
};

// The index is the popup entry, and it is used in both directions, so the order has to stay that
// of the popup's items. Entry 5 is the one pair with mode 2.
constexpr std::array<ModeType, 11> kProjections = {{
    {1, 1}, {1, 2}, {1, 5}, {1, 7}, {1, 6}, {2, 11}, {1, 12}, {1, 8}, {1, 9}, {1, 13}, {1, 14},
}};

// Shown for a pair the table does not hold; as an entry it stands for the pair (1, 5).
constexpr std::int32_t kUnknownProjectionEntry = 2;

}  // namespace

// Finds the row whose column holds value and returns its answer column. The row of zeros makes 0
// answer 0. With column and answer equal it tests whether the value is in that column.
std::int32_t CameraDialogListLookup(int column, std::int32_t value, int answer) {
  if (column < 0 || column > 5 || answer < 0 || answer > 5) return 0;
  for (const auto& row : kLists)
    if (row[std::size_t(column)] == value) return row[std::size_t(answer)];
  return 0;
}

std::int32_t CameraMapListOf(const Atlas::ObjectNode* map) {
  const std::int16_t type = CameraMap_Type(map);
  return type == 21 ? 1062 : type == 22 ? 1068 : 1100;
}

std::int32_t CameraProjectionEntry(std::int16_t mode, std::int16_t type) {
  // In mode 2 the type is not looked at. In mode 1 it is searched for: type 7 gives entry 3.
  if (mode == 2) return 5;
  if (mode != 1) return kUnknownProjectionEntry;
  for (std::size_t i = 0; i < kProjections.size(); ++i)
    if (kProjections[i].mode == 1 && kProjections[i].type == type) return std::int32_t(i);
  return kUnknownProjectionEntry;
}

bool CameraProjectionOfEntry(std::int32_t entry, std::int16_t* mode, std::int16_t* type) {
  if (entry < 0 || entry >= std::int32_t(kProjections.size())) return false;
  *mode = kProjections[std::size_t(entry)].mode;
  *type = kProjections[std::size_t(entry)].type;
  return true;
}

std::int32_t CameraMapTargetEntry(const Element* camera) {
  const CameraElement* c = Camera_Record(camera);
  if (!c || c->mapTargetMode == 0) return 0;
  if (c->mapTargetMode == 1) return 1;
  if (c->mapTargetMode != 2 || !c->mapTarget || Atlas::ObjectNodeKind(c->mapTarget) != kKindSelectionSet) return 0;
  // The index counts from 1 and the popup has two items before the sets, so the second set is
  // entry 3. A target no longer in the list shows as entry 0.
  const std::int32_t n = Atlas::ObjectNodeIndexOf(SelectionSet_ListHead(), c->mapTarget);
  return n > 0 ? n + 1 : 0;
}

// The inverse of CameraMapTargetEntry: entry 3 asks for set 2. An entry past the last set changes
// nothing.
void CameraChooseMapTarget(Element* camera, std::int32_t entry) {
  if (entry <= 0) {
    CameraSetMapTarget(camera, 0, nullptr);
  } else if (entry == 1) {
    CameraSetMapTarget(camera, 1, nullptr);
  } else if (SelectionSet* set = SelectionSetAt(entry - 1)) {
    CameraSetMapTarget(camera, 2, set);
  }
}

std::int32_t CameraDialogFocusedMapList() {
  const DFWDialogCamera* d = CameraDialog();
  const std::int32_t lit = d ? d->litFrame : 0;
  return lit == 61 ? 1 : lit == 67 ? 2 : lit == 99 ? 3 : 0;
}
