/*
 * Writes groups and effectors as 'GRUP' FORMs and reads their 'GHDR' bodies back into new
 * elements. The writers gather records from the element through the record services, put them out
 * as chunks and, for a group, add the geometry from its model file, copied or moved. The readers
 * collect chunks into local records in whatever order they stand and apply them afterwards in a
 * fixed order; only a group's maps and rigid body go onto it while reading. ReadGroupShading takes
 * just the maps and materials for a group that already exists. New elements are handed back
 * without being added to the scene, and a reader that throws deletes the one it made.
 */
#include "animator/files/object_group_forms.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/effector_style_chunks.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/group_conversions.h"
#include "animator/files/group_record_services.h"
#include "animator/files/legacy_map_forms.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_form_common.h"
#include "animator/files/object_record_services.h"
#include "animator/files/rigid_body_records.h"
#include "animator/files/surface_record.h"
#include "animator/files/surface_optics_chunks.h"
#include "animator/files/vertex_list.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/rigid_body_services.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_locator.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/math/matrix.h"
#include "base/math/matrix4.h"

using Atlas::FourCC;
using Atlas::Strm_Stream;
using namespace FactIds;

namespace {

constexpr std::uint32_t kBULL = Atlas::MakeFourCC("BULL");

// The chunk's body alone, so that a cut chunk fails here instead of reading
// the next chunk's bytes.
void ReadObjectRigidBody(Strm_Stream& s, std::uint32_t size, RigidBodyProperties** field) {
  // Tested before the buffer is made, so a damaged size such as 0xFFFFFFFF does not first ask for
  // 4 GB.
  if (size > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_ReadErrorX();
  std::vector<std::uint8_t> bytes(size);
  if (size) s.Read(bytes.data(), size);
  Atlas::Strm_MemoryStream body(bytes.data(), size);
  try {
    ReadRigidBodyChunk(body, field, true);
  } catch (const Atlas::Env_ExceptionX&) {
    // A record that runs past its own chunk is reported as the same read error as a chunk that
    // runs past the file.
    throw Atlas::FS_ReadErrorX();
  }
}

constexpr std::uint32_t kHeaderReferenceVertices = 1u << 16;
// Set in a group's shadow word when its header held no usable 'SHDF'.
constexpr std::uint32_t kShadowUnread = 1u << 19;
constexpr std::uint32_t kLinkBone = 1u << kHierBone;
constexpr std::uint32_t kBoneEndFeeds2070 = 1u << 31;
constexpr FourCC kGMAT = Atlas::MakeFourCC("GMAT");
constexpr FourCC kMAPP = Atlas::MakeFourCC("MAPP");
constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kMapLeftOut = 29;
// An object file keeps the group's blur mode as it stands: both blur bits
// of the render blur flag word let through, no limit.
constexpr std::uint32_t kEveryBlurMode = 3;

void ShowCaution(std::int16_t item) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text;
  text.SetFromStringList(kAlertList, item);
  feedback->ShowAlert(kAlertCaution, text);
}

GroupRecordServices& Records() { return GroupRecords::Require("group records"); }
ObjectRecordServices& ElementRecords() { return ObjectRecords::Require("camera, light and effector records"); }

// Called twice for a group whose vertices were moved, the second time over the first chunk, so the
// length written must not depend on the contents.
void WriteHeaderChunk(Strm_Stream& s, GroupInfoRecord& header) {
  ChunkScope chunk(s, kGINF);
  // The transfer functions work both ways: a last argument of 1 writes the record, 0 fills it from
  // the stream. That is why the header is not const here.
  TransferObjectHeader(s, &header, kGroupInfoSize, 1);
  chunk.Complete();
}

// Copies a slot's chunk from the model file under `id` (its own for 0).
void CopySlot(Strm_Stream& source, Strm_Stream& s, const MeshSourceSlot& slot, FourCC id) {
  // The position is taken as signed: 0 and everything from 0x80000000 up count as no chunk, and
  // the slot is left out without an error.
  if (slot.id == kMeshSlotAbsent || std::int32_t(slot.position) <= 0) return;
  source.SetPosition(slot.position);
  // The sum is made in 64 bits because it can pass 32: position 0x70000000 with size 0x90000000
  // gives 0x100000000, which would wrap to 0 and pass the test.
  if (std::uint64_t(slot.position) + slot.size > source.GetSize()) throw InvalidFactFile();
  ChunkCopy(source, s, id ? id : slot.id, slot.size);
}

// Whether the written vertices are the source's moved: into world space,
// or (bit 1) through the group's deformations.
bool TransformsVertices(Element* group, std::uint32_t options) {
  // World space counts even for a group standing at its origin. Deformations count only when the
  // group has some, so that an undeformed group is still copied chunk for chunk.
  if (options & kExportWorldSpace) return true;
  return (options & kExportDeformations) &&
         (Element_HasDeformationsAny(group) || Element_HasSkin(group) || Element_HasDeformerData(group));
}

// The source's coordinates and normals moved as the options ask, written as
// 'DCOR' and 'NVRT' with their bounds; false, with nothing written, for
// coordinates of a form that is not decoded.
bool WriteMovedVertices(Strm_Stream& source, Strm_Stream& s, Element* group, const GroupDisplayMesh& mesh,
                        std::uint32_t options, float box[6]) {
  const MeshSourceSlot& coordinates = mesh.source.slots[0];
  const MeshSourceSlot& normalSlot = mesh.source.slots[2];
  std::unique_ptr<VertexList> vertices = ReadVertexListAt(source, coordinates.id, coordinates.position, coordinates.size);
  if (!vertices) return false;
  // Only 'NVRT' normals can be moved. Since the caller does not copy the normals slot once this
  // function has answered true, normals of another form are not written at all.
  std::unique_ptr<VertexList> normals =
      normalSlot.id == kNVRT ? ReadVertexListAt(source, kNVRT, normalSlot.position, normalSlot.size) : nullptr;
  // Points and normals are paired by index below, so a list of another length cannot be used; the
  // vertices are then written without normals.
  if (normals && normals->Count() != vertices->Count()) normals.reset();
  // Doubles from here on: the written form.
  auto moved = std::make_unique<CVertexListVec<Cxyz>>(vertices->Count());
  for (std::int32_t i = 0; i < vertices->Count(); ++i) {
    double v[4];
    vertices->Get(i, v);
    moved->Set(i, v);
  }
  if (options & kExportDeformations)
    if (DisplayMeshServices* passes = DisplayMeshes::Get()) {
      // The group's own sets, else its model file's, move its points.
      Element* sets = Element_HasDeformations(group) ? group : mesh.source.modelFile;
      // Each pass works on the points as the one before left them, so the order morph, skin,
      // deformers is part of the result.
      passes->MeshApplyMorph(group, sets, false, nullptr, moved.get(), normals.get());
      passes->MeshApplySkin(group, nullptr, moved.get(), normals.get());
      if (DeformerContext* deformers = Element_GetDeformerData(group)) {
        passes->MeshApplyDeformers(deformers, 1, group, nullptr, moved.get(), normals.get());
        if (normals) passes->MeshApplyDeformers(deformers, 2, group, nullptr, moved.get(), normals.get());
      }
    }
  // Comes after the deformations, which therefore see the points before the world matrix is
  // applied.
  if (options & kExportWorldSpace) {
    Atlas::Matrix4 world, normalMatrix;
    Element_GetWorldMatrix(group, &world);
    // When no normal matrix can be had, the points still move and the normals keep their
    // directions.
    const bool normalsMove = Atlas::MatrixNormalMatrix(world, normalMatrix);
    for (std::int32_t i = 0; i < moved->Count(); ++i) {
      double v[4];
      moved->Get(i, v);
      Atlas::TransformPointInPlace(v[0], v[1], v[2], world);
      moved->Set(i, v);
      if (!normals || !normalsMove) continue;
      normals->Get(i, v);
      double n[3];
      for (int c = 0; c < 3; ++c)
        n[c] = v[0] * normalMatrix.m[0][c] + v[1] * normalMatrix.m[1][c] + v[2] * normalMatrix.m[2][c];
      // The matrix may change a normal's length, so it is brought back to 1: (0, 0, 2) becomes (0,
      // 0, 1). A normal of length zero is kept as it is instead of being divided by zero.
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (length > 0)
        for (double& c : n) c /= length;
      const double out[4] = {n[0], n[1], n[2], 0};
      normals->Set(i, out);
    }
  }
  // The size goes out ahead of the data, so the loop must write exactly that much: three doubles,
  // 24 bytes, a vertex. Eight vertices make 192 bytes here and, at three floats each, 96 in
  // 'NVRT'.
  ChunkWriteHeader(s, kDCOR, std::uint32_t(moved->Count()) * 24);
  for (const Cxyz& v : moved->Items()) {
    Atlas::Strm_WriteDouble(s, v.x);
    Atlas::Strm_WriteDouble(s, v.y);
    Atlas::Strm_WriteDouble(s, v.z);
  }
  if (normals) {
    ChunkWriteHeader(s, kNVRT, std::uint32_t(normals->Count()) * 12);
    for (std::int32_t i = 0; i < normals->Count(); ++i) {
      double v[4];
      normals->Get(i, v);
      for (int c = 0; c < 3; ++c) Atlas::Strm_WriteFloat(s, float(v[c]));
    }
  }
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  moved->Bounds(low, high);
  // The first three floats of the box are the lowest corner and the last three the highest, the
  // layout LinkFromBox reads from the header.
  for (int c = 0; c < 3; ++c) {
    box[c] = float(low[c]);
    box[c + 3] = float(high[c]);
  }
  return true;
}

// The geometry of the group's model file: copied chunk for chunk, or with
// its vertices moved (then answers true and their box).
bool WriteGroupGeometry(Strm_Stream& s, Element* group, std::uint32_t options, float box[6]) {
  GroupDisplayMesh* mesh = Group_GetModel(group);
  // Without a mesh or a model file no geometry is written, and the header keeps the box it had. A
  // 'GRUP' without polygons is read back as an effector.
  if (!mesh || !mesh->source.modelFile) return false;
  Atlas::FS_Locator file;
  ModelFile_GetFileSpec(mesh->source.modelFile, &file);
  if (file.IsEmpty()) return false;
  // The mesh's slots hold only ids, positions and sizes, so the data itself has to come from the
  // model file, opened anew here.
  Atlas::Strm_FileStream source(file, Atlas::kStrmRead);
  const auto& slots = mesh->source.slots;
  // Coordinates that are not decoded ('WCOR') travel as they are.
  const bool moved = TransformsVertices(group, options) && WriteMovedVertices(source, s, group, *mesh, options, box);
  // Also taken when WriteMovedVertices refused the coordinates. It does so before its first write,
  // so they cannot end up in the file twice.
  if (!moved) {
    CopySlot(source, s, slots[0], 0);  // coordinates
    CopySlot(source, s, slots[2], 0);  // normals
  }
  CopySlot(source, s, slots[4], 0);      // texture vertices
  // Colours are written under one fixed id whatever id their chunk has in the source; the other
  // slots keep their own.
  CopySlot(source, s, slots[3], kCVRT);  // colours
  CopySlot(source, s, slots[1], 0);      // polygons
  return moved;
}

// A link hung at the middle of the header's box, for files that carry no
// link or scale record.
void LinkFromBox(const GroupInfoRecord& header, std::int32_t n, ObjectCommonRecords& common) {
  // Runs after all chunks were read, as it needs the header's box and must know which records were
  // there.
  if (common.linkRead && common.scaleRead) return;
  const double a[3] = {header.box[0], header.box[1], header.box[2]};
  const double b[3] = {header.box[3], header.box[4], header.box[5]};
  LinkFileRecord unused;
  // Of n only zero or not zero matters. A link that was read is kept by sending the computed one
  // to a throwaway record; without one, both link and scale come from the box.
  LinkRecordFromTwoPoints(n != 0, a, b, common.linkRead ? &unused : &common.link, &common.scale);
  // From here the made records count as read, so ApplyLinkAndJoint takes the link and the callers
  // set flag bit 19.
  common.linkRead = common.scaleRead = true;
}

std::int32_t SourceCodeOf(const Element* modelFile) {
  // Gives 0 for no model file or an element of another kind, the same value ReadModelFile starts a
  // model file with.
  if (!modelFile || Atlas::ObjectNodeKind(modelFile) != kKindModelFile) return 0;
  return static_cast<const ModelFileElement*>(modelFile)->sourceCode;
}

// A FORM of a group header: 'GMAT' into `optics` (answers true), a map
// FORM appended to the group's maps when `maps` is on; others are passed
// over.
bool ReadShadingForm(Strm_Stream& s, const FactChunk& c, Element* group, bool maps, MaterialRecord& optics) {
  if (c.formType == kGMAT) {
    // Starts from the initial record, so a second 'GMAT' does not mix with what the first one
    // left.
    MaterialInit(&optics);
    ReadSurfaceOptics(s, c.size, optics);
    return true;
  }
  // Stands after 'GMAT', so the optics are read even when the caller wants no maps.
  if (!maps) return false;
  // A map's 'cro2' step (its image's size, then the fit to the group) waits
  // for the import's completion: the group's size is not known yet.
  if (const std::int32_t kind = ObjectMapKind(c.formType)) {
    ReadElementMapForm(s, c.size, kind, group, kMapRecordVersion);
  } else if (c.formType == kMAPP) {
    if (MapRecord* map = ReadParameterMap(s, c.size, group)) {
      AppendTextureMap(group, map);
    } else {
      // A parameter map that could not be made costs only that map: the user is told and the
      // import goes on.
      ShowCaution(kMapLeftOut);
    }
  } else if (IsLightWaveMapForm(c.formType)) {
    if (MapRecord* map = ReadLightWaveMap(s, c.formType, c.size, group)) AppendTextureMap(group, map);
  }
  return false;
}

void SetChannel(Element* e, std::int32_t id, std::int16_t type, const void* value) {
  // An element without the channel is left as it is. The value is untyped, so it must point at
  // data of the form that type names.
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_SetValue(c, type, value, 5);
}

bool BlurOn(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->source.method > 0;
}

}  // namespace

