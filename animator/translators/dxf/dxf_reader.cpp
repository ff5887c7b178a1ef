/*
 * Walks the groups of a DXF file and feeds points, polygons, groups and materials to the import
 * target. ReadDxf asks FindSection for the next part of interest and hands it to ReadTables or
 * ReadEntities, which call one method per table or entity. An entity ends where the next code 0
 * begins, and that group is given back so that the caller sees it. SelectLayer sets the current
 * layer, on which point numbers, polygon numbers and fallback colours depend, so points and the
 * polygon joining them must be added under the same layer.
 */
#include "animator/translators/dxf/dxf_reader.h"

#include <cstdlib>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/translator_status.h"
#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

namespace K = DXFKeyword;

constexpr const char* kDefaultLayer = "DefaultVertexLayer";
constexpr int kLayerWhite = 7;

DXFColor LayerDefault() {
  DXFColor c;
  DXFColorForIndex(kLayerWhite, c);
  return c;
}

Bab_ARGB Bytes(const DXFColor& c) {
  // Clamps to 0..255 and drops the fraction: entry 11 has green at (0 + 255) * 0.5 = 127.5, which
  // becomes 127.
  const auto byte = [](float v) { return std::uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : v); };
  return Bab_ARGB{byte(c.v[3]), byte(c.v[2]), byte(c.v[1]), byte(c.v[0])};
}

}  // namespace

// A target lacking one of the three interfaces leaves a null pointer here, and ReadDxf then reads
// no groups.
DxfReader::DxfReader(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, bool swapYZ)
    : target_(target),
      coordinates_(dynamic_cast<Bab_CoordinateTarget*>(&target)),
      polygons_(dynamic_cast<Bab_PolygonTarget*>(&target)),
      materials_(dynamic_cast<Bab_MaterialTarget*>(&target)),
      lines_(stream),
      swapYZ_(swapYZ) {}

bool DxfReader::Next(DxfGroup& g) {
  if (ended_) return false;
  if (++groupsRead_ % 64 == 0) StatusSetProgress(std::int32_t(lines_.Position()));
  return lines_.ReadGroup(g);
}

void DxfReader::ReadDxf() {
  if (!coordinates_ || !polygons_ || !materials_) return;
  // Must come first: layers_[current_] has no element until a layer exists.
  SelectLayer(kDefaultLayer);
  for (;;) {
    switch (FindSection()) {
      case kEnd: return;
      case kTables: ReadTables(); break;
      case kBlock:
      case kEntities: ReadEntities(); break;
      default: break;
    }
  }
}

DxfReader::Section DxfReader::FindSection() {
  DxfGroup g;
  while (Next(g)) {
    if (g.kind != DxfGroup::Text) continue;
    if (g.text == K::kEndOfFile) return kEnd;
    if (g.Is(0, K::kBlock)) return kBlock;
    if (!g.Is(0, K::kSection)) continue;
    if (!Next(g)) return kEnd;
    if (g.kind != DxfGroup::Text || g.code != 2) continue;
    // A section named BLOCKS matches none of these, so the loop runs on into it and stops at its
    // first BLOCK.
    if (g.text == K::kHeader) return kHeader;
    if (g.text == K::kTables) return kTables;
    if (g.text == K::kEntities) return kEntities;
    if (g.text == K::kClasses) return kClasses;
    if (g.text == K::kObjects) return kObjects;
  }
  return kEnd;
}

void DxfReader::ReadTables() {
  DxfGroup g;
  while (Next(g)) {
    if (g.Is(0, K::kEndSection)) return;
    if (g.Is(0, K::kTable)) ReadTable();
  }
}

// A layer table's entries; any other table is passed over to its end.
void DxfReader::ReadTable() {
  DxfGroup g;
  bool layers = false;
  while (Next(g)) {
    if (g.Is(0, K::kEndTable)) return;
    if (g.Is(2, K::kLayer)) layers = true;
    else if (layers && g.Is(0, K::kLayer)) ReadLayerEntry();
  }
}

void DxfReader::ReadLayerEntry() {
  DxfGroup g;
  while (Next(g)) {
    if (g.code == 0) {
      lines_.UngetGroup();
      return;
    }
    if (g.code == 2 && g.kind == DxfGroup::Text) {
      SelectLayer(g.text);
    } else if (g.code == 62) {
      EntityColor color;
      ReadColor(g, color);
      // The colour goes to the layer selected last, so the entry's name has to precede its code
      // 62.
      if (color.set) layers_[current_].color = color.color;
    }
  }
}

