#pragma once
// Face-varying indices of a group: per polygon corner, an index into the
// group's normals and one into its texture coordinates.
#include <vector>

namespace GroupSpace {

struct CornerIndexList {
  std::vector<unsigned> normalCorners;
  std::vector<unsigned> normalStarts;
  std::vector<unsigned> texCoordCorners;
  std::vector<unsigned> texCoordStarts;

  // The normal set: one run of indices into the normals per polygon.
  void AppendPolygon(int count, const unsigned* indices);
  // That polygon's run (the last one runs to the end), null past the count.
  const unsigned* GetPolygonCorners(unsigned polygon, unsigned* count) const;
  const unsigned* GetCorners(unsigned* count) const;
  unsigned GetPolygonCount() const { return static_cast<unsigned>(normalStarts.size()); }
  void ClearNormalSet();
  void Release();
};

}  // namespace GroupSpace