void MakeObjectGroupHeader(Element* group, std::int32_t childCount, std::int32_t descendantCount,
                           GroupInfoRecord* out) {
  const std::uint8_t shown = Element_GetFlags(group) & 1u;
  Records().Group_MakeGINF(out, group, shown, false, nullptr, nullptr, childCount, descendantCount, -1);
}

void WriteObjectGroup(Strm_Stream& s, Element* group, std::int32_t childCount, std::int32_t descendantCount,
                      std::uint32_t exportOptions) {
  const bool world = (exportOptions & kExportWorldSpace) != 0;
  GroupInfoRecord header;
  MakeObjectGroupHeader(group, childCount, descendantCount, &header);
  // The name and the reference bit go onto the finished header, so they follow
  // MakeObjectGroupHeader, which fills the record.
  CopyObjectName(group, header.name);
  if (Records().GroupUsesReferenceVertices(group)) header.flags |= kHeaderReferenceVertices;
  MaterialAttributes attributes;
  UnitColorRecord outline;
  // The attributes and the outline are made for the current project time, not as channels over
  // time.
  Records().Group_MakeGATR(group, &attributes, &outline, gProjectTime.currentTime);
  MatrixRecord blur;
  // One answer decides both making the record and writing 'GBLR'; a reader that finds no such
  // chunk leaves the new group's blur alone.
  const bool blurOn = BlurOn(group);
  if (blurOn) Records().Group_MakeGBLR(&blur, group, true, false, kEveryBlurMode, 0);
  MaterialRecord optics;
  Records().GroupSurfaceMake(group, &optics);

  FormScope form(s, kGRUP);
  std::uint32_t headerAt = 0;
  {
    FormScope ghdr(s, kGHDR);
    // Taken just before 'GINF', so that the header can be written again at the same place once the
    // box is known.
    headerAt = s.GetPosition();
    WriteHeaderChunk(s, header);
    WriteNameChunkIfWide(s, group);
    WriteSurfaceOptics(s, kGMAT, optics);
    {
      ChunkScope chunk(s, kGATR);
      TransferMaterialAttributes(s, &attributes, kMaterialAttributesSize, 1);
      chunk.Complete();
    }
    {
      ChunkScope chunk(s, kGOUT);
      TransferUnitColorRecord(s, &outline, kUnitColorSize, 1);
      chunk.Complete();
    }
    // With vertices in world space the link comes from the joint alone and the scale record is the
    // initial one. Otherwise a reader would move points that already carry the group's transform.
    WriteLinkChunks(s, kGLNK, group, world);
    WriteRotationOrderChunk(s, group);
    WriteWordChunk(s, kSHDF, Records().GroupShadowWord(group));
    WriteScaleChunk(s, kGSTR, group, world);
    if (blurOn) {
      ChunkScope chunk(s, kGBLR);
      TransferMatrixRecord(s, &blur, kMatrixRecordSize, 1);
      chunk.Complete();
    }
    WriteObjectTextureMaps(s, group);
    WriteRigidBodyChunk(s, kBULL, Group_Record(group)->rigidBody);
    // Closed before the geometry, which belongs to 'GRUP' beside 'GHDR': ReadGroupForm looks for
    // both at that level.
    ghdr.Complete();
  }
  // The box is filled only when the answer is true, so a header whose geometry was copied needs no
  // second writing.
  if (WriteGroupGeometry(s, group, exportOptions, header.box)) {
    // The header again, in place, with the box of the vertices written.
    const std::uint32_t end = s.GetPosition();
    s.SetPosition(headerAt);
    WriteHeaderChunk(s, header);
    // Back to the end before the FORM is closed, so that whatever is written next does not land on
    // the header's chunks.
    s.SetPosition(end);
  }
  form.Complete();
}