void DxfReader::ReadEntities() {
  DxfGroup g;
  while (Next(g)) {
    if (g.kind != DxfGroup::Text) continue;
    if (g.code == 2) {
      // The name group of a block selects a layer of that name, which takes the entities after it
      // that carry no code 8.
      SelectLayer(g.text);
    } else if (g.code != 0) {
      continue;
    } else if (g.text == K::k3DFace) {
      Read3DFace();
    } else if (g.text == K::kPolyline) {
      ReadPolyline();
    } else if (g.text == K::kLine || g.text == K::k3DLine) {
      ReadLine();
    } else if (g.text == K::kEndSection || g.text == K::kEndBlock) {
      return;
    } else if (g.text == K::kEndOfFile) {
      // Makes Next fail from here on, which ends this loop and then ReadDxf through FindSection.
      ended_ = true;
    }
  }
}

// 62: a table entry; 256 (by layer) and 0 (by block, whose group is the
// current layer inside a block) leave the entity to its layer's colour;
// a negative number is a layer that is off and keeps its colour.
void DxfReader::ReadColor(const DxfGroup& g, EntityColor& out) const {
  const long index = std::labs(long(g.integer));
  // Returning early leaves out as it was; -3 passes as 3, which is green.
  if (index < 1 || index >= kDXFColorCount) return;
  DXFColorForIndex(int(index), out.color);
  out.set = true;
}

void DxfReader::SelectLayer(const std::string& name) {
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (layers_[i].name != name) continue;
    current_ = i;
    target_.SelectGroup(layers_[i].groupId);
    materials_->SetCurrentMaterial(layers_[i].groupId);
    return;
  }
  Layer layer;
  layer.name = name;
  layer.color = LayerDefault();
  // The id equals the layer's place in layers_, so it also indexes the two counter vectors, grown
  // below.
  layer.groupId = int(layers_.size());
  Bab_Material material;
  material.name = name;
  const DXFColor& c = layer.color;
  material.diffuseColor = Bab_ColorARGB{c.v[3] / 255.0f, c.v[2] / 255.0f, c.v[1] / 255.0f, c.v[0] / 255.0f};
  material.flgcBit7Clear = 1;
  materials_->AddMaterial(material);
  materials_->SetCurrentMaterial(layer.groupId);
  target_.SelectGroup(layer.groupId);
  target_.SetGroupName(name.c_str());
  layers_.push_back(layer);
  current_ = layers_.size() - 1;
  pointCounts_.resize(layers_.size(), 0);
  polygonCounts_.resize(layers_.size(), 0);
}

int DxfReader::AddPoint(double x, double y, double z) {
  const int id = layers_[current_].groupId;
  // Points are numbered from 0 within each group, so the result is meaningful only together with
  // this layer.
  const int index = pointCounts_[id]++;
  if (swapYZ_) coordinates_->SetPoint(index, x, z, y);
  else coordinates_->SetPoint(index, x, y, z);
  return index;
}

void DxfReader::AddPolygon(const std::vector<unsigned long>& points, const EntityColor& color) {
  const int id = layers_[current_].groupId;
  polygons_->AddPolygon(polygonCounts_[id]++, points, Bytes(color.set ? color.color : layers_[current_].color));
}

// The entity's next group up to the next entity (given back): its layer and
// colour groups are taken here, the others handed out.
bool DxfReader::NextInEntity(DxfGroup& g, EntityColor& color) {
  while (Next(g)) {
    if (g.code == 0) {
      lines_.UngetGroup();
      return false;
    }
    if (g.code == 8 && g.kind == DxfGroup::Text) SelectLayer(g.text);
    else if (g.code == 62) ReadColor(g, color);
    else return true;
  }
  return false;
}

// Corners are held back until the entity ends, since a code 8 or 62 may follow them. The code
// gives the place: 23 is corner 3, axis 1. Nine coordinates make a triangle and twelve a
// quadrilateral; ten are refused as incomplete, six as too few.
void DxfReader::Read3DFace() {
  double corners[4][3] = {};
  int count = 0;
  EntityColor color;
  DxfGroup g;
  while (NextInEntity(g, color)) {
    if (g.kind == DxfGroup::Float) {
      // At most four corners: coordinates past the twelfth are ignored.
      if (count < 12) corners[g.code % 10][g.code / 10 - 1] = g.real;
      ++count;
    }
  }
  count = std::min(count, 12);
  if (count < 9) throw Bab_FormatErrorX("Not enough coordinates in 3DFACE");
  if (count % 3) throw Bab_FormatErrorX("Missing dimension(s) in coordinate");
  std::vector<unsigned long> points;
  for (int i = 0; i < count / 3; ++i)
    points.push_back(static_cast<unsigned long>(AddPoint(corners[i][0], corners[i][1], corners[i][2])));
  AddPolygon(points, color);
}

