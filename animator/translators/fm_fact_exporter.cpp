/*
 * Writes a scene from an export source to a stream as one '3DFL' form: a header, then cameras,
 * lights, smokes, groups and effectors. What the source can supply is found by dynamic_cast to
 * optional interfaces, and a part whose interface is absent is skipped. Nested form and chunk
 * writers frame the data and are closed innermost first, while most fixed records go through the
 * shared transfer functions. Each group is written in two passes over its info record: once to
 * hold its place, then again at the same position when the coordinate and element writers have
 * filled in the counts and the box.
 */
#include "animator/translators/fm_fact_exporter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "animator/files/fact_record_transfer.h"
#include "animator/scene/fact_records.h"
#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_export_source.h"
#include "animator/translators/chunk_streams.h"
#include "animator/translators/fact_material_form.h"
#include "animator/translators/fact_texture_form.h"
#include "animator/translators/group.h"
#include "animator/translators/translator_status.h"
#include "base/fourcc.h"

namespace BabelLib {

namespace {

using Atlas::MakeFourCC;

// 'GINF' flag bits.
constexpr std::uint32_t kFlagsAlways = (1u << 25) | (1u << 26) | (1u << 30);
// These three bits and the aux bits are set in WriteGroup from what the coordinate source says it
// has, before any vertex chunk is written.
constexpr std::uint32_t kFlagNormals = 1u << 22;
constexpr std::uint32_t kFlagTexCoords = 1u << 23;
constexpr std::uint32_t kFlagColors = 1u << 21;
// Includes bit 21, the color bit, because aux vectors are also stored in a 'CVRT' chunk. Bit 16
// tells the two apart.
constexpr std::uint32_t kFlagAuxVectors = (1u << 16) | (1u << 21);

// Copies the bit pattern instead of converting the value, so that 0.5f goes out as 0x3F000000
// through the same byte-order path as an integer.
void WriteFloat(Strm_ByteOrderAdapter& a, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  a.Write32(bits);
}

// Holds the state of one export. The record in info_ and the point count belong to the group being
// written and are replaced when WriteGroup starts the next one.
class FactWriter {
 public:
  FactWriter(Bab_ExportSource& source, Atlas::Strm_Stream& stream)
      : source_(source),
        adapter_{&stream, 0},
        coordinates_(dynamic_cast<Bab_CoordinateSource*>(&source)),
        polygons_(dynamic_cast<Bab_PolygonSource*>(&source)) {}

  void Write();

 private:
  void WriteHeader();
  void WriteCamera(Bab_CameraRecord& r);
  void WriteLight(Bab_LightRecord& r);
  void WriteSmoke(Bab_SmokeRecord& r);
  void WriteEffector(Bab_EffectorRecord& r);
  void WriteLinkAndConstraint(FourCC linkId, std::uint8_t hasLink, LinkFileRecord& link, JointFileRecord& constraint);
  void WriteStretch(FourCC id, std::uint8_t hasStretch, ScaleRecord& stretch);
  void WriteEffectorShape(const Bab_EffectorRecord& r);
  void WriteGroups();
  void WriteGroup(GroupSpace::Group& group);
  void WriteGroupInfo();
  const Bab_GroupHeaderRecord* HeaderOf(int groupId);
  void WriteSeparateMapRecords(const Bab_GroupHeaderRecord& header);
  void WriteMaterial(Bab_MaterialSource& materials);
  void WriteCoordinates();
  void WriteElements();

