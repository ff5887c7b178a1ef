// The LWO2 reader: a root group named after the file, one child group per
// surface tag filled layer by layer, texture coordinates from 'TXUV' vertex
// maps ('VMAD' entries win over 'VMAP' ones), materials without textures.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_export_source.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/chunk_streams.h"
#include "animator/translators/group.h"
#include "animator/translators/lightwave/fm_lightwave_importer.h"
#include "animator/translators/lightwave/lightwave_data.h"
#include "animator/translators/lightwave/lightwave_surface.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_status.h"
#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

using Atlas::MakeFourCC;
using Point = TW_Point3<float>;

constexpr float kDegreesPerRadian = 57.29578f;

// One 'VMAD' value for one corner of a polygon. The entries of a polygon form a linked list
// through indexes into entries_, with heads_ naming the newest entry and -1 ending the chain.
struct DiscontinuousEntry {
  unsigned slot;
  int next;
  Point uvw;
};

// A run of count corners in layerCorners_, beginning at start. Its place in layerPolygons_ is the
// polygon number that tags and vertex maps use.
struct LayerPolygon {
  unsigned start;
  unsigned count;
  bool inRange;  // every corner names a point of the layer
};

// Reads one FORM into the target. Chunks first collect in the layer vectors, where corners name
// layer points, and tagged_ remembers which group a polygon goes to. FlushLayer moves the tagged
// polygons into their groups and renumbers their points, at each 'LAYR' and once at the end.
// Points have to come before polygons, polygons before their tags and 'VMAD' entries, and 'TAGS'
// before surfaces, since an entry naming something not read yet is dropped or left unused.
class LWO2Reader {
 public:
  LWO2Reader(Bab_ImportTarget& target, Atlas::Strm_Stream& stream) : target_(target), a_{&stream, 0} {}
  void ReadObject(std::uint32_t formSize);

 private:
  void ReadChunks(std::uint32_t formSize);
  void ReadPolygons(LightwaveData& d);
  void ReadTags(LightwaveData& d);
  void ReadPolygonTags(LightwaveData& d);
  void ReadSurface(LightwaveData& d);
  void ReadVertexMap(LightwaveData& d);
  void ReadDiscontinuousVertexMap(LightwaveData& d);
  void EnsureGroup(int id);
  void FlushLayer();
  void AssignTexCoords(GroupSpace::Group& group, unsigned first);
  const Point* FindDiscontinuousEntry(unsigned polygon, unsigned slot) const;
  void PruneEmptyGroups();
  // The pointer is good until layerCorners_ next grows or is cleared.
  const unsigned long* Corners(unsigned polygon) const { return layerCorners_.data() + layerPolygons_[polygon].start; }

  Bab_ImportTarget& target_;
  Strm_ByteOrderAdapter a_;
  std::vector<Point> points_;
  // Empty until a 'TXUV' vertex map is read for the layer, then one entry per point read so far.
  std::vector<Point> pointTexCoords_;
  std::vector<std::uint8_t> pointHasTexCoord_;
  // Holds the corners of the layer's polygons end to end, as layer point indexes. FlushLayer does
  // not rewrite them, which AssignTexCoords relies on.
  std::vector<unsigned long> layerCorners_;
  std::vector<LayerPolygon> layerPolygons_;
  // Indexed by group id, so PruneEmptyGroups erases an entry when it removes a group.
  std::vector<Bab_Material> materials_;
  // Per group, how many polygons and points are already final. Polygons from the base on still
  // name layer points until FlushLayer has renumbered them.
  std::vector<unsigned> polygonBases_;
  std::vector<unsigned> pointBases_;
  struct TaggedPolygon {
    int group;
    unsigned polygon;
  };
  std::vector<TaggedPolygon> tagged_;
  std::vector<DiscontinuousEntry> entries_;
  std::vector<int> heads_;
};

