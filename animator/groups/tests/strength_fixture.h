/*
 * Builds a group in memory and records what the tools report to undo. StrengthGroup links a group
 * node to a mesh it holds itself; vertices go in first, because grids number their corners from
 * the current count and filled maps take their length from it. StrengthUndoLog stands in as the
 * undo service for as long as it lives, so a test creates it before the edit it wants to observe.
 */
#pragma once
// Groups with a display mesh and strength maps, without a scene: what the
// strength tools read.
#include <initializer_list>
#include <memory>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/groups/group_map_entries.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/undo_services.h"

class StrengthGroup {
 public:
  StrengthGroup() {
    Atlas::ObjectNodeInit(&g, kKindGroup, kStorageFull);
    g.mesh = &mesh;
    mesh.vertices = std::make_unique<CVertexListVec<Fxyz>>();
    mesh.faceSet = std::make_unique<PolygonSet>();
  }
  // The mesh is a member declared after g and therefore destroyed before it, so the pointer is
  // cleared while both still exist. Maps made through Map() are freed here; a list hung on
  // g.strengthMaps is not, and stays the test's job.
  ~StrengthGroup() {
    for (GroupMapEntry* map : maps_) FreeGroupMapEntry(map);
    g.mesh = nullptr;
  }
  // A copy would point at the other object's mesh and free the same maps a second time.
  StrengthGroup(const StrengthGroup&) = delete;
  StrengthGroup& operator=(const StrengthGroup&) = delete;

  std::int32_t AddVertex(float x, float y, float z) {
    Items().push_back({x, y, z});
    return std::int32_t(Items().size()) - 1;
  }
  // Corners are passed on unchecked, which lets tests build polygons that refer to missing
  // vertices.
  void AddPolygon(std::vector<std::int32_t> corners) {
    mesh.faceSet->Add(corners, {0, 0, 0, 0}, 0, Fxyz{0, 0, 1});
  }
  // nx by ny vertices in the z = 0 plane, spaced 1 apart, row by row from
  // the origin, with the quads between them; answers the first vertex.
  std::int32_t AddGrid(std::int32_t nx, std::int32_t ny, float x0 = 0, float y0 = 0) {
    const std::int32_t first = std::int32_t(Items().size());
    for (std::int32_t j = 0; j < ny; ++j)
      for (std::int32_t i = 0; i < nx; ++i) AddVertex(x0 + float(i), y0 + float(j), 0);
    // A 3 by 2 grid starting at vertex 0 gives quads 0 1 4 3 and 1 2 5 4. With ny = 1 there are
    // vertices but no polygons.
    for (std::int32_t j = 0; j + 1 < ny; ++j)
      for (std::int32_t i = 0; i + 1 < nx; ++i) {
        const std::int32_t a = first + j * nx + i;
        AddPolygon({a, a + 1, a + nx + 1, a + nx});
      }
    return first;
  }
  // The list may be shorter than the vertices; nothing here pads it.
  void SetNormals(std::initializer_list<Fxyz> normals) {
    auto list = std::make_unique<CVertexListVec<Fxyz>>();
    list->Items().assign(normals);
    mesh.vertexNormals = std::move(list);
  }
  void SetUVs(const std::vector<Fxyz>& uvs) {
    auto list = std::make_unique<CVertexListVec<Fxyz>>();
    list->Items() = uvs;
    UVListEntrySetList(mesh.textureVertices[0], std::move(list));
  }
  // A strength map with one byte per vertex so far.
  GroupMapEntry* Map(std::vector<std::uint8_t> bytes) {
    // The map is not linked into g.strengthMaps. The fixture keeps ownership, so callers must not
    // free it.
    GroupMapEntry* map = NewStrengthMap(&g, FWStr<31>("map"), 0, 1, std::int32_t(bytes.size()));
    map->data = std::move(bytes);
    maps_.push_back(map);
    return map;
  }
  // Sized by the vertices present at the call; ones added later have no byte.
  GroupMapEntry* Map(std::uint8_t fill) { return Map(std::vector<std::uint8_t>(Items().size(), fill)); }
  // The cast is unchecked and relies on the constructor having stored exactly this list type.
  std::vector<Fxyz>& Items() { return static_cast<CVertexListVec<Fxyz>*>(mesh.vertices.get())->Items(); }

  GroupElement g;
  GroupDisplayMesh mesh;

 private:
  std::vector<GroupMapEntry*> maps_;
};

// The undo steps taken, with the bytes each recorded for an object.
class StrengthUndoLog : public UndoServices {
 public:
  struct Record {
    Atlas::ObjectNode* object;
    std::int32_t field;
    std::vector<std::uint8_t> bytes;
  };
  StrengthUndoLog() { Undo::Install(this); }
  // Leaves no service installed instead of restoring an earlier one, so two logs must not overlap.
  ~StrengthUndoLog() override { Undo::Install(nullptr); }
  void Undo_RecordKeyChange(Element*, std::int32_t, std::int16_t, std::int32_t) override {}
  void Undo_RecordChannel(Element*, std::int32_t) override {}
  void Undo_RecordChannelKeys(Element*, std::int32_t) override {}
  void Undo_RecordChannelCurrentValue(Element*, std::int32_t) override {}
  void Undo_RecordChannelFlags(Element*, std::int32_t) override {}
  void Undo_RecordChannelTree(Channel*, std::int16_t, std::int16_t) override {}
  void Undo_RecordWholeChannel(Element*, std::int32_t) override {}
  bool Undo_IsRecording() override { return open_; }
  void Undo_BeginStep() override {
    open_ = true;
    ++steps;
  }
  void Undo_EndStep() override { open_ = false; }
  void Undo_MarkUnavailable() override {}
  void Undo_RecordCreation(Atlas::ObjectNode*) override {}
  void Undo_RecordLayerSets(UndoSerializable&) override {}
  void Undo_RecordObject(Atlas::ObjectNode* object, std::int32_t field, std::int32_t size, const void* data) override {
    // The bytes are copied at once, since the caller goes on to change the buffer they came from.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    records.push_back({object, field, std::vector<std::uint8_t>(bytes, bytes + size)});
  }
  void Undo_RecordChannelsByType(Element*, std::int16_t, std::int32_t, std::int16_t, std::int16_t) override {}

  std::vector<Record> records;
  int steps = 0;

 private:
  bool open_ = false;
};