void WriteObjectEffector(Strm_Stream& s, Element* effector, std::int32_t childCount, std::int32_t descendantCount,
                         bool writeScale, std::uint32_t exportOptions) {
  GroupInfoRecord header;
  ElementRecords().EffectorFillGroupHeader(effector, &header);
  CopyObjectName(effector, header.name);
  // These two fields carry the hierarchy: ReadObjectEffector returns them as child and descendant
  // counts, from which ReadObjectForm hangs the elements.
  header.fileNumber1 = childCount;
  header.fileNumber2 = descendantCount;
  EffectorStyleRecord style;
  ElementRecords().EffectorStyleMake(effector, &style);
  // Joints and bones are written as if no option were given.
  if (style.style == kEffectorJoint || style.style == kEffectorBone) exportOptions = 0;
  // Taken after the options may have been cleared, so joints and bones keep their own link and
  // scale.
  const bool world = (exportOptions & kExportWorldSpace) != 0;

  FormScope form(s, kGRUP);
  FormScope ghdr(s, kGHDR);
  WriteHeaderChunk(s, header);
  WriteNameChunkIfWide(s, effector);
  WriteLinkChunks(s, kGLNK, effector, world);
  WriteRotationOrderChunk(s, effector);
  WriteEffectorStyleChunk(s, style);
  // Without this chunk the reader keeps the link written above and makes a scale record from the
  // header's box.
  if (writeScale) WriteScaleChunk(s, kGSTR, effector, world);
  WriteRigidBodyChunk(s, kBULL, static_cast<EffectorElement*>(effector)->rigidBody);
  // No geometry follows, and this is what tells ReadGroupForm to use the effector reader for this
  // 'GRUP'.
  ghdr.Complete();
  form.Complete();
}

