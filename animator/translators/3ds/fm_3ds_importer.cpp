/*
 * Reads a 3D Studio file by walking its nested chunks and passing groups, points, texture
 * coordinates, faces and materials to an import target. A chunk starts with a 2-byte id and a
 * 4-byte length that includes those 6 bytes. The loops take one child at a time, read it if the id
 * is known and then jump to its end, so unknown chunks and unread bytes are skipped. The target's
 * optional interfaces are found by cast, and data for an absent one is not read. Damaged sizes and
 * references raise a format error.
 */
#include "animator/translators/3ds/fm_3ds_importer.h"

#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/chunk_streams.h"
#include "animator/translators/translator_status.h"
#include "base/files/strm_stream.h"

namespace BabelLib {

namespace {

constexpr std::uint16_t kMain = 0x4D4D, kVersion = 0x0002, kEditor = 0x3D3D, kObject = 0x4000, kMesh = 0x4100,
                        kPoints = 0x4110, kFaces = 0x4120, kFaceMaterials = 0x4130, kTexCoords = 0x4140,
                        kMaterial = 0xAFFF, kMaterialName = 0xA000, kAmbient = 0xA010, kDiffuse = 0xA020,
                        kSpecular = 0xA030, kTransparency = 0xA050;
constexpr std::size_t kNameLimit = 31;

[[noreturn]] void BadSize() { throw Bab_FormatErrorX("Bad chunk size in 3DS file"); }

struct Chunk {
  std::uint16_t id = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

struct Face {
  std::uint16_t corners[3];
  // Index into the reader's material list; -1 while no material list names the face.
  int material = -1;
};

class ThreeDsReader {
 public:
  ThreeDsReader(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, bool swapYZ)
      : target_(target),
        coordinates_(dynamic_cast<Bab_CoordinateTarget*>(&target)),
        polygons_(dynamic_cast<Bab_PolygonTarget*>(&target)),
        materialTarget_(dynamic_cast<Bab_MaterialTarget*>(&target)),
        a_{&stream, 1},
        swapYZ_(swapYZ) {}

  void ReadFile();

 private:
  std::uint32_t Position() { return a_.stream->GetPosition(); }
  // `bytes` more of the chunk ending at `end`, or the chunk is damaged.
  void Need(std::uint32_t end, std::uint64_t bytes) {
    // The position is tested first, because the unsigned subtraction would wrap if it lay past the
    // end. Callers test a whole array before reading it, so a false count fails before any element
    // is passed on.
    if (Position() > end || bytes > end - Position()) BadSize();
  }
  // The next child before `end`; false at `end`.
  bool NextChild(std::uint32_t end, Chunk& child);
  void Leave(const Chunk& c) { a_.stream->SetPosition(c.end); }
  std::string Name(std::uint32_t end);

  void ReadEditor(std::uint32_t end);
  void ReadObject(const Chunk& c, int group);
  void ReadMesh(const Chunk& c);
  void ReadPoints(const Chunk& c);
  void ReadTexCoords(const Chunk& c);
  void ReadFaces(const Chunk& c);
  void ReadFaceMaterials(const Chunk& c, std::vector<Face>& faces);
  void ReadMaterial(const Chunk& c);
  void ReadColor(const Chunk& property, Bab_ColorARGB& color);
  void ReadPercent(const Chunk& property, float& value);