  Bab_ExportSource& source_;
  Strm_ByteOrderAdapter adapter_;
  // Null when the source does not implement the interface. Both pointers refer to the same object
  // as source_, so they answer for whichever group was last made current there.
  Bab_CoordinateSource* coordinates_;
  Bab_PolygonSource* polygons_;
  GroupInfoRecord info_;
  // Set by WriteGroup before the vertex and element chunks. It bounds the vertex loops and also
  // decides the byte width of the element indices.
  std::uint32_t pointCount_ = 0;
};

// The order of the blocks is the order in the file. The form is closed before EndExport, so the
// source stays in its export state until the last byte is written.
void FactWriter::Write() {
  source_.BeginExport();
  FormWriter file(adapter_, MakeFourCC("3DFL"));
  WriteHeader();
  if (auto* cameras = dynamic_cast<Bab_CameraSource*>(&source_))
    for (int i = 0; i < cameras->GetCameraCount(); ++i) WriteCamera(*cameras->GetCamera(i));
  if (auto* lights = dynamic_cast<Bab_LightSource*>(&source_))
    for (int i = 0; i < lights->GetLightCount(); ++i) WriteLight(*lights->GetLight(i));
  if (auto* smokes = dynamic_cast<Bab_SmokeSource*>(&source_))
    for (int i = 0; i < smokes->GetSmokeCount(); ++i) WriteSmoke(*smokes->GetSmoke(i));
  WriteGroups();
  if (auto* effectors = dynamic_cast<Bab_EffectorSource*>(&source_))
    for (int i = 0; i < effectors->GetEffectorCount(); ++i) WriteEffector(*effectors->GetEffector(i));
  file.Close();
  source_.EndExport();
}

// Both chunks carry zeros only: 8 bytes in 'TVER' and 13 words, 52 bytes, in 'FINF'.
void FactWriter::WriteHeader() {
  FormWriter header(adapter_, MakeFourCC("FHDR"));
  ChunkWriter version(adapter_, MakeFourCC("TVER"));
  adapter_.Write32(0);
  adapter_.Write32(0);
  version.Close();
  ChunkWriter fileInfo(adapter_, MakeFourCC("FINF"));
  for (int i = 0; i < 13; ++i) adapter_.Write32(0);
  fileInfo.Close();
  header.Close();
}

// A record chunk written by its object-file transfer.
template <class Record>
void WriteRecord(Strm_ByteOrderAdapter& a, FourCC id, Record& record,
                 void (*transfer)(Atlas::Strm_Stream&, Record*, std::int32_t, int), std::int32_t size) {
  // The transfer writes to the raw stream beneath the adapter, so it has to run between the
  // opening and closing of the chunk for its bytes to be counted in it. The last argument is a
  // count of one record.
  ChunkWriter chunk(a, id);
  transfer(*a.stream, &record, size, 1);
  chunk.Close();
}

// The element FORMs hold what their records hold, in the order of the
// object-file writers; a part the record marks absent is left out, so that
// reading the file back gives the same record.
void FactWriter::WriteLinkAndConstraint(FourCC linkId, std::uint8_t hasLink, LinkFileRecord& link,
                                        JointFileRecord& constraint) {
  // One flag governs both chunks: without a link the constraint is left out too, whatever it
  // holds.
  if (!hasLink) return;
  WriteRecord(adapter_, linkId, link, TransferObjectTransformRecord, kObjectTransformSize);
  WriteRecord(adapter_, MakeFourCC("CNST"), constraint, TransferJointRecord, kJointRecordSize);
}

void FactWriter::WriteStretch(FourCC id, std::uint8_t hasStretch, ScaleRecord& stretch) {
  if (hasStretch) WriteRecord(adapter_, id, stretch, TransferScaleRecord, kScaleRecordSize);
}

void FactWriter::WriteCamera(Bab_CameraRecord& r) {
  FormWriter form(adapter_, MakeFourCC("CAMR"));
  FormWriter header(adapter_, MakeFourCC("CHDR"));
  WriteRecord(adapter_, MakeFourCC("CINF"), r.info, TransferCameraInfo, kCameraInfoSize);
  if (r.hasAttributes)
    WriteRecord(adapter_, MakeFourCC("CATR"), r.attributes, TransferCameraAttributes, kCameraAttributesSize);
  WriteLinkAndConstraint(MakeFourCC("CLNK"), r.hasLink, r.link, r.constraint);
  WriteStretch(MakeFourCC("CSTR"), r.hasStretch, r.stretch);
  // These bytes go out as they are, with no chunk header added, so each entry must already be a
  // complete form or chunk. They sit inside 'CHDR', which closes after them.
  for (const std::vector<std::uint8_t>& bytes : r.forms)
    if (!bytes.empty()) adapter_.stream->Write(bytes.data(), std::uint32_t(bytes.size()));
  header.Close();
  form.Close();
}

void FactWriter::WriteLight(Bab_LightRecord& r) {
  LightFileRecords& records = r.records;
  FormWriter form(adapter_, MakeFourCC("LITE"));
  FormWriter header(adapter_, MakeFourCC("LHDR"));
  WriteRecord(adapter_, MakeFourCC("LINF"), records.info, TransferLightInfo, kLightInfoSize);
  if (r.hasAttributes)
    WriteRecord(adapter_, MakeFourCC("LATR"), records.attributes, TransferLightAttributes, kLightAttributesSize);
  WriteLinkAndConstraint(MakeFourCC("LLNK"), r.hasLink, r.link, r.constraint);
  WriteStretch(MakeFourCC("LSTR"), r.hasStretch, r.stretch);
  // Shadow, glow and fog each depend on their own switch, and glow and fog share one record layout
  // under different ids.
  if (records.shadowOn) WriteRecord(adapter_, MakeFourCC("LSHD"), records.shadow, TransferLightShadow, kLightShadowSize);
  if (records.glowOn) WriteRecord(adapter_, MakeFourCC("LGLW"), records.glow, TransferLightEffect, kLightEffectSize);
  if (records.fogOn) WriteRecord(adapter_, MakeFourCC("LFOG"), records.fog, TransferLightEffect, kLightEffectSize);
  header.Close();
  form.Close();
}

void FactWriter::WriteSmoke(Bab_SmokeRecord& r) {
  SmokeFileRecords& records = r.records;
  FormWriter form(adapter_, MakeFourCC("SMOK"));
  FormWriter header(adapter_, MakeFourCC("SHDR"));
  WriteRecord(adapter_, MakeFourCC("SINF"), records.info, TransferSmokeInfo, kSmokeInfoSize);
  WriteLinkAndConstraint(MakeFourCC("GLNK"), r.hasLink, r.link, r.constraint);
  // Written whether or not there is a link, and placed between the link and the stretch.
  WriteWordChunk(adapter_, MakeFourCC("ROTR"), std::uint32_t(r.rotationOrder));
  WriteStretch(MakeFourCC("GSTR"), r.hasStretch, r.stretch);
  WriteRecord(adapter_, MakeFourCC("SATR"), records.attributes, TransferSmokeAttributes, kSmokeAttributesSize);
  WriteRecord(adapter_, MakeFourCC("SSTT"), records.state, TransferSmokeState, kSmokeStateSize);
  header.Close();
  form.Close();
}

// An effector is a 'GRUP' whose 'GHDR' holds no polygons' records but its
// shape chunk.
void FactWriter::WriteEffector(Bab_EffectorRecord& r) {
  FormWriter form(adapter_, MakeFourCC("GRUP"));
  FormWriter header(adapter_, MakeFourCC("GHDR"));
  WriteRecord(adapter_, MakeFourCC("GINF"), r.header, TransferObjectHeader, kGroupInfoSize);
  WriteLinkAndConstraint(MakeFourCC("GLNK"), r.hasLink, r.link, r.constraint);
  WriteWordChunk(adapter_, MakeFourCC("ROTR"), std::uint32_t(r.rotationOrder));
  // The shape comes after the rotation order and before the stretch, so it can't be moved to the
  // end of the header.
  WriteEffectorShape(r);
  WriteStretch(MakeFourCC("GSTR"), r.hasStretch, r.stretch);
  header.Close();
  form.Close();
}

// Picks the chunk by kind, and each begins with shapeValue. A box is two words and six doubles, 4
// + 4 + 48 = 56 bytes; a joint is one word and three doubles, 28 bytes. A kind outside the four
// cases writes no shape chunk.
void FactWriter::WriteEffectorShape(const Bab_EffectorRecord& r) {
  auto doubles = [this](const double* v, int n) {
    for (int i = 0; i < n; ++i) adapter_.Write64(v[i]);
  };
  switch (r.kind) {
    case Bab_EffectorRecord::kBox: {
      ChunkWriter chunk(adapter_, MakeFourCC("TBOX"));
      adapter_.Write32(std::uint32_t(r.shapeValue));
      adapter_.Write32(std::uint32_t(r.boxFlag));
      doubles(r.box, 6);
      chunk.Close();
      break;
    }
    case Bab_EffectorRecord::kCross: WriteWordChunk(adapter_, MakeFourCC("TCRX"), std::uint32_t(r.shapeValue)); break;
    case Bab_EffectorRecord::kJoint: {
      ChunkWriter chunk(adapter_, MakeFourCC("TJNT"));
      adapter_.Write32(std::uint32_t(r.shapeValue));
      doubles(r.joint, 3);
      chunk.Close();
      break;
    }
    case Bab_EffectorRecord::kBone: {
      ChunkWriter chunk(adapter_, MakeFourCC("TBNE"));
      adapter_.Write32(std::uint32_t(r.shapeValue));
      doubles(r.boneStart, 3);
      // The integers sit between the two end points and the flags follow as single bytes. The
      // fields have no tags of their own, so a reader can only find them by this order.
      for (std::int32_t v : r.boneIntegers) adapter_.Write32(std::uint32_t(v));
      doubles(r.boneEnd, 3);
      for (std::uint8_t v : r.boneFlags) adapter_.Write8(v);
      adapter_.Write32(std::uint32_t(r.boneInteger));
      adapter_.Write64(r.boneValue);
      chunk.Close();
      break;
    }
    default: break;
  }
}

void FactWriter::WriteGroups() {
  // A first walk only counts, because the progress scope needs its total up front. With no groups
  // the method returns before any status is opened.
  int count = 0;
  for (GroupSpace::Group* g = source_.FirstGroup(); g; g = source_.NextGroup()) ++count;
  if (count == 0) return;
  StatusHandle status;
  PhaseHandle phase;
  StatusScopeNew(status, "Writing FACT file", 30);
  // Eight steps a group: WriteGroup advances four times and WriteCoordinates four times. A new
  // advance in either one calls for a change here.
  StatusScopeNewB(phase, "Writing", "Step", 0, 8 * count, 30);
  // The walk is collected first: writing a group makes it current, which a
  // source may take as the end of its walk.
  std::vector<GroupSpace::Group*> groups;
  for (GroupSpace::Group* g = source_.FirstGroup(); g && int(groups.size()) < count; g = source_.NextGroup())
    groups.push_back(g);
  for (GroupSpace::Group* g : groups) WriteGroup(*g);
}

void FactWriter::WriteGroup(GroupSpace::Group& group) {
  StatusAdvanceProgress();
  FormWriter grup(adapter_, MakeFourCC("GRUP"));
  // Clears what the previous group left, as the counts below are added to rather than assigned.
  info_ = GroupInfoRecord{};
  constexpr float kHuge = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    // An inverted box, lowest corner at the largest float and highest at its negative, so the
    // first point replaces all six values.
    info_.box[i] = kHuge;
    info_.box[i + 3] = -kHuge;
  }
  // Has to come before the name, flag, count and material queries, none of which names a group.
  source_.SetCurrentGroup(group.id);
  std::string name;
  source_.GetGroupName(name);
  // The name is stored with its length in the first byte and at most 31 bytes after it. A name of
  // 40 bytes is cut to 31.
  std::size_t length = std::min<std::size_t>(name.size(), 31);
  info_.name[0] = std::uint8_t(length);
  std::memcpy(info_.name + 1, name.data(), length);
  info_.flags = kFlagsAlways;
  if (coordinates_) {
    if (coordinates_->HasNormals()) info_.flags |= kFlagNormals;
    if (coordinates_->HasTexCoords()) info_.flags |= kFlagTexCoords;
    // Aux vectors win over colors when the source has both; WriteCoordinates makes the same
    // choice, and the two must agree for the flags to match the 'CVRT' contents.
    if (coordinates_->HasAuxVectors()) info_.flags |= kFlagAuxVectors;
    else if (coordinates_->HasColors()) info_.flags |= kFlagColors;
  }
  source_.GetChildGroupCounts(&info_.fileNumber1, &info_.fileNumber2);
  // A negative count is taken as 0, since the cast to unsigned would turn it into a huge number.
  pointCount_ = coordinates_ ? std::uint32_t(std::max(0, coordinates_->GetPointCount())) : 0;

