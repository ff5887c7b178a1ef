/*
 * Walks a chunked FORM file and hands its groups, cameras, lights and smoke elements to an import
 * target. Import brackets a FactReader, whose ReadObject checks the file header and then sends
 * each known top-level FORM to a reader bounded by that FORM's end. A group is walked twice,
 * because whether it holds polygons decides between a group header with a material and an effector
 * record. What the target can take is found by dynamic_cast, and elements it has no interface for
 * are passed over. The readers share one stream position, so each chunk is left by moving to its
 * end, however much of it was read.
 */
#include "animator/translators/fm_fact_importer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/legacy_map_forms.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/object_file_format.h"
#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/chunk_streams.h"
#include "animator/translators/fact_material_form.h"
#include "animator/translators/fact_texture_form.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/group.h"
#include "animator/translators/translator_status.h"
#include "animator/scene/materials_services.h"
#include "base/files/fs_exceptions.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace BabelLib {

namespace {

using Atlas::MakeFourCC;

constexpr FourCC kForm = MakeFourCC("FORM");

// The 'GINF' name: a counted string of up to 31 characters.
std::string GroupInfoName(const GroupInfoRecord& info) {
  // The first byte is the count and the text starts after it. A damaged count of 200 is cut to 31,
  // which keeps the copy inside the field.
  std::size_t length = std::min<std::size_t>(info.name[0], 31);
  return std::string(reinterpret_cast<const char*>(info.name + 1), length);
}

// The level of an object header: its mode value when at least 1, else 0.
int GroupLevel(const GroupInfoRecord& header) { return header.modeValue >= 1 ? header.modeValue : 0; }

// The world matrix of a group from its link records: the pivot, the rest
// matrix (or the pivot rotation when the matrix is all zeros), the link
// rotation, the scale and the header's own matrix.  A record without a link
// (or stretch) record gets one hung between the header's corners, and then
// has both.
Atlas::Matrix4 ComposeGroupMatrix(const GroupInfoRecord& header, int level, int rotationOrder, LinkFileRecord& link,
                                  ScaleRecord& stretch, std::uint8_t& hasLink, std::uint8_t& hasStretch) {
  // One call makes both records, so a single missing one is enough to get here. The new link goes
  // to a local first, so that a link read from the file survives when only the stretch was
  // missing.
  if (!hasLink || !hasStretch) {
    const double a[3] = {header.box[0], header.box[1], header.box[2]};
    const double b[3] = {header.box[3], header.box[4], header.box[5]};
    LinkFileRecord rebuilt;
    LinkRecordFromTwoPoints(level != 0, a, b, &rebuilt, &stretch);
    if (!hasLink) link = rebuilt;
    // The parameters are references into the caller's record, so the rebuilt records and both
    // flags remain there after the matrix has been made.
    hasLink = hasStretch = 1;
  }
  // The link's angles are in degrees and MatrixRotateEuler takes radians: 90 becomes about 1.5708.
  constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
  auto rotate = [&](Atlas::Matrix4& m, const double (&degrees)[3]) {
    Atlas::MatrixRotateEuler(m, rotationOrder, degrees[0] * kRadiansPerDegree, degrees[1] * kRadiansPerDegree,
                             degrees[2] * kRadiansPerDegree);
  };
  // Each step below works on the result of the one before, and matrix products do not commute, so
  // changing the order of the calls moves or skews the group.
  Atlas::Matrix4 m;
  Atlas::MatrixTranslate(m, link.poff[0], link.poff[1], link.poff[2]);
  // The test is exact: a single entry other than zero, however small, makes this the rest matrix
  // and leaves the pivot rotation out.
  bool hasMatrix = false;
  for (const auto& row : link.matrix.m)
    for (double v : row) hasMatrix = hasMatrix || v != 0;
  if (hasMatrix) Atlas::MatrixMultiply(m, link.matrix, m);
  else rotate(m, link.prot);
  rotate(m, link.lrot);
  Atlas::MatrixScale(m, link.pres[0], link.pres[1], link.pres[2]);
  Atlas::MatrixMultiply(m, header.matrix1, m);
  return m;
}

// The group header's map FORMs that are kept whole.
bool IsKeptMapForm(FourCC type) {
  // 'MAPT' and 'MAPR' are not listed because ReadGroupHeader takes them in an earlier branch, as
  // textures of the material.
  return type == MakeFourCC("MAPA") || type == MakeFourCC("MAPP") || IsLightWaveMapForm(type);
}

// A FORM body kept whole must still be whole: every chunk in it, at every
// depth, lies inside its parent ("Bad chunk size" otherwise), so that the
// scene's reader of the written file meets no size that the file lacks.
// Map FORMs nest a few levels; a deeper tree is damage, not a map.
void CheckChunkTree(Strm_ByteOrderAdapter& a, std::uint32_t end, int depth = 0) {
  // The limit also bounds the recursion, so damaged data cannot use up the stack. The kept FORM
  // itself is depth 0; sixteen levels of FORMs inside it pass and a seventeenth raises the error.
  constexpr int kDeepestMapForm = 16;
  if (depth > kDeepestMapForm) throw Bab_FormatErrorX("Bad chunk size");
  FormChunkIterator chunk(a, end);
  while (chunk.Next()) {
    if (chunk.id == kForm) CheckChunkTree(a, chunk.ChunkEnd(), depth + 1);
    // The nested call stops wherever its last chunk ended, and a plain chunk's body has not been
    // read at all, so the position is set before Next looks for another header.
    a.stream->SetPosition(chunk.ChunkEnd());
  }
}

// A polygon held back until its group's points and material are known. Its indices count from
// zero, and it may have fewer than four, since unused corners are dropped while reading.
struct PendingPolygon {
  std::vector<unsigned long> points;
  Bab_ARGB color;
};

// One instance reads one file: the two counters start at zero and are never reset. It owns neither
// the target nor the stream, and both must outlive it.
class FactReader {
 public:
  FactReader(Bab_ImportTarget& target, Atlas::Strm_Stream& stream) : target_(target), adapter_{&stream, 0} {}