void DxfReader::ReadLine() {
  double ends[2][3] = {};
  int count = 0;
  EntityColor color;
  DxfGroup g;
  while (NextInEntity(g, color)) {
    // Only ends 0 and 1 count, codes 10 and 11 with their y and z; a code 12 or 13 would fall
    // outside the array.
    if (g.kind == DxfGroup::Float && g.code % 10 <= 1) {
      if (count < 6) ends[g.code % 10][g.code / 10 - 1] = g.real;
      ++count;
    }
  }
  count = std::min(count, 6);
  if (count < 6) throw Bab_FormatErrorX("Not enough coordinates in 3DLINE");
  const unsigned long a = static_cast<unsigned long>(AddPoint(ends[0][0], ends[0][1], ends[0][2]));
  const unsigned long b = static_cast<unsigned long>(AddPoint(ends[1][0], ends[1][1], ends[1][2]));
  AddPolygon({a, b}, color);
}

// Each VERTEX adds a point as it is read, so the edges need only the first number and the count.
// With first 5 and three vertices the edges are 5-6 and 6-7, plus 7-5 when flag 1 is set. In a
// polyface (flag 64) ReadVertex has already added the faces, and no edges follow.
void DxfReader::ReadPolyline() {
  int flags = 8;  // three-dimensional
  EntityColor color;
  int first = PointCount();
  int vertices = 0;
  DxfGroup g;
  while (Next(g)) {
    if (g.code == 0 && g.kind == DxfGroup::Text && g.text == K::kVertex) {
      ReadVertex(first, vertices);
      ++vertices;
    } else if (g.code == 0) {
      // SEQEND; an entity that follows a polyline without one is read as
      // the next entity.
      if (g.text != K::kSequenceEnd) lines_.UngetGroup();
      break;
    } else if (g.code == 8 && g.kind == DxfGroup::Text) {
      SelectLayer(g.text);
      first = PointCount();
    } else if (g.code == 70) {
      flags = g.integer;
    } else if (g.code == 62) {
      ReadColor(g, color);
    }
  }
  const bool closed = flags & 1;
  const bool polyface = flags & 64;
  // The edges join the polyline's own points, all in the current group.
  if (polyface || vertices == 0 || first + vertices > PointCount()) return;
  for (int i = 0; i + 1 < vertices; ++i)
    AddPolygon({static_cast<unsigned long>(first + i), static_cast<unsigned long>(first + i + 1)}, color);
  if (closed && vertices > 1)
    AddPolygon({static_cast<unsigned long>(first + vertices - 1), static_cast<unsigned long>(first)}, color);
}

void DxfReader::ReadVertex(int firstPoint, int vertices) {
  double p[3] = {};
  int flags = 32;
  EntityColor color;
  std::vector<long long> face;
  DxfGroup g;
  while (NextInEntity(g, color)) {
    if (g.code == 70) flags = g.integer;
    else if (g.code >= 71 && g.code <= 74) face.push_back(std::llabs((long long)g.integer));
    else if (g.code == 10 || g.code == 20 || g.code == 30) p[g.code / 10 - 1] = g.real;
  }
  // Face records add their point too, which keeps record n at firstPoint + n - 1 within one layer.
  AddPoint(p[0], p[1], p[2]);
  // 128 alone is a face; 192 (128 + 64) is a vertex of the mesh, and the default 32 also rules a
  // face out.
  const bool faceRecord = (flags & 128) && !(flags & 64) && !(flags & 32);
  if (!faceRecord || face.empty()) return;
  // Index i names the polyline's i-th vertex; 0, or one past the vertices
  // read, drops the face, and so does a point the current layer lacks (a
  // code 8 may have moved the record to another layer than its polyline's).
  std::vector<unsigned long> points;
  for (long long v : face) {
    if (v < 1 || v > vertices || firstPoint + v - 1 >= PointCount()) return;
    // With firstPoint 10, index 4 is point 13.
    points.push_back(static_cast<unsigned long>(firstPoint + v - 1));
  }
  AddPolygon(points, color);
}

}  // namespace BabelLib
