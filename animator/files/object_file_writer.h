#pragma once
// Writing elements as an object file: FORM '3DFL' with the file header and
// one FORM per camera, light, group, effector, smoke and force.
#include <cstdint>
#include <vector>

namespace Atlas {
class FS_Locator;
}
struct Element;
struct FileInfoRecord;

enum ObjectListKind : std::int32_t {
  // The chosen elements, each followed by its hierarchy below (every root's
  // tree when none is chosen), with their child and descendant counts.
  kObjectListHierarchy = 1,
  // The elements in the order given, with counts 0.
  kObjectListGiven = 2,
};

struct ObjectListEntry {
  Element* element = nullptr;
  std::int32_t childCount = 0;
  std::int32_t descendantCount = 0;
};

std::vector<ObjectListEntry> BuildObjectList(const std::vector<Element*>& elements, std::int32_t listKind);

// Totals of the groups (coordinates, polygons), the box of the groups and
// effectors, and the object count of groups, effectors, smoke and forces.
void BuildFileInfo(FileInfoRecord& info, const std::vector<ObjectListEntry>& list);

// Writes the object file through a safe save; false, with nothing written,
// for an empty list.  A failure raises and leaves the target as it was.
// The options are the export options word of the group writer.
bool WriteObjectFile(const Atlas::FS_Locator& target, const std::vector<Element*>& elements,
                     std::int32_t listKind, std::uint32_t options);