  void ReadObject();

 private:
  void ReadHeader();
  void ReadGroup(std::uint32_t end);
  void ReadGroupBodies(std::uint32_t end, bool& hasPolygons, std::vector<PendingPolygon>& polygons);
  void ReadElements(std::uint32_t end, std::uint32_t pointCount, std::vector<PendingPolygon>& out);
  // The index of the material the header handed to the target, or -1.
  int ReadGroupHeader(std::uint32_t end);
  void ReadEffector(std::uint32_t end);
  void ReadCamera(std::uint32_t end);
  void ReadLight(std::uint32_t end);
  void ReadSmoke(std::uint32_t end);
  // The nested header FORM that opens an element FORM; false, having passed
  // over it, when it is not of that type.
  bool EnterHeaderForm(std::uint32_t end, FourCC type);
  // The transfer functions are given the chunk's size as a signed number.
  std::int32_t Size(const FormChunkIterator& chunk) const { return std::int32_t(chunk.size); }
  // Called after each chunk, known or not, so that a body longer than what was read of it cannot
  // shift the reading of the next header.
  void ToEnd(const FormChunkIterator& chunk) { adapter_.stream->SetPosition(chunk.ChunkEnd()); }
  // 'TMAP', 'TMEI', 'RMAP', 'RMEI', 'BMAP', 'BMEI' into their records; false
  // for another chunk.
  bool ReadSeparateMapRecord(const FormChunkIterator& chunk, Bab_GroupHeaderRecord& header);
  // A map FORM of the header decoded into its map list.
  void DecodeMapForm(const FormChunkIterator& chunk, Bab_GroupHeaderRecord& header);
  // The FORM at the iterator, its id, size and type included; the iterator
  // has bounded its size by the enclosing chunk.
  std::vector<std::uint8_t> WholeForm(const FormChunkIterator& chunk) {
    // Only right for a FORM, whose id, size and type take four bytes each before the body: a body
    // at 112 belongs to a FORM that starts at 100.
    const std::uint32_t start = chunk.bodyStart - 12;
    std::vector<std::uint8_t> bytes(chunk.ChunkEnd() - start);
    adapter_.stream->SetPosition(start);
    adapter_.stream->Read(bytes.data(), std::uint32_t(bytes.size()));
    return bytes;
  }