  FormWriter ghdr(adapter_, MakeFourCC("GHDR"));
  std::uint32_t infoBody = 0;
  {
    ChunkWriter ginf(adapter_, MakeFourCC("GINF"));
    // Taken after the chunk has been opened, so it marks the record itself and not the chunk
    // header. The counts and box written now are provisional.
    infoBody = adapter_.stream->GetPosition();
    WriteGroupInfo();
    ginf.Close();
  }
  StatusAdvanceProgress();
  const Bab_GroupHeaderRecord* header = HeaderOf(group.id);
  if (header) WriteSeparateMapRecords(*header);
  if (auto* materials = dynamic_cast<Bab_MaterialSource*>(&source_)) WriteMaterial(*materials);
  // The stored map forms follow the material and still belong inside 'GHDR', so both must be
  // written before it is closed.
  if (header)
    for (const std::vector<std::uint8_t>& bytes : header->mapForms)
      if (!bytes.empty()) adapter_.stream->Write(bytes.data(), std::uint32_t(bytes.size()));
  StatusAdvanceProgress();
  ghdr.Close();
  if (coordinates_) WriteCoordinates();
  if (polygons_) WriteElements();
  StatusAdvanceProgress();
  // A group without polygons gets a box of no size at its pivot, even when it has points that
  // widened the box earlier.
  if (info_.polygonCount == 0) {
    const float pivot[3] = {group.pivot.x, group.pivot.y, group.pivot.z};
    for (int i = 0; i < 3; ++i) info_.box[i] = info_.box[i + 3] = pivot[i];
  }
  {
    // Overwrites the provisional record with the final one. Both have the same fixed size, so the
    // bytes after it are untouched. The inner block ends the guard before the group's form is
    // closed.
    Atlas::Strm_PositionGuard back(*adapter_.stream, infoBody);
    WriteGroupInfo();
  }
  grup.Close();
}

// The material, its textures and its displacement height.  A group whose
// polygons name no material of the source has none of its own and writes
// no 'GMAT': the scene gives it its default surface.
void FactWriter::WriteMaterial(Bab_MaterialSource& materials) {
  const int index = materials.GetGroupMaterial();
  // Checked before the cast to unsigned below, which would turn an index of -1 into a very large
  // one.
  if (index < 0 || index >= materials.GetMaterialCount()) return;
  Bab_Material material;
  materials.GetMaterial(unsigned(index), material);
  WriteFactMaterial(adapter_, material);
  // Entries that are null or of another texture type fail the cast and are skipped.
  for (const auto& texture : material.textures)
    if (const auto* t = dynamic_cast<const Bab_Texture*>(texture.get())) WriteFactTexture(adapter_, *t);
  // A value of exactly 1 is left out, so a file without this chunk stands for 1.
  if (material.lwdhValue != 1.0f) {
    ChunkWriter chunk(adapter_, MakeFourCC("lwdh"));
    WriteFloat(adapter_, material.lwdhValue);
    chunk.Close();
  }
}

// The header a FACT import gave the group, when the source keeps headers.
const Bab_GroupHeaderRecord* FactWriter::HeaderOf(int groupId) {
  auto* headers = dynamic_cast<Bab_GHeaderSource*>(&source_);
  if (!headers) return nullptr;
  for (int i = 0; i < headers->GetGroupHeaderCount(); ++i)
    if (const Bab_GroupHeaderRecord* h = headers->GetGroupHeader(i); h && h->groupId == groupId) return h;
  return nullptr;
}

// The separate map records an older file held, in the order of the
// object-file layout.
void FactWriter::WriteSeparateMapRecords(const Bab_GroupHeaderRecord& header) {
  // One bit for each record, so a header holding only kHeldTMAP writes 'TMAP' and nothing else.
  const std::uint8_t held = header.mapRecordsHeld;
  // The transfers take writable records: each is written from a copy.
  auto attributes = [&](std::uint8_t bit, FourCC id, MaterialAttributes record) {
    if (held & bit) WriteRecord(adapter_, id, record, TransferMaterialAttributes, kMaterialAttributesSize);
  };
  auto map = [&](std::uint8_t bit, FourCC id, MapRecordBody record) {
    if (held & bit) WriteRecord(adapter_, id, record, TransferTextureMap, kTextureMapSize);
  };
  auto extra = [&](std::uint8_t bit, FourCC id, MapExtraRecord record) {
    if (held & bit) WriteRecord(adapter_, id, record, TransferTextureMapExtra, kTextureMapExtraSize);
  };
  attributes(kHeldTATR, MakeFourCC("TATR"), header.textureAttributes);
  map(kHeldTMAP, MakeFourCC("TMAP"), header.textureMap);
  extra(kHeldTMEI, MakeFourCC("TMEI"), header.textureMapExtra);
  attributes(kHeldBATR, MakeFourCC("BATR"), header.bumpAttributes);
  map(kHeldBMAP, MakeFourCC("BMAP"), header.bumpMap);
  extra(kHeldBMEI, MakeFourCC("BMEI"), header.bumpMapExtra);
  map(kHeldRMAP, MakeFourCC("RMAP"), header.reflectionMap);
  extra(kHeldRMEI, MakeFourCC("RMEI"), header.reflectionMapExtra);
}

void FactWriter::WriteGroupInfo() { TransferObjectHeader(*adapter_.stream, &info_, kGroupInfoSize, 1); }

// Writes up to four chunks, each with one entry for each point in the same order, so entry i of
// any chunk describes point i. A group without points writes none, yet the four progress steps are
// still taken.
void FactWriter::WriteCoordinates() {
  const int n = int(pointCount_);
  if (coordinates_->HasPoints() && n != 0) {
    ChunkWriter chunk(adapter_, MakeFourCC("DCOR"));
    for (int i = 0; i < n; ++i) {
      double p[3];
      coordinates_->GetPoint(i, &p[0], &p[1], &p[2]);
      WriteVector3d(adapter_, p);
      // The chunk keeps the points as doubles while the box is narrowed to floats. Points (1, 2,
      // 3) and (4, 0, 3) give a box of 1, 0, 3 and 4, 2, 3.
      for (int k = 0; k < 3; ++k) {
        info_.box[k] = std::min(info_.box[k], float(p[k]));
        info_.box[k + 3] = std::max(info_.box[k + 3], float(p[k]));
      }
    }
    info_.coordinateCount += n;
    chunk.Close();
  }
  StatusAdvanceProgress();
  if (coordinates_->HasNormals() && n != 0) {
    ChunkWriter chunk(adapter_, MakeFourCC("NVRT"));
    for (int i = 0; i < n; ++i) {
      float v[3];
      coordinates_->GetNormal(i, &v[0], &v[1], &v[2]);
      WriteVector3f(adapter_, v);
    }
    chunk.Close();
  }
  StatusAdvanceProgress();
  if (coordinates_->HasTexCoords() && n != 0) {
    ChunkWriter chunk(adapter_, MakeFourCC("TVRT"));
    for (int i = 0; i < n; ++i) {
      float v[3];
      coordinates_->GetTexCoord(i, &v[0], &v[1], &v[2]);
      WriteVector3f(adapter_, v);
    }
    chunk.Close();
  }
  StatusAdvanceProgress();
  if (coordinates_->HasAuxVectors() && n != 0) {
    ChunkWriter chunk(adapter_, MakeFourCC("CVRT"));
    for (int i = 0; i < n; ++i) {
      float v[3];
      coordinates_->GetAuxVector(i, &v[0], &v[1], &v[2]);
      // Three floats are packed as a color here, whereas the branch below passes on the source's
      // four color bytes unchanged.
      WritePackedColor(adapter_, v[0], v[1], v[2]);
    }
    chunk.Close();
  } else if (coordinates_->HasColors() && n != 0) {
    ChunkWriter chunk(adapter_, MakeFourCC("CVRT"));
    for (int i = 0; i < n; ++i) {
      std::uint8_t c[4];
      coordinates_->GetColor(i, &c[0], &c[1], &c[2], &c[3]);
      WriteColorBytes(adapter_, c);
    }
    chunk.Close();
  }
  StatusAdvanceProgress();
}

// Relies on WriteGroup having set pointCount_. Returning early for no polygons leaves polygonCount
// at 0, which is what makes WriteGroup put the box at the pivot.
void FactWriter::WriteElements() {
  const int m = polygons_->GetPolygonCount();
  if (m <= 0) return;
  if (!coordinates_) throw Bab_FormatCantSupportX("The FACT format requires that coordinates be supplied with polygons");
  info_.polygonCount += m;
  const int width = FactIndexWidth(pointCount_);
  ChunkWriter chunk(adapter_, MakeFourCC("ELEM"));
  std::vector<unsigned long> points;
  for (int i = 0; i < m; ++i) {
    adapter_.Write8(0);
    adapter_.Write8(0);
    // The vector is reused for speed of allocation, so corners from the previous polygon must be
    // dropped before the size is tested.
    points.clear();
    polygons_->GetPolygon(i, points);
    Bab_ARGB color;
    polygons_->GetPolygonColor(i, &color);
    if (points.size() > 4) throw Bab_FormatCantSupportX("The FACT exporter can only write polygons with 4 or less vertices");
    const std::uint8_t c[4] = {color.a, color.r, color.g, color.b};
    WriteColorBytes(adapter_, c);
    // Indices are stored from 1, which leaves 0 free to mark an unused slot: a triangle on points
    // 0, 1, 2 is written as 1, 2, 3, 0. Four slots are written for each polygon, so elements have
    // a constant size.
    for (std::size_t k = 0; k < 4; ++k)
      WriteSizedIndex(adapter_, k < points.size() ? std::uint32_t(points[k] + 1) : 0, width);
  }
  chunk.Close();
}

}  // namespace

std::uint32_t Fm_FactExporter::GetFormatCode() const { return MakeFourCC("FACT"); }

// The smallest number of bytes that holds the highest index, which equals the point count because
// indices start at 1. With 255 points index 255 still fits in one byte; with 256 points two are
// needed.
int FactIndexWidth(std::uint32_t pointCount) {
  if (pointCount < 256) return 1;
  if (pointCount < 65536) return 2;
  if (pointCount < 16777216) return 3;
  return 4;
}

// A new writer for each call, so no group state carries over from one export to the next.
void Fm_FactExporter::Export(Bab_ExportSource& source, Atlas::Strm_Stream& stream) {
  FactWriter(source, stream).Write();
}

}  // namespace BabelLib