// The order of the steps matters: no 'LAYR' follows the last layer, so it is flushed here; pruning
// looks at the points that flush added; and materials go out last because pruning removes entries
// from them.
void LWO2Reader::ReadObject(std::uint32_t formSize) {
  // Groups an earlier FORM of the file filled keep what they hold and the
  // material it gave them: this FORM's layers append after it.
  const int earlierGroups = target_.GetGroupCount();
  for (int id = 0; id < earlierGroups; ++id) {
    const GroupSpace::Group* group = target_.GetGroup(id);
    polygonBases_.push_back(group ? unsigned(group->polygonStarts->items.size()) : 0);
    pointBases_.push_back(group ? unsigned(group->points->items.size()) : 0);
  }
  ReadChunks(formSize);
  FlushLayer();
  PruneEmptyGroups();
  auto* materials = dynamic_cast<Bab_MaterialTarget*>(&target_);
  if (materials && dynamic_cast<Bab_ExportSource*>(&target_))
    for (std::size_t k = std::size_t(earlierGroups); k < materials_.size(); ++k) materials->AddMaterial(materials_[k]);
}

void LWO2Reader::ReadChunks(std::uint32_t formSize) {
  WalkLightwaveChunks(a_, formSize, [&](FourCC id, LightwaveData& d) {
    switch (id) {
      case MakeFourCC("LAYR"):
        // Flushed before anything is cleared, since the flush still looks up the layer's points,
        // corners and texture coordinates. It empties tagged_ itself.
        FlushLayer();
        points_.clear();
        pointTexCoords_.clear();
        pointHasTexCoord_.clear();
        layerCorners_.clear();
        layerPolygons_.clear();
        entries_.clear();
        heads_.clear();
        break;
      case MakeFourCC("PNTS"): ReadLightwavePoints(d, points_); break;
      case MakeFourCC("POLS"): ReadPolygons(d); break;
      case MakeFourCC("PTAG"): ReadPolygonTags(d); break;
      case MakeFourCC("TAGS"): ReadTags(d); break;
      case MakeFourCC("SURF"): ReadSurface(d); break;
      case MakeFourCC("VMAP"): ReadVertexMap(d); break;
      case MakeFourCC("VMAD"): ReadDiscontinuousVertexMap(d); break;
      default: break;
    }
  });
}

// Faces and patches; any other polygon type (curves, bones) ends the chunk.
// A polygon naming a point not read yet keeps its number, so that the tags
// name the right polygons, but is never used.
void LWO2Reader::ReadPolygons(LightwaveData& d) {
  const FourCC type = d.Id();
  while (!d.AtEnd()) {
    // The low ten bits are the corner count and the upper six are flags: 0x0404 has 4 corners.
    const unsigned count = d.U2() & 0x3FF;
    if (count == 0) continue;
    if (type != MakeFourCC("FACE") && type != MakeFourCC("PTCH")) return;
    LayerPolygon p{unsigned(layerCorners_.size()), count, true};
    for (unsigned k = 0; k < count; ++k) {
      const std::uint32_t index = d.VX();
      // Once false it stays false for the polygon. The index is stored all the same, so that the
      // run keeps its count corners.
      p.inRange = p.inRange && index < points_.size();
      layerCorners_.push_back(index);
    }
    layerPolygons_.push_back(p);
  }
}

// Grows the per-group vectors along with the target's groups, so that a group id can index them. A
// new group starts with bases of 0.
void LWO2Reader::EnsureGroup(int id) {
  target_.SelectGroup(id);
  const std::size_t n = std::size_t(std::max(0, target_.GetGroupCount()));
  if (materials_.size() < n) materials_.resize(n);
  if (polygonBases_.size() < n) polygonBases_.resize(n, 0);
  if (pointBases_.size() < n) pointBases_.resize(n, 0);
}

// Each tag becomes a new group under the root, in file order. The root is made first when the
// target is empty, so in that case tag 0 becomes group 1.
void LWO2Reader::ReadTags(LightwaveData& d) {
  if (target_.GetGroupCount() == 0) {
    EnsureGroup(0);
    if (GroupSpace::Group* root = target_.GetGroup(0)) root->name = ImportSettingsGet().importSourceName;
  }
  while (!d.AtEnd()) {
    std::string tag;
    d.Name(tag);
    const int e = target_.GetGroupCount();
    EnsureGroup(e);
    if (GroupSpace::Group* g = target_.GetGroup(e)) {
      g->name = tag;
      g->parentId = 0;
    }
  }
}