ObjectReadResult ReadObjectGroup(Strm_Stream& s, std::uint32_t size, Element* modelFile, std::int32_t n) {
  ObjectReadResult result;
  Element* group = Element_Create(kKindGroup);
  if (!group) return result;
  GroupInfoRecord header;
  MaterialAttributes attributes;
  UnitColorRecord outline;
  MatrixRecord blur;
  // Tell a chunk that was missing from one that held zero: what was not read is not applied, and
  // the shadow word gets its mark.
  bool blurRead = false, shadowRead = false, extraRead = false, heightRead = false;
  std::uint32_t shadowWord = 0;
  std::uint32_t extraDisplay = 0;
  float displacementHeight = 0;
  MaterialRecord optics;
  bool opticsRead = false;
  ObjectCommonRecords common;
  try {
    // The visitor may stop anywhere in a chunk, or read none of it, because ForEachChunk moves the
    // stream to the chunk's end afterwards.
    ForEachChunk(s, size, [&](const FactChunk& c) {
      if (ReadCommonChunk(s, c, kGLNK, kGSTR, true, common)) return;
      if (c.IsForm()) {
        // Joined with or, as a map FORM after 'GMAT' answers false and would otherwise wipe out
        // that the optics were read.
        opticsRead |= ReadShadingForm(s, c, group, true, optics);
        return;
      }
      const std::int32_t bytes = std::int32_t(c.size);
      if (c.id == kGINF) {
        // Set back to its initial values first, so that a repeated chunk replaces the earlier one
        // as a whole.
        header = GroupInfoRecord();
        TransferObjectHeader(s, &header, bytes, 0);
      } else if (c.id == kGATR) {
        attributes = MaterialAttributes();
        TransferMaterialAttributes(s, &attributes, bytes, 0);
      } else if (c.id == kGOUT) {
        outline = UnitColorRecord();
        TransferUnitColorRecord(s, &outline, bytes, 0);
      } else if (c.id == kGBLR) {
        blur = MatrixRecord();
        TransferMatrixRecord(s, &blur, bytes, 0);
        blurRead = true;
      } else if (c.id == kBULL) {
        ReadObjectRigidBody(s, c.size, &Group_Record(group)->rigidBody);
      } else if (c.id == kSHDF && c.size >= 4) {
        // The size test keeps a chunk of under four bytes from taking bytes of the next one; such
        // a chunk counts as missing.
        shadowWord = Atlas::Strm_Read32(s);
        shadowRead = true;
      } else if (c.id == kAGIB && c.size >= 4) {
        extraDisplay = Atlas::Strm_Read32(s);
        extraRead = true;
      } else if (c.id == kLwdh && c.size >= 4) {
        displacementHeight = Atlas::Strm_ReadFloat(s);
        heightRead = true;
      }
    });
    Records().Group_ApplyGINF(&header, group);
    ApplyObjectName(group, header.name, common);
    if (blurRead) Records().Group_ApplyGBLR(&blur, group);
    if (extraRead) Records().Group_ApplyBIGA(&extraDisplay, group);
    if (heightRead) Records().GroupSetDisplacementHeight(group, displacementHeight);
    // Applied even when 'GATR' or 'GOUT' was missing, then with the initial values of the records.
    // The optics follow, so they have the last word on anything both set.
    Records().Group_ApplyMaterialRecords(group, &attributes, &outline, SourceCodeOf(modelFile));
    if (opticsRead) Records().GroupSurfaceApply(group, optics);
    Group_ClearUntypedMapFlags(group);
    // Must stand before the link and the scale are applied, since it supplies whichever of them
    // the file lacked.
    LinkFromBox(header, n, common);
    ApplyLinkAndJoint(group, common, 0);
    Element_SetRotationMode(group, common.rotationOrder);
    // Without 'SHDF' the group keeps its own word with bit 19 added: 0x3 becomes 0x80003. A word
    // that was read is stored unchanged.
    Records().GroupSetShadowWord(group, shadowRead ? shadowWord : Records().GroupShadowWord(group) | kShadowUnread);
    ApplyScaleRecord(group, common.scale);
    Element_SetFlagBit19(group, common.scaleRead);
  } catch (...) {
    // No one else holds the group yet, so it would be lost if it were not deleted here.
    Element_Delete(group);
    throw;
  }
  result.element = group;
  result.childCount = header.fileNumber1;
  result.descendantCount = header.fileNumber2;
  result.hasBox = true;
  std::copy(std::begin(header.box), std::end(header.box), result.box);
  return result;
}

