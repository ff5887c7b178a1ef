#pragma once
// The OBJ importer's building steps after the file is read: every group gets
// its own compact copy of the points, normals and texture coordinates its
// polygons use, then groups left empty, and containers of a single group,
// are removed.
#include <functional>
#include <vector>

namespace BabelLib {

class Bab_ImportTarget;

// The file's global lists, three floats per entry.
struct ObjLists {
  std::vector<float> points;
  std::vector<float> normals;
  std::vector<float> texCoords;
};

// Calls `step` with 1, 2 and 3 after the points, normals and texture
// coordinates; the lists are emptied.
void DistributeObjLists(Bab_ImportTarget& target, ObjLists& lists, const std::function<void(int)>& step);
void PruneObjGroups(Bab_ImportTarget& target);

}  // namespace BabelLib