void LWO2Reader::ReadPolygonTags(LightwaveData& d) {
  if (d.Id() != MakeFourCC("SURF")) return;
  while (!d.AtEnd()) {
    const std::uint32_t polygon = d.VX();
    const int g = d.U2() + 1;
    // Polygons with a corner out of range are dropped here; FlushLayer indexes points_ without a
    // check and depends on that.
    if (g >= target_.GetGroupCount() || polygon >= layerPolygons_.size() || !layerPolygons_[polygon].inRange) continue;
    // The group takes it when the layer is flushed, so that a file that
    // fails later leaves no polygon naming layer points.
    tagged_.push_back({g, polygon});
  }
}

// Finds the first group whose name equals the surface's and fills the material of the same index.
// Without a material target or a matching group the chunk is passed over.
void LWO2Reader::ReadSurface(LightwaveData& d) {
  if (!dynamic_cast<Bab_MaterialTarget*>(&target_)) return;
  std::string name;
  d.Name(name);
  int i = -1;
  for (int id = 0; id < target_.GetGroupCount() && i < 0; ++id)
    if (const GroupSpace::Group* g = target_.GetGroup(id); g && g->name == name) i = id;
  if (i < 0) return;
  if (materials_.size() <= std::size_t(i)) materials_.resize(std::size_t(i) + 1);
  Bab_Material& m = materials_[std::size_t(i)];
  m.name = name;
  LightwaveSurfaceBegin(m);
  std::uint16_t flagWord = 0;
  std::string source;
  // The second name is read to get past it and is not used.
  d.Name(source);
  while (!d.AtEnd()) {
    StatusSetProgress(std::int32_t(d.Position()));
    const FourCC id = d.Id();
    const std::uint16_t size = d.U2();
    if (size > d.Left()) throw Bab_FormatErrorX("Bad chunk size");
    // Shares the stream position with d, but its own end stops a value from running into the next
    // sub-chunk. SkipToEnd below passes whatever no branch has read, unknown ids included.
    LightwaveData sub(a_, d.Position() + size);
    if (!ReadLightwaveSurfaceValue(id, sub, LightwaveLevels::kFloats, m, flagWord)) {
      if (id == MakeFourCC("COLR")) {
        m.diffuseColor.r = sub.F4();
        m.diffuseColor.g = sub.F4();
        m.diffuseColor.b = sub.F4();
        m.diffuseColor.a = 1.0f;
        m.diffuseAlpha = 0;
      } else if (id == MakeFourCC("SMAN")) {
        m.maxSmoothingAngle = sub.F4();
        // The material keeps radians, the group gets degrees: 1.5 becomes about 85.9.
        if (GroupSpace::Group* g = target_.GetGroup(i)) g->SetSmoothingAngle(m.maxSmoothingAngle * kDegreesPerRadian);
      }
    }
    sub.SkipToEnd();
  }
  LightwaveSurfaceFinish(m, flagWord, name);
}

// Stores one coordinate per point, so a later map overwrites an earlier one for the points it
// names. Values past the third are read to keep the stream in step but not stored.
void LWO2Reader::ReadVertexMap(LightwaveData& d) {
  if (d.Id() != MakeFourCC("TXUV")) return;
  const std::uint16_t dimension = d.U2();
  if (dimension == 0) return;
  std::string name;
  d.Name(name);
  if (pointTexCoords_.size() < points_.size()) {
    pointTexCoords_.resize(points_.size());
    pointHasTexCoord_.resize(points_.size(), 0);
  }
  while (!d.AtEnd()) {
    const std::uint32_t point = d.VX();
    if (point >= pointTexCoords_.size()) {
      std::printf("polyIndex %d (%ld)\n", int(point), long(pointTexCoords_.size()));
      // The values still have to be passed, 8 bytes for a dimension of 2, or the next entry would
      // be read from the middle of this one.
      d.Skip(4u * dimension);
      continue;
    }
    Point& uvw = pointTexCoords_[point];
    for (unsigned k = 0; k < dimension; ++k) {
      const float v = d.F4();
      if (k == 0) {
        uvw.x = v;
        pointHasTexCoord_[point] = 1;
      } else if (k == 1) {
        uvw.y = v;
      } else if (k == 2) {
        uvw.z = v;
      }
    }
  }
}