ObjectReadResult ReadObjectEffector(Strm_Stream& s, std::uint32_t size, std::int32_t n) {
  GroupInfoRecord header;
  EffectorStyleRecord style;
  bool styleRead = false;
  ObjectCommonRecords common;
  // Read before the effector exists; handed to it once it is made.
  auto freeBody = [](RigidBodyProperties* p) {
    if (RigidBodyServices* bodies = RigidBodies::Get()) bodies->RigidBodyProperties_Free(p);
  };
  // Owns the record until the effector takes it, so a failure in a later chunk or in creating the
  // effector still frees it.
  std::unique_ptr<RigidBodyProperties, decltype(freeBody)> body(nullptr, freeBody);
  ForEachChunk(s, size, [&](const FactChunk& c) {
    // Nested FORMs are passed over: unlike a group, an effector takes no maps or optics.
    if (ReadCommonChunk(s, c, kGLNK, kGSTR, true, common) || c.IsForm()) return;
    if (c.id == kGINF) {
      header = GroupInfoRecord();
      TransferObjectHeader(s, &header, std::int32_t(c.size), 0);
    } else if (EffectorStyleOfChunk(c.id) != kEffectorNone) {
      ReadEffectorStyleChunk(s, c.id, c.size, style);
      styleRead = true;
    } else if (c.id == kBULL) {
      // A failed read leaves the pointer as it was.
      RigidBodyProperties* read = body.get();
      ReadObjectRigidBody(s, c.size, &read);
      // The read may fill the record already held and leave the pointer alone; resetting to that
      // same pointer would free the record in use.
      if (read != body.get()) body.reset(read);
    }
  });
  ObjectReadResult result;
  // The effector is made after its chunks were read.
  Element* effector = Element_Create(kKindEffector);
  if (!effector) return result;
  try {
    ElementRecords().EffectorFromGroupHeader(effector, header);
    ApplyObjectName(effector, header.name, common);
    // As for a group: from here on link and scale count as read.
    LinkFromBox(header, n, common);
    ApplyLinkAndJoint(effector, common, 0);
    if (styleRead) ElementRecords().EffectorStyleApply(effector, style);
    const bool bone = style.style == kEffectorBone;
    // The bone bit follows the style and not the file's link flags. It is set or cleared after
    // ApplyLinkAndJoint, which stores those flags.
    std::uint32_t flags = Element_GetHierarchyFlags(effector);
    flags = bone ? flags | kLinkBone : flags & ~kLinkBone;
    Element_SetHierarchyFlags(effector, flags);
    Element_SetRotationMode(effector, common.rotationOrder);
    ApplyScaleRecord(effector, common.scale);
    // Comes after the scale record, so the bone's own values replace whatever that put into the
    // same channels.
    if (common.scaleRead && bone) {
      const std::int32_t channels[5] = {2010, 2020, 2060, 2040, 2050};
      // Shifted by one, so boneValues[0] is not used here: 2010 takes value 1, 2020 value 2, 2060
      // value 3, 2040 value 4 and 2050 value 5.
      for (int i = 0; i < 5; ++i) SetChannel(effector, channels[i], ValueTypeDouble, &style.boneValues[i + 1]);
      if (style.boneFlags & kBoneEndFeeds2070) SetChannel(effector, 2070, ValueTypeThree, style.boneEnd);
    }
    Element_SetFlagBit19(effector, common.scaleRead);
    EffectorElement* record = static_cast<EffectorElement*>(effector);
    // With no record of its own the effector takes over the one read. If it already has one, the
    // values are copied into it and the unique_ptr frees the one read.
    if (body && !record->rigidBody) record->rigidBody = body.release();
    else if (body) RigidBodies::Get()->RigidBodyProperties_Copy(body.get(), record->rigidBody);
  } catch (...) {
    Element_Delete(effector);
    throw;
  }
  result.element = effector;
  result.childCount = header.fileNumber1;
  result.descendantCount = header.fileNumber2;
  result.hasBox = true;
  std::copy(std::begin(header.box), std::end(header.box), result.box);
  return result;
}