  Bab_ImportTarget& target_;
  Strm_ByteOrderAdapter adapter_;
  // Counts each 'GRUP', effectors included, and serves as the group's number in the target. The
  // number of a removed effector group is not used again.
  int groupNumber_ = 0;
  // The number of materials handed to the target so far, which is also the index given to the next
  // one.
  int materialsAdded_ = 0;
};

void FactReader::ReadObject() {
  StatusHandle status;
  PhaseHandle phase;
  StatusScopeNew(status, "Import FACT models", 60);
  StatusScopeNewB(phase, "Import FACT models", "Bytes", 0, std::int32_t(adapter_.stream->GetSize()), 60);
  // Must come first: it leaves the stream just behind the 'FHDR' FORM, where the iterator below
  // finds its first chunk.
  ReadHeader();
  FormChunkIterator chunk(adapter_);
  while (chunk.Next()) {
    if (chunk.IsForm(MakeFourCC("CAMR"))) ReadCamera(chunk.ChunkEnd());
    else if (chunk.IsForm(MakeFourCC("GRUP"))) ReadGroup(chunk.ChunkEnd());
    else if (chunk.IsForm(MakeFourCC("LITE"))) ReadLight(chunk.ChunkEnd());
    else if (chunk.IsForm(MakeFourCC("SMOK"))) ReadSmoke(chunk.ChunkEnd());
    else if (chunk.id == MakeFourCC("SRCE") && chunk.size >= 4) {
      // The code is only of use to a scene target; for another one it is read and dropped.
      std::uint32_t code = adapter_.Read32();
      if (auto* scene = dynamic_cast<Bab_SceneTarget*>(&target_)) scene->SetSourceCode(int(code));
    }
    // Chunks and FORMs of an unknown kind also end up here, so at this level they are skipped
    // without an error.
    ToEnd(chunk);
  }
}

void FactReader::ReadHeader() {
  Atlas::Strm_Stream& s = *adapter_.stream;
  std::uint32_t size = 0;
  FourCC type = 0;
  // A FORM header takes 12 bytes. The length is tested before the read, so that a short stream is
  // reported as a format error like a wrong type.
  if (s.GetSize() < 12 || !ReadFormHeader(adapter_, size, type) || type != MakeFourCC("3DFL"))
    throw Bab_FormatErrorX("Expected 3DFL form block");
  // Reading goes on to the end of the stream, whatever the 3DFL size says.
  if (Atlas::Strm_BytesLeft(s) < 12 || !ReadFormHeader(adapter_, size, type) || type != MakeFourCC("FHDR"))
    throw Bab_FormatErrorX("Expected FHDR form block");
  // The size counts the four type bytes that have already been read, so a size of 20 leaves 16 to
  // pass over. The test for less than 4 has to come first, because the unsigned subtraction would
  // wrap.
  if (size < 4 || size - 4 > Atlas::Strm_BytesLeft(s)) throw Bab_FormatErrorX("Bad chunk size");
  s.SetPosition(s.GetPosition() + size - 4);
}

void FactReader::ReadGroup(std::uint32_t end) {
  Atlas::Strm_Stream& s = *adapter_.stream;
  // Kept for the second pass, which starts again from here.
  const std::uint32_t bodyStart = s.GetPosition();
  // Selected before the first pass, since that pass already sends points, normals and colours to
  // the target.
  target_.SelectGroup(groupNumber_);
  bool hasPolygons = false;
  std::vector<PendingPolygon> pending;
  ReadGroupBodies(end, hasPolygons, pending);

  s.SetPosition(bodyStart);
  // Only the first 'GHDR' is read; a later one is passed over.
  bool headerRead = false;
  int material = -1;
  FormChunkIterator chunk(adapter_, end);
  while (chunk.Next()) {
    if (chunk.id == kForm) {
      // Stricter than the top level: inside a group, a FORM of another type is an error and not
      // something to skip.
      if (chunk.formType != MakeFourCC("GHDR")) throw Bab_FormatErrorX("Unknown FORM block type (expected GHDR).");
      if (!headerRead) {
        // The first pass has seen the whole group by now, so this choice holds even when the
        // polygons come after the header in the file.
        if (hasPolygons) material = ReadGroupHeader(chunk.ChunkEnd());
        else ReadEffector(chunk.ChunkEnd());
        headerRead = true;
      }
    }
    ToEnd(chunk);
  }
  // The polygons name the material of their group's header, so that it
  // reaches whatever the target is written to; none without 'GMAT'.
  if (auto* materials = dynamic_cast<Bab_MaterialTarget*>(&target_)) materials->SetCurrentMaterial(material);
  // Polygon numbers start at zero in each group and follow the order of the file.
  int number = 0;
  if (auto* polygons = dynamic_cast<Bab_PolygonTarget*>(&target_))
    for (const PendingPolygon& p : pending) polygons->AddPolygon(number++, p.points, p.color);
  // Raised last, because the header and effector readers use the number for the group being read.
  // It is raised for a group without a header too.
  ++groupNumber_;
}

// The first pass over a group. Coordinates go straight to the target, while polygons are only
// collected; FORMs such as the header match no branch and are stepped over.
void FactReader::ReadGroupBodies(std::uint32_t end, bool& hasPolygons, std::vector<PendingPolygon>& pending) {
  auto* coordinates = dynamic_cast<Bab_CoordinateTarget*>(&target_);
  auto* polygons = dynamic_cast<Bab_PolygonTarget*>(&target_);
  std::uint32_t pointCount = 0;
  FormChunkIterator chunk(adapter_, end);
  while (chunk.Next()) {
    const FourCC id = chunk.id;
    if (id == MakeFourCC("ELEM") || id == MakeFourCC("SURF")) {
      // Set even when the target takes no polygons, and by 'SURF' or an empty 'ELEM' too: the kind
      // of header depends on the file and not on the target.
      hasPolygons = true;
      if (polygons && id == MakeFourCC("ELEM")) ReadElements(chunk.ChunkEnd(), pointCount, pending);
    } else if (coordinates && id == MakeFourCC("CORD")) {
      // Three 4-byte floats make a point. The division drops an incomplete one: 30 bytes give two
      // points, and the other 6 are passed over by ToEnd.
      pointCount = chunk.size / 12;
      for (std::uint32_t i = 0; i < pointCount; ++i) {
        float p[3];
        ReadVector3f(adapter_, p);
        coordinates->SetPoint(int(i), p[0], p[1], p[2]);
      }
    } else if (coordinates && id == MakeFourCC("DCOR")) {
      // The same layout in doubles, 24 bytes to a point.
      pointCount = chunk.size / 24;
      for (std::uint32_t i = 0; i < pointCount; ++i) {
        double p[3];
        ReadVector3d(adapter_, p);
        coordinates->SetPoint(int(i), p[0], p[1], p[2]);
      }
    } else if (coordinates && id == MakeFourCC("XCOR")) {
      // 10-byte extended reals, through the object file's own decoder.
      std::vector<std::uint8_t> body(chunk.size);
      // An empty vector may have a null data pointer, so nothing is read for an empty chunk.
      if (!body.empty()) adapter_.stream->Read(body.data(), chunk.size);
      const std::vector<Cxyz> points = DecodeCoordinates(id, body);
      // Here the count comes from the decoder's result and not from the chunk's size.
      pointCount = std::uint32_t(points.size());
      for (std::uint32_t i = 0; i < pointCount; ++i)
        coordinates->SetPoint(int(i), points[i].x, points[i].y, points[i].z);
    } else if (coordinates && id == MakeFourCC("NVRT")) {
      // Normals, colours and texture coordinates have counts of their own and leave pointCount
      // alone, so only coordinate chunks set the range against which polygon indices are checked.
      for (std::uint32_t i = 0; i < chunk.size / 12; ++i) {
        float v[3];
        ReadVector3f(adapter_, v);
        coordinates->SetNormal(int(i), v[0], v[1], v[2]);
      }
    } else if (coordinates && id == MakeFourCC("CVRT")) {
      for (std::uint32_t i = 0; i < chunk.size / 4; ++i) {
        std::uint8_t c[4];
        ReadColorBytes(adapter_, c);
        coordinates->SetColor(int(i), c[0], c[1], c[2], c[3]);
      }
    } else if (coordinates && id == MakeFourCC("TVRT")) {
      for (std::uint32_t i = 0; i < chunk.size / 12; ++i) {
        float v[3];
        ReadVector3f(adapter_, v);
        coordinates->SetTexCoord(int(i), v[0], v[1], v[2]);
      }
    }
    ToEnd(chunk);
  }
  // The polygons go to the target once the group's points are known to
  // hold every index ('ELEM' may come before the coordinates) and its
  // header has given their material.
  for (const PendingPolygon& p : pending)
    for (unsigned long index : p.points)
      if (index >= pointCount) throw Bab_FormatErrorX("Polygon index out of range");
}

// Kind 0 records hold a colour and four indices; other kinds (n-gons,
// strips) carry their length and are passed over.
void FactReader::ReadElements(std::uint32_t end, std::uint32_t pointCount, std::vector<PendingPolygon>& out) {
  Atlas::Strm_Stream& s = *adapter_.stream;
  const int width = FactIndexWidth(pointCount);
  // Two leading bytes, four of colour and four indices: 14 bytes with 2-byte indices, 22 with
  // 4-byte ones.
  const std::uint32_t recordSize = 6 + 4 * std::uint32_t(width);
  while (s.GetPosition() < end) {
    if (end - s.GetPosition() < 2) throw Bab_FormatErrorX("Bad chunk size");
    // The first byte of a record is read and not used; the second one is its kind.
    adapter_.Read8();
    const std::uint8_t kind = adapter_.Read8();
    if (kind != 0) {
      if (end - s.GetPosition() < 4) throw Bab_FormatErrorX("Bad chunk size");
      const std::uint32_t length = adapter_.Read32();
      // Compared with the bytes left instead of adding the length to the position, since a huge
      // length could wrap that sum past the test.
      if (length > end - s.GetPosition()) throw Bab_FormatErrorX("Bad chunk size");
      s.SetPosition(s.GetPosition() + length);
      continue;
    }
    // Two bytes of the record have already been read: with 2-byte indices, 12 more must follow.
    if (end - s.GetPosition() < recordSize - 2) throw Bab_FormatErrorX("Bad chunk size");
    std::uint8_t c[4];
    ReadColorBytes(adapter_, c);
    PendingPolygon polygon;
    polygon.color = Bab_ARGB{c[0], c[1], c[2], c[3]};
    for (int k = 0; k < 4; ++k) {
      // Stored indices count from one, and zero marks an unused corner: 5, 6, 7, 0 becomes a
      // triangle of points 4, 5, 6.
      const std::uint32_t index = ReadSizedIndex(adapter_, width);
      if (index != 0) polygon.points.push_back(index - 1);
    }
    // Kept whatever its number of points. The indices are checked by ReadGroupBodies once all
    // chunks of the group have been seen.
    out.push_back(std::move(polygon));
  }
}

// Pointers to members let one loop serve the three map kinds; a further kind needs only another
// row in the table. True means the chunk was one of these, so the caller tries no other branch.
bool FactReader::ReadSeparateMapRecord(const FormChunkIterator& chunk, Bab_GroupHeaderRecord& header) {
  struct Kind {
    FourCC map, extra;
    MapRecordBody Bab_GroupHeaderRecord::*record;
    MapExtraRecord Bab_GroupHeaderRecord::*extraRecord;
    std::int32_t Bab_GroupHeaderRecord::*count;
    std::uint8_t mapBit, extraBit;
  };
  static const Kind kKinds[] = {
      {MakeFourCC("TMAP"), MakeFourCC("TMEI"), &Bab_GroupHeaderRecord::textureMap, &Bab_GroupHeaderRecord::textureMapExtra,
       &Bab_GroupHeaderRecord::textureMapCount, kHeldTMAP, kHeldTMEI},
      {MakeFourCC("RMAP"), MakeFourCC("RMEI"), &Bab_GroupHeaderRecord::reflectionMap, &Bab_GroupHeaderRecord::reflectionMapExtra,
       &Bab_GroupHeaderRecord::reflectionMapCount, kHeldRMAP, kHeldRMEI},
      {MakeFourCC("BMAP"), MakeFourCC("BMEI"), &Bab_GroupHeaderRecord::bumpMap, &Bab_GroupHeaderRecord::bumpMapExtra,
       &Bab_GroupHeaderRecord::bumpMapCount, kHeldBMAP, kHeldBMEI},
  };
  Atlas::Strm_Stream& s = *adapter_.stream;
  for (const Kind& k : kKinds) {
    if (chunk.id == k.map) {
      // A repeated chunk is read into the same record again, yet it is counted again below.
      TransferTextureMap(s, &(header.*k.record), Size(chunk), 0);
      header.mapRecordsHeld |= k.mapBit;
    } else if (chunk.id == k.extra) {
      TransferTextureMapExtra(s, &(header.*k.extraRecord), Size(chunk), 0);
      header.mapRecordsHeld |= k.extraBit;
    } else {
      continue;
    }
    // Map and extra records share one counter: a 'TMAP' with its 'TMEI' gives 2, and the bits in
    // mapRecordsHeld tell which of the two were present.
    ++(header.*k.count);
    return true;
  }
  return false;
}

int FactReader::ReadGroupHeader(std::uint32_t end) {
  auto* headers = dynamic_cast<Bab_GHeaderTarget*>(&target_);
  // Without group headers in the target the whole header is passed over, its name and material
  // included, and the polygons get -1.
  if (!headers) return -1;
  // The record belongs to the target and is filled in place, so it is reset first and then given
  // the defaults that hold when a chunk is absent.
  Bab_GroupHeaderRecord& header = *headers->NewGroupHeader();
  header = Bab_GroupHeaderRecord{};
  // This order stands unless a 'ROTR' chunk replaces it.
  header.rotationOrder = 5;
  header.hasMaterial = 0;
  // Ties the record to the target's group of the same number.
  header.groupId = groupNumber_;
  Atlas::Strm_Stream& s = *adapter_.stream;
  FormChunkIterator chunk(adapter_, end);
  while (chunk.Next()) {
    const FourCC id = chunk.id;
    if (id == MakeFourCC("GINF")) TransferObjectHeader(s, &header.header, Size(chunk), 0);
    else if (id == MakeFourCC("GLNK")) {
      TransferObjectTransformRecord(s, &header.link, Size(chunk), 0);
      header.hasLink = 1;
    } else if (id == MakeFourCC("GSTR")) {
      TransferScaleRecord(s, &header.stretch, Size(chunk), 0);
      header.hasStretch = 1;
    } else if (id == MakeFourCC("CNST")) TransferJointRecord(s, &header.constraint, Size(chunk), 0);
    else if (id == MakeFourCC("GATR")) TransferMaterialAttributes(s, &header.attributes, Size(chunk), 0);
    else if (id == MakeFourCC("TATR")) {
      TransferMaterialAttributesAt(s, &header.textureAttributes, Size(chunk), 0);
      header.mapRecordsHeld |= kHeldTATR;
    } else if (id == MakeFourCC("BATR")) {
      TransferMaterialAttributesAt(s, &header.bumpAttributes, Size(chunk), 0);
      header.mapRecordsHeld |= kHeldBATR;
    }
    else if (id == MakeFourCC("AGIB") && chunk.size >= 4) header.displayOptions = adapter_.Read32();
    else if (id == MakeFourCC("GBLR")) TransferMatrixRecord(s, &header.blur, Size(chunk), 0);
    else if (id == MakeFourCC("GOUT")) TransferUnitColorRecord(s, &header.outline, Size(chunk), 0);
    else if (ReadSeparateMapRecord(chunk, header)) {
    }
    else if (id == MakeFourCC("ROTR") && chunk.size >= 4) header.rotationOrder = std::int16_t(adapter_.Read32());
    else if (chunk.IsForm(MakeFourCC("GMAT"))) {
      // Only 'GMAT' sets hasMaterial. Textures from map FORMs are added to header.material either
      // way, but reach the target as a material only with that flag.
      ReadFactMaterial(adapter_, chunk.ChunkEnd(), header.material);
      header.hasMaterial = 1;
    } else if (chunk.IsForm(MakeFourCC("MAPT")) || chunk.IsForm(MakeFourCC("MAPR"))) {
      // Such a map is taken twice: as a texture of the material here, and as an entry of the map
      // list by DecodeMapForm, which goes back to the start of the body.
      auto texture = std::make_unique<Bab_Texture>();
      ReadFactTexture(adapter_, chunk.ChunkEnd(), chunk.formType, *texture);
      header.material.AddTexture(std::move(texture));
      DecodeMapForm(chunk, header);
    } else if (id == kForm && IsKeptMapForm(chunk.formType)) {
      // Checked before the bytes are copied, so that a damaged tree raises its error without
      // having been kept.
      CheckChunkTree(adapter_, chunk.ChunkEnd());
      header.mapForms.push_back(WholeForm(chunk));
      DecodeMapForm(chunk, header);
    } else if (id == MakeFourCC("lwdh") && chunk.size >= 4) header.material.lwdhValue = adapter_.ReadFloat();
    ToEnd(chunk);
  }
  // Done after the loop because the link, the stretch and the rotation order may stand in any
  // sequence. The call may also fill in the link and stretch records and set their flags.
  header.worldMatrix = ComposeGroupMatrix(header.header, GroupLevel(header.header), header.rotationOrder, header.link,
                                          header.stretch, header.hasLink, header.hasStretch);
  target_.SetGroupName(GroupInfoName(header.header).c_str());
  auto* materials = dynamic_cast<Bab_MaterialTarget*>(&target_);
  if (!header.hasMaterial || !materials) return -1;
  // Handed over only now, when the textures of all map FORMs in the header have been added to it.
  materials->AddMaterial(header.material);
  // Returns the count from before the increment: the first material gets index 0, the next one 1.
  return materialsAdded_++;
}

// Without the scene's map model (a translator used on its own) the maps
// travel as their bytes only.  The map kinds are the scene reader's, so that
// both read a file's maps alike.
void FactReader::DecodeMapForm(const FormChunkIterator& chunk, Bab_GroupHeaderRecord& header) {
  if (!Materials::Get()) return;
  Atlas::Strm_Stream& s = *adapter_.stream;
  // The callers have already read through the FORM, so the position goes back to its body.
  s.SetPosition(chunk.bodyStart);
  try {
    // A kind of zero means that the FORM is none of the scene reader's object maps, and the other
    // two families are tried.
    if (const std::int32_t kind = ObjectMapKind(chunk.formType)) {
      header.maps.Append(ReadMapRecord(s, chunk.size, kind, nullptr, kMapRecordVersion));
    } else if (chunk.formType == MakeFourCC("MAPP")) {
      // A reader that returns null adds nothing to the list, and the import goes on.
      if (MapRecord* map = ReadParameterMap(s, chunk.size, nullptr)) header.maps.Append(map);
    } else if (IsLightWaveMapForm(chunk.formType)) {
      if (MapRecord* map = ReadLightWaveMap(s, chunk.formType, chunk.size, nullptr))
        header.maps.InsertOrdered(map);
    }
  } catch (const Atlas::FS_Exception&) {
    // File exceptions from the map readers become the format error that the importer raises for
    // other damage; exceptions of other types pass through unchanged.
    throw Bab_FormatErrorX("Bad chunk size");
  }
}

// Reads the header of a group without polygons. The name and the matrix are applied to the group
// even when the target keeps no effectors.
void FactReader::ReadEffector(std::uint32_t end) {
  auto* effectors = dynamic_cast<Bab_EffectorTarget*>(&target_);
  Atlas::Strm_Stream& s = *adapter_.stream;
  // Stands in for the target's record, so that the chunks needed for the matrix and the name are
  // decoded in either case.
  Bab_EffectorRecord scratch;
  Bab_EffectorRecord& effector = effectors ? *effectors->CurrentEffector() : scratch;
  effector = Bab_EffectorRecord{};
  FormChunkIterator chunk(adapter_, end);
  while (chunk.Next()) {
    const FourCC id = chunk.id;
    const std::uint32_t size = chunk.size;
    if (id == MakeFourCC("GINF")) TransferObjectHeader(s, &effector.header, Size(chunk), 0);
    else if (id == MakeFourCC("GLNK")) {
      TransferObjectTransformRecord(s, &effector.link, Size(chunk), 0);
      effector.hasLink = 1;
    } else if (id == MakeFourCC("GSTR")) {
      TransferScaleRecord(s, &effector.stretch, Size(chunk), 0);
      effector.hasStretch = 1;
    } else if (id == MakeFourCC("CNST")) TransferJointRecord(s, &effector.constraint, Size(chunk), 0);
    else if (id == MakeFourCC("ROTR") && size >= 4) effector.rotationOrder = std::int32_t(adapter_.Read32());
    else if (id == MakeFourCC("TBOX") && size >= 8 + 6 * 8) {
      // Each shape chunk sets the kind, so the last one in the header decides. One shorter than
      // its fields is passed over whole and changes nothing.
      effector.kind = Bab_EffectorRecord::kBox;
      effector.shapeValue = std::int32_t(adapter_.Read32());
      effector.boxFlag = adapter_.Read32() == 1 ? 1 : 0;
      for (double& v : effector.box) v = adapter_.ReadDouble();
    } else if (id == MakeFourCC("TCRX") && size >= 4) {
      effector.kind = Bab_EffectorRecord::kCross;
      effector.shapeValue = std::int32_t(adapter_.Read32());
    } else if (id == MakeFourCC("TJNT") && size >= 4 + 3 * 8) {
      effector.kind = Bab_EffectorRecord::kJoint;
      effector.shapeValue = std::int32_t(adapter_.Read32());
      for (double& v : effector.joint) v = adapter_.ReadDouble();
    } else if (id == MakeFourCC("TBNE") && size >= 4 + 24 + 8 + 24 + 8 + 4 + 8) {
      // The sum in the test above lists the fields in the order they are read here, 80 bytes in
      // all; a change to one must be made in the other.
      effector.kind = Bab_EffectorRecord::kBone;
      effector.shapeValue = std::int32_t(adapter_.Read32());
      for (double& v : effector.boneStart) v = adapter_.ReadDouble();
      for (std::int32_t& v : effector.boneIntegers) v = std::int32_t(adapter_.Read32());
      for (double& v : effector.boneEnd) v = adapter_.ReadDouble();
      for (std::uint8_t& v : effector.boneFlags) v = adapter_.Read8();
      effector.boneInteger = std::int32_t(adapter_.Read32());
      effector.boneValue = adapter_.ReadDouble();
    }
    ToEnd(chunk);
  }
  // Waits for the end of the loop, as the records it uses may come in any order.
  const Atlas::Matrix4 world = ComposeGroupMatrix(effector.header, GroupLevel(effector.header), effector.rotationOrder,
                                                  effector.link, effector.stretch, effector.hasLink,
                                                  effector.hasStretch);
  target_.SetGroupName(GroupInfoName(effector.header).c_str());
  // A group header stores its matrix in the record, but here it is applied to the group itself.
  // The identity would change nothing and is left out.
  if (!Atlas::MatrixIsIdentity(world))
    if (GroupSpace::Group* group = target_.GetGroup(groupNumber_)) group->Transform(&world.m[0][0]);
  if (!effectors) return;
  // The target moves on only when the record is complete, so an error raised while reading does
  // not get this far.
  effectors->NextEffector();
  // A bare effector lives in its record alone: left as an empty group it
  // would be written once more as a group, and read back as a second
  // effector.
  if (target_.GetPointCount() == 0) target_.RemoveGroup(groupNumber_);
}

bool FactReader::EnterHeaderForm(std::uint32_t end, FourCC type) {
  Atlas::Strm_Stream& s = *adapter_.stream;
  // Next reads the nested FORM's header and stops at its body. The callers then iterate up to the
  // end of the outer FORM, so the header's chunks and whatever follows the header are met in one
  // run.
  FormChunkIterator nested(adapter_, end);
  if (!nested.Next() || nested.id != kForm) throw Bab_FormatErrorX("Expected form block");
  if (nested.formType == type) return true;
  // The element is given up as a whole, not just its header.
  s.SetPosition(end);
  return false;
}

void FactReader::ReadCamera(std::uint32_t end) {
  auto* cameras = dynamic_cast<Bab_CameraTarget*>(&target_);
  // The position may stay where it is, since ReadObject moves to the end of the FORM.
  if (!cameras) return;
  Bab_CameraRecord* record = cameras->CurrentCamera();
  if (EnterHeaderForm(end, MakeFourCC("CHDR"))) {
    *record = Bab_CameraRecord{};
    Atlas::Strm_Stream& s = *adapter_.stream;
    FormChunkIterator chunk(adapter_, end);
    while (chunk.Next()) {
      const FourCC id = chunk.id;
      if (id == MakeFourCC("CINF")) TransferCameraInfo(s, &record->info, Size(chunk), 0);
      else if (id == MakeFourCC("CATR")) {
        TransferCameraAttributes(s, &record->attributes, Size(chunk), 0);
        record->hasAttributes = 1;
      } else if (id == MakeFourCC("CLNK")) {
        TransferObjectTransformRecord(s, &record->link, Size(chunk), 0);
        record->hasLink = 1;
      } else if (id == MakeFourCC("CSTR")) {
        TransferScaleRecord(s, &record->stretch, Size(chunk), 0);
        record->hasStretch = 1;
      } else if (id == MakeFourCC("CNST")) TransferJointRecord(s, &record->constraint, Size(chunk), 0);
      else if (chunk.IsForm(MakeFourCC("MAPT")) || chunk.IsForm(MakeFourCC("RNDR")) ||
               chunk.IsForm(MakeFourCC("ROTO")))
        record->forms.push_back(WholeForm(chunk));
      ToEnd(chunk);
    }
  }
  // The step is taken for an element with another header type too; its record is then left as
  // CurrentCamera gave it.
  cameras->NextCamera();
}

void FactReader::ReadLight(std::uint32_t end) {
  auto* lights = dynamic_cast<Bab_LightTarget*>(&target_);
  if (!lights) return;
  // Lights follow the same course as cameras: take the current record, reset it once the header is
  // found, fill it, then step on.
  Bab_LightRecord* record = lights->CurrentLight();
  if (EnterHeaderForm(end, MakeFourCC("LHDR"))) {
    *record = Bab_LightRecord{};
    Atlas::Strm_Stream& s = *adapter_.stream;
    FormChunkIterator chunk(adapter_, end);
    while (chunk.Next()) {
      const FourCC id = chunk.id;
      LightFileRecords& r = record->records;
      if (id == MakeFourCC("LINF")) TransferLightInfo(s, &r.info, Size(chunk), 0);
      else if (id == MakeFourCC("LATR")) {
        TransferLightAttributes(s, &r.attributes, Size(chunk), 0);
        record->hasAttributes = 1;
      } else if (id == MakeFourCC("LLNK")) {
        TransferObjectTransformRecord(s, &record->link, Size(chunk), 0);
        record->hasLink = 1;
      } else if (id == MakeFourCC("LSTR")) {
        TransferScaleRecord(s, &record->stretch, Size(chunk), 0);
        record->hasStretch = 1;
      } else if (id == MakeFourCC("LSHD")) {
        TransferLightShadow(s, &r.shadow, Size(chunk), 0);
        // The file has no separate switch here: the presence of the chunk turns the shadow on, and
        // the fog and the glow below work the same way.
        r.shadowOn = true;
      } else if (id == MakeFourCC("LFOG")) {
        TransferLightEffect(s, &r.fog, Size(chunk), 0);
        r.fogOn = true;
      } else if (id == MakeFourCC("LGLW")) {
        TransferLightEffect(s, &r.glow, Size(chunk), 0);
        r.glowOn = true;
      } else if (chunk.IsForm(MakeFourCC("MPRJ"))) {
        // The length is measured from the present position, because the FORM's type has already
        // been read and its size would count too much.
        ReadImageOptions(s, record->projectedImage, chunk.ChunkEnd() - s.GetPosition());
      }
      else if (id == MakeFourCC("CNST")) TransferJointRecord(s, &record->constraint, Size(chunk), 0);
      ToEnd(chunk);
    }
  }
  lights->NextLight();
}

void FactReader::ReadSmoke(std::uint32_t end) {
  auto* smokes = dynamic_cast<Bab_SmokeTarget*>(&target_);
  if (!smokes) return;
  Bab_SmokeRecord* record = smokes->CurrentSmoke();
  if (EnterHeaderForm(end, MakeFourCC("SHDR"))) {
    *record = Bab_SmokeRecord{};
    Atlas::Strm_Stream& s = *adapter_.stream;
    FormChunkIterator chunk(adapter_, end);
    while (chunk.Next()) {
      const FourCC id = chunk.id;
      SmokeFileRecords& r = record->records;
      if (id == MakeFourCC("SINF")) TransferSmokeInfo(s, &r.info, Size(chunk), 0);
      else if (id == MakeFourCC("SATR")) TransferSmokeAttributes(s, &r.attributes, Size(chunk), 0);
      else if (id == MakeFourCC("SSTT")) TransferSmokeState(s, &r.state, Size(chunk), 0);
      else if (id == MakeFourCC("GLNK")) {
        // Smoke uses the group's chunk names for link and stretch, where cameras and lights have
        // their own.
        TransferObjectTransformRecord(s, &record->link, Size(chunk), 0);
        record->hasLink = 1;
      } else if (id == MakeFourCC("GSTR")) {
        TransferScaleRecord(s, &record->stretch, Size(chunk), 0);
        record->hasStretch = 1;
      } else if (id == MakeFourCC("CNST")) TransferJointRecord(s, &record->constraint, Size(chunk), 0);
      else if (id == MakeFourCC("ROTR") && chunk.size >= 4) record->rotationOrder = std::int32_t(adapter_.Read32());
      ToEnd(chunk);
    }
  }
  smokes->NextSmoke();
}

}  // namespace

std::uint32_t Fm_FactImporter::GetFormatCode() const { return MakeFourCC("FACT"); }

bool Fm_FactImporter::Probe(Atlas::Strm_Stream& stream) {
  // Puts the position back on every way out, so that another importer can probe the same stream.
  Atlas::Strm_PositionGuard keep(stream);
  try {
    Strm_ByteOrderAdapter a{&stream, 0};
    if (a.Read32() != kForm) return false;
    a.Read32();
    return a.Read32() == MakeFourCC("3DFL");
  } catch (...) {
    // A stream too short for the three reads is simply not this format, so an exception means no
    // match and does not reach the caller.
    return false;
  }
}

void Fm_FactImporter::Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions&) {
  target.BeginImport();
  // An error raised here goes to the caller, and EndImport is then not called.
  FactReader(target, stream).ReadObject();
  target.EndImport();
}

}  // namespace BabelLib