// Ties each value to a corner of one polygon, so that a point shared by several polygons can have
// a different coordinate in each.
void LWO2Reader::ReadDiscontinuousVertexMap(LightwaveData& d) {
  if (d.Id() != MakeFourCC("TXUV")) return;
  const std::uint16_t dimension = d.U2();
  if (dimension == 0) return;
  std::string name;
  d.Name(name);
  while (!d.AtEnd()) {
    const std::uint32_t point = d.VX();
    const std::uint32_t polygon = d.VX();
    float v[3] = {};
    // All values are read before the entry is judged, so that the tests below can drop it with the
    // stream already at the next entry.
    for (unsigned k = 0; k < dimension; ++k) {
      const float value = d.F4();
      if (k < 3) v[k] = value;
    }
    if (polygon >= layerPolygons_.size()) continue;
    const unsigned long* corners = Corners(polygon);
    const unsigned count = layerPolygons_[polygon].count;
    // Corners 7, 3, 9 with point 3 give slot 1. A point that occurs twice matches its first
    // corner, and one that is absent gives count.
    const unsigned slot = unsigned(std::find(corners, corners + count, point) - corners);
    if (slot == count) continue;
    if (heads_.size() <= polygon) heads_.resize(polygon + 1, -1);
    // Put at the front of the polygon's chain, so FindDiscontinuousEntry meets the latest value
    // for a corner first.
    entries_.push_back({slot, heads_[polygon], {v[0], v[1], v[2]}});
    heads_[polygon] = int(entries_.size()) - 1;
  }
}

// heads_ reaches just to the highest polygon with an entry, so a higher number means none. On
// nullptr AssignTexCoords turns to the per-point coordinate.
const Point* LWO2Reader::FindDiscontinuousEntry(unsigned polygon, unsigned slot) const {
  if (polygon >= heads_.size()) return nullptr;
  for (int at = heads_[polygon]; at >= 0; at = entries_[std::size_t(at)].next)
    if (entries_[std::size_t(at)].slot == slot) return &entries_[std::size_t(at)].uvw;
  return nullptr;
}

// The polygons this layer gave each group name layer points: they become
// the group's own, only those used, after the points of earlier layers.
void LWO2Reader::FlushLayer() {
  // The material slot holds the layer polygon until the layer's groups are
  // pruned.
  const BabelLib::Bab_ARGB white{255, 255, 255, 255};
  for (const TaggedPolygon& p : tagged_)
    if (GroupSpace::Group* group = target_.GetGroup(p.group))
      group->AddPolygonPoints(layerPolygons_[p.polygon].count, Corners(p.polygon), white, int(p.polygon));
  tagged_.clear();
  const int groups = target_.GetGroupCount();
  for (int i = 0; i < groups; ++i) {
    GroupSpace::Group* group = target_.GetGroup(i);
    if (!group || std::size_t(i) >= polygonBases_.size()) continue;
    const unsigned polygonBase = polygonBases_[std::size_t(i)];
    const unsigned pointBase = pointBases_[std::size_t(i)];
    std::vector<unsigned long>& all = group->polygonPoints->items;
    // This layer added nothing to the group, so its bases stay.
    if (polygonBase >= group->polygonStarts->items.size()) continue;
    // Corners from here to the end still hold layer indexes; those before it are final and must
    // not be renumbered again.
    const unsigned from = group->polygonStarts->items[polygonBase];
    if (from >= all.size()) continue;
    const auto first = all.begin() + from;
    // The table spans just the indexes between the lowest and highest in use, so a group using a
    // few points high up in a large layer does not need an entry for each layer point.
    const unsigned long lowest = *std::min_element(first, all.end());
    const unsigned long highest = *std::max_element(first, all.end());
    std::vector<unsigned> used(highest - lowest + 1, 0);
    for (auto it = first; it != all.end(); ++it) used[*it - lowest] = 1;
    // used[k] becomes the number of used points below lowest + k.
    unsigned below = 0;
    std::vector<unsigned long> layerIndex;
    for (std::size_t k = 0; k < used.size(); ++k) {
      const bool isUsed = used[k] != 0;
      used[k] = below;
      if (isUsed) {
        ++below;
        layerIndex.push_back(lowest + k);
      }
    }
    // With a pointBase of 10, corners 5, 9, 5, 7 become 10, 12, 10, 11, and layerIndex holds 5, 7,
    // 9, the layer points copied to 10, 11 and 12 below.
    for (auto it = first; it != all.end(); ++it) *it = pointBase + used[*it - lowest];
    for (std::size_t k = 0; k < layerIndex.size(); ++k) group->SetPoint(int(pointBase + k), points_[layerIndex[k]]);
    if (!pointTexCoords_.empty() || !heads_.empty()) AssignTexCoords(*group, polygonBase);
    // From here the layer's polygons and points count as final, and the next layer appends after
    // them.
    polygonBases_[std::size_t(i)] = unsigned(group->polygonStarts->items.size());
    pointBases_[std::size_t(i)] = unsigned(group->points->items.size());
  }
}