// Expects a whole 'GRUP' body, not that of its 'GHDR', and changes an existing group. Maps are
// appended as they are met, so they stay even if a later chunk fails.
void ReadGroupShading(Strm_Stream& s, std::uint32_t size, Element* group, bool maps, bool materials) {
  ForEachChunk(s, size, [&](const FactChunk& form) {
    if (!(form.IsForm() && form.formType == kGHDR)) return;
    // Declared inside the visitor, so each 'GHDR' starts with initial records.
    MaterialAttributes attributes;
    UnitColorRecord outline;
    MaterialRecord optics;
    bool opticsRead = false;
    ForEachChunk(s, form.size, [&](const FactChunk& c) {
      if (c.IsForm()) {
        opticsRead |= ReadShadingForm(s, c, group, maps, optics);
        return;
      }
      if (c.id == kGATR) {
        attributes = MaterialAttributes();
        TransferMaterialAttributes(s, &attributes, std::int32_t(c.size), 0);
      } else if (c.id == kGOUT) {
        outline = UnitColorRecord();
        TransferUnitColorRecord(s, &outline, std::int32_t(c.size), 0);
      }
    });
    // Either the optics or the older two records are applied, not both as in ReadObjectGroup. With
    // materials on and none of these chunks present, the initial attributes and outline are
    // applied.
    if (materials && opticsRead) Records().GroupSurfaceApply(group, optics);
    else if (materials) Records().GroupMaterialApply(group, attributes, outline);
  });
}