  Bab_ImportTarget& target_;
  Bab_CoordinateTarget* coordinates_;
  Bab_PolygonTarget* polygons_;
  Bab_MaterialTarget* materialTarget_;
  Atlas::Strm_ByteOrderAdapter a_;  // little-endian on the suite's hosts
  bool swapYZ_;
  std::vector<Bab_Material> materials_;  // the editor's, in order
  std::uint32_t meshPoints_ = 0;
};

bool ThreeDsReader::NextChild(std::uint32_t end, Chunk& child) {
  if (Position() >= end) return false;
  Need(end, 6);
  child.start = Position();
  child.id = a_.Read16();
  const std::uint32_t length = a_.Read32();
  // A length of at least 6 makes each step move forward, so the loops end, and the upper limit
  // keeps a child inside its parent. A child at 100 with length 20 ends at 120.
  if (length < 6 || length > end - child.start) BadSize();
  child.end = child.start + length;
  return true;
}

std::string ThreeDsReader::Name(std::uint32_t end) {
  std::string name;
  ReadCString(a_, end, name);
  return name;
}

void ThreeDsReader::ReadFile() {
  const std::uint32_t size = a_.stream->GetSize();
  a_.stream->SetPosition(0);
  if (size < 6) throw Bab_FormatErrorX("Main 3DS header not found");
  Chunk top;
  top.id = a_.Read16();
  const std::uint32_t length = a_.Read32();
  if (top.id != kMain && top.id != kEditor) throw Bab_FormatErrorX("Main 3DS header not found");
  if (length < 6 || length > size) BadSize();
  // The top chunk starts at 0, so its length is also its end; bytes after it in the file are not
  // read.
  top.end = length;
  // A file may begin at the editor chunk itself, without the main one around it.
  if (top.id == kEditor) {
    ReadEditor(top.end);
    return;
  }
  Chunk c;
  while (NextChild(top.end, c)) {
    StatusSetProgress(std::int32_t(c.start));
    if (c.id == kVersion) {
      Need(c.end, 4);
      a_.Read32();
    } else if (c.id == kEditor) {
      ReadEditor(c.end);
    }
    Leave(c);
  }
}

void ThreeDsReader::ReadEditor(std::uint32_t end) {
  // Faces refer to materials by their index in this list, so the list lives for one editor chunk.
  materials_.clear();
  int objects = 0;
  Chunk c;
  while (NextChild(end, c)) {
    if (c.id == kObject) ReadObject(c, objects++);
    else if (c.id == kMaterial) ReadMaterial(c);
    Leave(c);
  }
  materials_.clear();
}

// Every named object makes a group, one without a mesh (a camera, a light)
// an empty one.
void ThreeDsReader::ReadObject(const Chunk& object, int group) {
  // The name stands before the child chunks and must be read first, as that leaves the stream at
  // the first child's header.
  const std::string name = Name(object.end);
  target_.SelectGroup(group);
  target_.SetGroupName(name.c_str());
  Chunk c;
  while (NextChild(object.end, c)) {
    if (c.id == kMesh) ReadMesh(c);
    Leave(c);
  }
}

void ThreeDsReader::ReadMesh(const Chunk& mesh) {
  // Cleared so that a mesh's faces cannot be checked against the previous mesh's points. A
  // non-empty face list ahead of the points is therefore refused.
  meshPoints_ = 0;
  Chunk c;
  while (NextChild(mesh.end, c)) {
    if (c.id == kPoints) ReadPoints(c);
    else if (c.id == kFaces) ReadFaces(c);
    else if (c.id == kTexCoords) ReadTexCoords(c);
    Leave(c);
  }
}

void ThreeDsReader::ReadPoints(const Chunk& c) {
  if (!coordinates_) return;
  Need(c.end, 2);
  const std::uint32_t count = a_.Read16();
  Need(c.end, std::uint64_t(count) * 12);
  for (std::uint32_t i = 0; i < count; ++i) {
    const float x = a_.ReadFloat(), y = a_.ReadFloat(), z = a_.ReadFloat();
    // With the swap, the file's (1, 2, 3) is passed on as (1, 3, 2).
    if (swapYZ_) coordinates_->SetPoint(int(i), x, z, y);
    else coordinates_->SetPoint(int(i), x, y, z);
  }
  meshPoints_ = count;
}

void ThreeDsReader::ReadTexCoords(const Chunk& c) {
  if (!coordinates_) return;
  Need(c.end, 2);
  const std::uint32_t count = a_.Read16();
  Need(c.end, std::uint64_t(count) * 8);
  for (std::uint32_t i = 0; i < count; ++i) {
    const float u = a_.ReadFloat(), v = a_.ReadFloat();
    coordinates_->SetTexCoord(int(i), u, v, 0);
  }
}

void ThreeDsReader::ReadFaces(const Chunk& list) {
  if (!polygons_) return;
  Need(list.end, 2);
  const std::uint32_t count = a_.Read16();
  Need(list.end, std::uint64_t(count) * 8);
  std::vector<Face> faces(count);
  for (Face& f : faces) {
    for (std::uint16_t& corner : f.corners) {
      corner = a_.Read16();
      if (corner >= meshPoints_) throw Bab_FormatErrorX("Invalid face reference");
    }
    a_.Read16();  // edge flags
  }
  // The material lists are children placed after the face array, so the faces are held until those
  // are read and only then passed on.
  Chunk c;
  while (NextChild(list.end, c)) {
    if (c.id == kFaceMaterials && materialTarget_) ReadFaceMaterials(c, faces);
    Leave(c);
  }
  // The target is told only of a change: faces with materials 2, 2, 0 cause two calls.
  int current = -1;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Face& f = faces[i];
    if (materialTarget_ && f.material >= 0 && f.material != current) {
      current = f.material;
      materialTarget_->SetCurrentMaterial(current);
    }
    // The file's winding is the other way round.
    polygons_->AddPolygon(int(i), {f.corners[2], f.corners[1], f.corners[0]}, Bab_ARGB{0, 255, 255, 255});
  }
}

void ThreeDsReader::ReadFaceMaterials(const Chunk& c, std::vector<Face>& faces) {
  // Names are kept to their first 31 characters, so a longer one is found
  // by those.
  const std::string name = Name(c.end).substr(0, kNameLimit);
  int index = -1;
  for (std::size_t i = 0; i < materials_.size() && index < 0; ++i)
    if (materials_[i].name == name) index = int(i);
  // A material named before its own chunk gets a place in the list only.
  if (index < 0) {
    materials_.emplace_back();
    materials_.back().name = name;
    index = int(materials_.size()) - 1;
  }
  Need(c.end, 2);
  const std::uint32_t count = a_.Read16();
  Need(c.end, std::uint64_t(count) * 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint16_t face = a_.Read16();
    if (face >= faces.size()) throw Bab_FormatErrorX("Invalid face reference in material list");
    // A face named by two material lists keeps the later one's material.
    faces[face].material = index;
  }
}

void ThreeDsReader::ReadMaterial(const Chunk& material) {
  if (!materialTarget_) return;
  Bab_Material m;
  Chunk c;
  while (NextChild(material.end, c)) {
    if (c.id == kMaterialName) m.name = Name(c.end).substr(0, kNameLimit);
    else if (c.id == kAmbient) ReadColor(c, m.ambientColor);
    else if (c.id == kDiffuse) ReadColor(c, m.diffuseColor);
    else if (c.id == kSpecular) ReadColor(c, m.specularColor);
    else if (c.id == kTransparency) ReadPercent(c, m.transparency);
    Leave(c);
  }
  bool replaced = false;
  // A material with a known name overwrites that entry in place, so the indexes of the entries in
  // the list do not move.
  for (Bab_Material& known : materials_) {
    if (known.name != m.name) continue;
    known = m;
    replaced = true;
    break;
  }
  if (!replaced) materials_.push_back(m);
  materialTarget_->AddMaterial(m);
}

void ThreeDsReader::ReadColor(const Chunk& property, Bab_ColorARGB& color) {
  Chunk c;
  // Only the first child is read; a property without one keeps the colour it had.
  if (!NextChild(property.end, c)) return;
  if (c.id == 0x0011 || c.id == 0x0012) {
    Need(c.end, 3);
    // Bytes 0 to 255 become 0..1: 51 gives 0.2.
    const float r = a_.Read8() / 255.0f, g = a_.Read8() / 255.0f, b = a_.Read8() / 255.0f;
    color = {0.0f, r, g, b};
  } else if (c.id == 0x0010 || c.id == 0x0013) {
    Need(c.end, 12);
    const float r = a_.ReadFloat(), g = a_.ReadFloat(), b = a_.ReadFloat();
    color = {color.a, r, g, b};
  }
}

void ThreeDsReader::ReadPercent(const Chunk& property, float& value) {
  Chunk c;
  if (!NextChild(property.end, c)) return;
  if (c.id == 0x0030) {
    Need(c.end, 2);
    // A whole percent becomes a fraction: 50 gives 0.5.
    value = a_.Read16() / 100.0f;
  } else if (c.id == 0x0031) {
    Need(c.end, 4);
    value = a_.ReadFloat();
  }
}

}  // namespace

bool Fm_3DSImporter::Probe(Atlas::Strm_Stream& stream) {
  Atlas::Strm_PositionGuard start(stream, 0);
  // Two bytes are enough, as only the id is tested here; the lengths are checked during the
  // import.
  if (stream.GetSize() < 2) return false;
  Atlas::Strm_ByteOrderAdapter a{&stream, 1};
  const std::uint16_t id = a.Read16();
  return id == kMain || id == kEditor;
}

void Fm_3DSImporter::Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions&) {
  target.BeginImport();
  {
    StatusHandle status;
    PhaseHandle phase;
    StatusScopeNew(status, "3D Studio .3DS files", 60);
    // The range is the stream's size in bytes because ReadFile reports the start offset of a
    // top-level chunk as progress.
    StatusScopeNewB(phase, "3D Studio .3DS files", "Bytes", 0, std::int32_t(stream.GetSize()), 60);
    ThreeDsReader(target, stream, swapYZ_).ReadFile();
  }
  // The block above ends the status and phase handles before this call. A format error leaves by
  // exception and does not get here.
  target.EndImport();
}

}  // namespace BabelLib