// Gives each corner a texture coordinate of its own, numbered on from those the group has. A
// 'VMAD' entry is tried first, then the point's 'VMAP' value. Corners come from layerCorners_,
// because the group's own have been renumbered by now.
void LWO2Reader::AssignTexCoords(GroupSpace::Group& group, unsigned first) {
  if (!group.GetCornerIndices()) group.SetCornerIndices(new GroupSpace::CornerIndexList());
  GroupSpace::CornerIndexList& list = *group.GetCornerIndices();
  unsigned e = unsigned(group.texCoords->items.size());
  bool firstVertex = true;
  const unsigned polygons = unsigned(group.polygonStarts->items.size());
  for (unsigned j = first; j < polygons; ++j) {
    // The material slot still holds the layer polygon number that FlushLayer stored there.
    const unsigned p = unsigned(group.GetPolygonMaterial(int(j)));
    if (p >= layerPolygons_.size()) continue;
    const unsigned long* corners = Corners(p);
    const unsigned count = layerPolygons_[p].count;
    std::vector<unsigned> texPolygon(count);
    for (unsigned k = 0; k < count; ++k) {
      Point uvw;
      if (const Point* found = FindDiscontinuousEntry(p, k)) uvw = *found;
      else if (corners[k] < pointTexCoords_.size()) uvw = pointTexCoords_[corners[k]];
      else if (firstVertex) return;
      group.SetTexCoord(int(e), uvw);
      texPolygon[k] = e++;
      firstVertex = false;
    }
    // The start is noted before the corners are appended: a quad followed by a triangle in a new
    // list gives starts 0 and 4.
    list.texCoordStarts.push_back(unsigned(list.texCoordCorners.size()));
    list.texCoordCorners.insert(list.texCoordCorners.end(), texPolygon.begin(), texPolygon.end());
  }
}

// Removes groups without points or children. Group 0, the root, is judged first, while its
// children are still there.
void LWO2Reader::PruneEmptyGroups() {
  const int n = target_.GetGroupCount();
  int kept = 0;
  for (int j = 0; j < n; ++j) {
    GroupSpace::Group* group = target_.GetGroup(j);
    if (!group) continue;
    if (!group->points->items.empty() || target_.CountChildGroups(j, false) > 0) {
      // Also replaces the layer polygon numbers that FlushLayer left in the material slots.
      group->SetAllPolygonMaterials(kept++);
    } else {
      target_.RemoveGroup(j);
      // Materials kept so far fill the entries below kept, so the removed group's is at kept
      // itself. With groups 0 to 3 and group 2 empty, entry 2 is erased and group 3 gets material
      // 2.
      if (std::size_t(kept) < materials_.size()) materials_.erase(materials_.begin() + kept);
    }
  }
}

}  // namespace

// formSize_ is cleared before reading, so that a second call without a new size returns at once,
// even when this one has thrown.
void Fm_LightwaveLWO2Importer::Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions&) {
  if (formSize_ == 0) return;
  const std::uint32_t size = formSize_;
  formSize_ = 0;
  LWO2Reader(target, stream).ReadObject(size);
}

}  // namespace BabelLib
