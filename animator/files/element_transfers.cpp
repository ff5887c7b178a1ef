/*
 * Moves whole element records to or from a stream, as undo needs them, with one function per kind
 * serving both directions. The mode says which way the data goes, and the order of the calls is
 * the record layout, so a field added or moved changes writing and reading together.
 * TransferElementRecord picks the function by kind; most wrap their fields in a sized block and
 * begin with a short or a full head. Pointers travel as ids or places and are looked up while
 * reading, so the things they name must already exist. Where a plain store would not be enough,
 * reading goes through a setter.
 */
#include "animator/files/element_transfers.h"

#include "animator/display/mesh/display_mesh.h"
#include "animator/files/display_mesh_transfer.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/files/attached_object_transfers.h"
#include "animator/files/channel_transfer.h"
#include "animator/files/linked_field_transfer.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/undo_field_transfers.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/material_world_records.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/region_box.h"
#include "animator/scene/selection_set.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

using Atlas::Strm_Stream;

namespace {

constexpr std::uint16_t kSelectionSetKind = 15;
// These tell the two attachments of an IK handle apart: one sits on the leaf element, the other on
// the root.
constexpr std::int32_t kAttachLeafHandle = 2;
constexpr std::int32_t kAttachRootHandle = 1;

// The direction is taken out of the mode by TransferModeOf; compare through these two helpers, not
// with the raw value.
bool Reading(int mode) { return TransferModeOf(mode) == kTransferRead; }
bool Writing(int mode) { return TransferModeOf(mode) == kTransferWrite; }

// Sixteen doubles, 128 bytes, taken in one run from the first element, which relies on the matrix
// being stored without gaps.
void TransferMatrix(Strm_Stream& s, Atlas::Matrix4* m, int mode) { TransferDoubles(s, &m->m[0][0], 16, mode); }

// The name as its length byte and characters (at most 31).
void TransferName(Strm_Stream& s, Element* e, int mode) {
  TransferUInt8(s, &e->name[0], mode);
  // Checked before the characters move, because the length byte just read decides how many bytes
  // go into the fixed name array.
  if (e->name[0] > kElementNameMax) throw Atlas::Strm_FormatErrorX();
  TransferRawBytes(s, &e->name[1], e->name[0], mode);
}

// The head of the kinds stored without link, joint and transform: model file, sound, world and
// material.
void TransferShortHead(Strm_Stream& s, Element* e, int mode) {
  TransferName(s, e, mode);
  TransferInt32(s, &e->flagWord, mode);
  TransferInt32(s, &e->label, mode);
}

// The head of the kinds that have a place in the hierarchy. It carries no version or field tags,
// so a reader depends entirely on this order.
void TransferFullHead(Strm_Stream& s, Element* e, int mode) {
  TransferShortHead(s, e, mode);
  TransferInt32(s, &e->optionWord, mode);
  TransferInt32(s, &e->linkMode, mode);
  HierarchyLink& link = e->link;
  TransferMatrix(s, &link.restMatrix, mode);
  // Five vectors of three doubles, 120 bytes. The order in the braces is the stored order, here
  // and in the joint's list below.
  for (double* v : {link.pres, link.prot, link.poff, link.loff, link.lrot}) TransferDoubles(s, v, 3, mode);
  JointConstraint& joint = e->joint;
  TransferInt32(s, &joint.jointType, mode);
  TransferInt32(s, &joint.jointFlags, mode);
  for (double* v : {joint.rmin, joint.rmax, joint.rcnt, joint.stif, joint.vscs, joint.pmin, joint.pmax, joint.grvt})
    TransferDoubles(s, v, 3, mode);
  TransformRecord& t = e->transform;
  TransferDoubles(s, t.accumulatedScale, 3, mode);
  TransferDoubles(s, t.ownScale, 3, mode);
  for (Atlas::Matrix4& m : t.m) TransferMatrix(s, &m, mode);
  // Constraints and channels are lists of varying length in the middle of the head, so what
  // follows them has no fixed offset.
  TransferConstraintList(s, e, mode);
  TransferInt32(s, &e->rotationOrder, mode);
  TransferInt32(s, &e->displayOptions, mode);
  TransferInt32(s, &e->linkValue3, mode);
  TransferInt32(s, &e->linkValue4, mode);
  TransferChannelList(s, e, mode);
}

// A kind's record: one sized block, passed over when there is nothing to
// read into.
template <class Record, class Body>
void TransferKindRecord(Strm_Stream& s, Record* record, int mode, Body body) {
  // The body dereferences the record, so the flag tells TransferSizedRecord whether there is one.
  // A null record is how a caller passes over a block.
  TransferSizedRecord(s, record != nullptr, mode, [&] { body(*record); });
}

}  // namespace

// Written flat, with no size or count in front, so it can sit inside any record. The model file,
// group, effector and smoke records each hold one.
void TransferRegionBox(Strm_Stream& s, RegionBox* box, int mode) {
  TransferInt32(s, &box->flags, mode);
  TransferInt32(s, &box->kind, mode);
  TransferInt32(s, &box->value, mode);
  for (auto& corner : box->corners)
    for (float& c : corner) TransferFloat(s, &c, mode);
}

namespace {

void TransferTruth(Strm_Stream& s, bool* field, int mode) {
  // The value goes through a byte because a bool must not be filled with arbitrary stream data;
  // any byte other than 0 reads as true.
  std::uint8_t v = *field ? 1 : 0;
  TransferBool(s, &v, mode);
  if (Reading(mode)) *field = v != 0;
}

void TransferTrackingTarget(Strm_Stream& s, TrackingTarget& t, int mode) {
  TransferInt32(s, &t.kind, mode);
  TransferFWString(s, &t.name, mode);
  TransferInt32s(s, t.values, 2, mode);
  TransferElementId(s, &t.attached, mode);
  TransferInt32(s, &t.attachedKind, mode);
  TransferInt32(s, &t.attachedIndex, mode);
  TransferDoubles(s, t.colour, 4, mode);
  // Four floats and one word, 20 bytes, is what a point takes in the stream; keep it in step with
  // the loop below.
  constexpr std::uint32_t kPointBytes = 4 * 4 + 4;
  const std::int32_t count = TransferCount(s, std::int32_t(t.points.size()), kPointBytes, mode);
  // Old points are replaced by default ones, so the loop runs exactly as often as the stored count
  // says.
  if (Reading(mode)) t.points.assign(std::size_t(count), TrackingPoint());
  for (TrackingPoint& p : t.points) {
    for (float& v : p.values) TransferFloat(s, &v, mode);
    TransferInt32(s, &p.word, mode);
  }
}

// The match-move record after a presence byte.
void TransferMatchMove(Strm_Stream& s, std::unique_ptr<MatchMoveRecord>& record, int mode) {
  std::uint8_t present = record ? 1 : 0;
  TransferBool(s, &present, mode);
  // Reading always drops the record the camera had, then starts from a fresh one or leaves it
  // empty. After the early return below, the pointer is therefore set in both directions.
  if (Reading(mode)) record = present ? std::make_unique<MatchMoveRecord>() : nullptr;
  if (!present) return;
  MatchMoveRecord& r = *record;
  TransferImageLocator(s, &r.file, mode);
  TransferTruth(s, &r.booleans[0], mode);
  TransferTruth(s, &r.booleans[1], mode);
  TransferInt32(s, &r.size, mode);
  TransferByteQuad(s, r.colour.data(), mode);
  TransferInt32(s, &r.tl, mode);
  TransferRect16(s, &r.rect, mode);
  TransferFloat(s, &r.pixelAspect, mode);
  TransferInt32s(s, r.frames, 2, mode);
  TransferTruth(s, &r.filterOn, mode);
  TransferInt32s(s, r.filterValues, 2, mode);
  // The least a target can take: kind 4, an empty name 1, two values 8, attached id 4, its kind
  // and index 8, colour 32 and point count 4, together 61 bytes. A field added to
  // TransferTrackingTarget has to be added here too.
  constexpr std::uint32_t kSmallestTarget = 4 + 1 + 8 + 4 + 8 + 32 + 4;
  const std::int32_t count = TransferCount(s, std::int32_t(r.targets.size()), kSmallestTarget, mode);
  if (Reading(mode)) r.targets.assign(std::size_t(count), TrackingTarget());
  for (TrackingTarget& t : r.targets) TransferTrackingTarget(s, t, mode);
}

}  // namespace

void TransferCameraRecord(Strm_Stream& s, CameraElement* camera, int mode) {
  TransferKindRecord(s, camera, mode, [&](CameraElement& c) {
    TransferFullHead(s, &c, mode);
    // The maps must be in place before the current picture is read further down, since that is
    // stored as a position in this list.
    TransferTextureMapList(s, &c, mode);
    TransferInt32(s, &c.cameraFlags, mode);
    TransferInt32(s, &c.mapTargetMode, mode);
    // The two target words exist in the stream only for mode 2, so the mode has to be transferred
    // before this test.
    if (c.mapTargetMode == 2) {
      // The target as its kind and place: among the selection sets, or
      // within its kind.
      std::int32_t kind = 0, position = 0;
      // Without a target both words stay 0, and position 0 reads back as no target.
      if (Writing(mode) && c.mapTarget) {
        kind = Atlas::ObjectNodeKind(c.mapTarget);
        position = kind == kSelectionSetKind ? Atlas::ObjectNodePosition(c.mapTarget)
                                             : Element_IndexInKind(static_cast<Element*>(c.mapTarget));
      }
      TransferInt32(s, &kind, mode);
      TransferInt32(s, &position, mode);
      if (Reading(mode)) {
        // Positions count from 1. The lookup happens at once, so the set or element must already
        // be there when the camera is read.
        if (position < 1)
          c.mapTarget = nullptr;
        else if (kind == kSelectionSetKind)
          c.mapTarget = SelectionSet_AtIndex(position);
        else
          c.mapTarget = Element_NthOfKind(kind, position);
      }
    } else if (Reading(mode)) {
      // In the other modes no target is stored, and a pointer left from before the read must not
      // survive.
      c.mapTarget = nullptr;
    }
    TransferUInt16(s, &c.viewFrameMode, mode);
    TransferBool(s, &c.stereoOn, mode);
    TransferUInt16(s, &c.stereoOutput, mode);
    TransferUInt16(s, &c.stereoConvergence, mode);
    TransferBool(s, &c.dofOn, mode);
    TransferUInt16(s, &c.dofFocusMode, mode);
    TransferDouble(s, &c.jitterAmount, mode);
    TransferBool(s, &c.ownShutter, mode);
    TransferBool(s, &c.ownFilmFormat, mode);
    TransferInt32(s, &c.filmFormat.width, mode);
    TransferInt32(s, &c.filmFormat.height, mode);
    TransferFloat(s, &c.filmFormat.pixelAspect, mode);
    TransferDouble(s, &c.filmFormat.filmWidth, mode);
    TransferDouble(s, &c.filmFormat.filmHeight, mode);
    TransferUInt16(s, &c.filmFormat.filmPreset, mode);
    TransferUInt16(s, &c.filmFormat.filmUnits, mode);
    TransferInt32(s, &c.pictureMode, mode);
    TransferInt32(s, &c.pictureWord1, mode);
    TransferInt32(s, &c.pictureWord2, mode);
    // The current map as its place in the camera's own list (read first).
    std::int32_t position = Writing(mode) && c.pictureSource
                                ? Atlas::ObjectNodeIndexOf(Element_GetTextureMaps(&c), c.pictureSource)
                                : 0;
    TransferInt32(s, &position, mode);
    if (Reading(mode)) c.pictureSource = position >= 1 ? Atlas::ObjectNodeAt(Element_GetTextureMaps(&c), position) : nullptr;
    // A position past the end of the list, such as 4 with three maps, ends as no picture whatever
    // the lookup gave.
    if (Reading(mode) && position > Atlas::ObjectNodeCount(Element_GetTextureMaps(&c))) c.pictureSource = nullptr;
    TransferMatchMove(s, c.matchMove, mode);
  });
}

// The record names its file by locator and does not hold the file's contents. Channels and
// deformations come last, after the fixed fields.
void TransferModelFileRecord(Strm_Stream& s, ModelFileElement* modelFile, int mode) {
  TransferKindRecord(s, modelFile, mode, [&](ModelFileElement& m) {
    TransferShortHead(s, &m, mode);
    TransferInt32(s, &m.reserved, mode);
    TransferRegionBox(s, &m.region, mode);
    TransferInt32(s, &m.volume, mode);
    TransferInt32(s, &m.reservedA, mode);
    TransferInt32(s, &m.reservedB, mode);
    TransferLocator(s, &m.file, mode);
    TransferInt32(s, &m.list, mode);
    TransferChannelList(s, &m, mode);
    TransferDeformationList(s, &m, mode);
  });
}

void TransferLightRecord(Strm_Stream& s, LightElement* light, int mode) {
  TransferKindRecord(s, light, mode, [&](LightElement& l) {
    TransferFullHead(s, &l, mode);
    // The type goes through its setter, which keeps the engine light's kind.
    std::int16_t type = l.type;
    TransferUInt16(s, &type, mode);
    // Done before the remaining fields are read, so whatever the setter changes in them is
    // overwritten by the stored values.
    if (Reading(mode)) LightSetType(&l, type);
    TransferShadowSettings(s, &l.shadow, mode);
    TransferBools(s, l.flags, kLightFlagCount, mode);
    TransferElementId(s, &l.glowSmoke, mode);
    TransferElementId(s, &l.fogSmoke, mode);
    // A local takes the id's result, so masterLight still holds the old master when LightSetMaster
    // is called.
    Element* master = l.masterLight;
    TransferElementId(s, &master, mode);
    // Writing must not come through here, as it would set the link again on a light that is only
    // being saved.
    if (Reading(mode)) LightSetMaster(&l, master);
    TransferInt32(s, &l.linkMask, mode);
    TransferInt32(s, &l.flareFlags, mode);
    TransferDouble(s, &l.luxValue, mode);
    TransferInt32(s, &l.geometryKind, mode);
    TransferDoubles(s, l.geometryScale, 3, mode);
    TransferBool(s, &l.geometryScaleByElement, mode);
    TransferBool(s, &l.twoSided, mode);
    TransferElementId(s, &l.geometryElement, mode);
    TransferLocator(s, &l.geometryFile, mode);
    TransferLightObjectSets(s, &l.objectList, mode);
    TransferUInt8(s, &l.photonFlags, mode);
    TransferSelectionSetRef(s, &l.portSet, mode);
    TransferInt32(s, &l.optionBits, mode);
    TransferInt32(s, &l.dropoffType, mode);
    // The photon map settings transfer themselves and close the block; their layout is kept in
    // their own class.
    l.photonMapSettings.Transfer(s, mode);
  });
}

// The group's own data, with the mesh only named. The mesh contents go through TransferGroupMesh,
// which a caller uses separately.
void TransferGroupRecord(Strm_Stream& s, GroupElement* group, int mode) {
  TransferKindRecord(s, group, mode, [&](GroupElement& g) {
    TransferFullHead(s, &g, mode);
    TransferSkin(s, &g, mode);
    TransferChannelList(s, &g, mode);
    TransferDeformerData(s, &g, mode);
    TransferTextureMapList(s, &g, mode);
    TransferDeformationList(s, &g, mode);
    TransferGroupMapEntries(s, &g, mode);
    TransferBool(s, &g.dstr, mode);
    GroupSource& src = g.source;
    TransferInt32(s, &src.valueA, mode);
    TransferInt32(s, &src.valueB, mode);
    // The whole array is moved, not just the characters in use, so its size is part of the layout.
    TransferRawBytes(s, src.name, sizeof src.name, mode);
    TransferRegionBox(s, &src.extent, mode);
    TransferInt32(s, &src.flagWord, mode);
    TransferInt32s(s, src.values, 2, mode);
    TransferInt32(s, &src.optionWord, mode);
    TransferFloat(s, &src.threshold, mode);
    TransferInt32(s, &src.blly, mode);
    TransferUInt16(s, &src.method, mode);
    TransferUInt16(s, &src.samples, mode);
    GroupMaterialBlock& mat = g.material;
    TransferInt32(s, &mat.optionWord, mode);
    TransferInt32s(s, mat.values, 6, mode);
    TransferDoubles(s, mat.factors, 2, mode);
    TransferFloat(s, &mat.scale, mode);
    TransferUInt16(s, &mat.count, mode);
    TransferBool(s, &g.byteA, mode);
    TransferInt32(s, &g.displayMode, mode);
    TransferInt32(s, &g.displayParameter, mode);
    TransferBools(s, &g.displayParameterOn, 1, mode);
    TransferBool(s, &g.extraChannels, mode);
    TransferBool(s, &g.dtxs, mode);
    TransferBool(s, &g.drad, mode);
    TransferBool(s, &g.tessellate, mode);
    TransferInt32(s, &g.tessellationMode, mode);
    TransferInt32(s, &g.tessellationU, mode);
    TransferInt32(s, &g.tessellationV, mode);
    TransferBool(s, &g.coordinateList, mode);
    TransferBool(s, &g.coordinateOptionX, mode);
    TransferBool(s, &g.coordinateOptionY, mode);
    TransferBool(s, &g.coordinateNormalise, mode);
    // Only the id is stored, 0 for no mesh. On reading it is looked up in the mesh list, so the
    // mesh must be on that list before the group record is read.
    std::int32_t meshId = Writing(mode) && g.mesh ? g.mesh->id : 0;
    TransferInt32(s, &meshId, mode);
    // Goes through Group_SetModel instead of storing the pointer, and passes null for id 0.
    if (Reading(mode)) Group_SetModel(&g, meshId ? MeshListFind(meshId) : nullptr);
    TransferElementId(s, &g.instanceSource, mode);
    TransferInt32(s, &g.instanceMode, mode);
    // The step sequence the project keeps; its total is counted from the scene.
    TransferInt32(s, &g.sequence.start, mode);
    TransferInt32(s, &g.sequence.countLimit, mode);
    TransferDouble(s, &g.sequence.rate, mode);
    TransferUInt16(s, &g.sequence.endMode, mode);
    TransferOwnRigidBody(s, &g.rigidBody, mode);
  });
}

// Returns a mesh only when reading has made a new one and given it to the group; writing, an
// absent mesh and a kept mesh all return null. With keepFound, a mesh the group already has stays,
// and so does the lack of one when none is stored.
GroupDisplayMesh* TransferGroupMesh(Strm_Stream& s, Element* group, Element* modelFile, bool keepFound, int mode) {
  GroupElement* g = Group_Record(group);
  // Thrown before the presence byte moves, so the stream is still where the caller left it.
  if (!g) throw Atlas::Strm_FormatErrorX();
  std::uint8_t present = Writing(mode) && g->mesh ? 1 : 0;
  TransferBool(s, &present, mode);
  if (!present) {
    // Nothing was stored, so the group loses its mesh too, unless the caller asked to keep what is
    // found.
    if (Reading(mode) && !keepFound) Group_SetModel(group, nullptr);
    return nullptr;
  }
  // Writing sends the group's mesh. Reading while keeping the group's own mesh passes null
  // instead, so the stored data has no target and the kept mesh is not written over.
  if (!Reading(mode) || (keepFound && g->mesh)) {
    TransferDisplayMesh(s, Reading(mode) ? nullptr : g->mesh, mode);
    return nullptr;
  }
  DisplayMeshServices& meshes = DisplayMeshes::Require("display meshes");
  GroupDisplayMesh* mesh = meshes.GroupDisplayMesh_New();
  // Until Group_SetModel below, the new mesh belongs to this function alone. A read that throws
  // halfway must delete it here, and the group still has its former model.
  try {
    TransferDisplayMesh(s, mesh, mode);
  } catch (...) {
    meshes.MeshDelete(mesh);
    throw;
  }
  // Comes after the transfer, because it passes on the slot value the mesh source holds by then
  // and changes the owner to the given model file.
  MeshSourceSetOwner(&mesh->source, modelFile, mesh->source.slotValue);
  // What it holds is drawn as it is, not loaded again from the file.
  mesh->heldParts = MeshPartsHeld(mesh);
  // Last on purpose: the group gets the mesh once it is read, owned and marked as held.
  Group_SetModel(group, mesh);
  return mesh;
}

// Box, direction and angles are stored whatever the style is, unlike the project file's type
// chunk, which keeps only the fields of the current style. An undone change of style can thus
// bring back the settings of the others.
void TransferEffectorRecord(Strm_Stream& s, EffectorElement* effector, int mode) {
  TransferKindRecord(s, effector, mode, [&](EffectorElement& e) {
    TransferFullHead(s, &e, mode);
    TransferTextureMapList(s, &e, mode);
    TransferDeformerData(s, &e, mode);
    TransferBool(s, &e.byteValue, mode);
    TransferUInt16(s, &e.style, mode);
    TransferDoubles(s, e.kindData.boxCorner, 3, mode);
    TransferDoubles(s, e.kindData.boxSize, 3, mode);
    TransferRegionBox(s, &e.kindData.boxRegion, mode);
    TransferDoubles(s, e.kindData.directionVector, 3, mode);
    TransferInt32(s, &e.kindData.optionWord, mode);
    TransferInt32(s, &e.falloffShape, mode);
    TransferDoubles(s, e.kindData.orientationAngles, 3, mode);
    TransferByteQuad(s, &e.boneColor, mode);
    TransferByteQuad(s, &e.boneSelectedColor, mode);
    // From here on the lists of varying length follow: sets, influence entries and skin bindings,
    // with the rigid body after them.
    TransferSelectionSetPairs(s, &e.sets, mode);
    TransferInfluenceEntries(s, &e, mode);
    TransferSkinBindingList(s, &e, mode);
    TransferOwnRigidBody(s, &e.rigidBody, mode);
  });
}

void TransferSoundRecord(Strm_Stream& s, SoundElement* sound, int mode) {
  TransferKindRecord(s, sound, mode, [&](SoundElement& snd) {
    TransferShortHead(s, &snd, mode);
    TransferInt32(s, &snd.sflg, mode);
    // The local keeps the eight bytes in the layout while startTime itself stays untouched on
    // reading.
    double start = snd.startTime;  // read back and dropped
    TransferDouble(s, &start, mode);
    TransferUInt16(s, &snd.volm, mode);
    TransferUInt16(s, &snd.rate, mode);
    TransferLocator(s, &snd.file, mode);
    TransferUInt16(s, &snd.trak, mode);
    TransferUInt16(s, &snd.chan, mode);
    TransferSoundMarker(s, &snd.marker, mode);
    TransferSoundCues(s, &snd.cues, mode);
  });
}

// All fields are plain values moved straight into the record, so reading needs no setter or lookup
// here beyond what the full head does.
void TransferSmokeRecord(Strm_Stream& s, SmokeElement* smoke, int mode) {
  TransferKindRecord(s, smoke, mode, [&](SmokeElement& k) {
    TransferFullHead(s, &k, mode);
    TransferInt32(s, &k.value, mode);
    TransferBool(s, &k.byteValue, mode);
    TransferDoubles(s, k.sizes, 3, mode);
    TransferRegionBox(s, &k.kindData.boxRegion, mode);
    TransferInt32(s, &k.dspf, mode);
    TransferDoubles(s, k.point, 3, mode);
    TransferDoubles(s, k.secondVector, 3, mode);
  });
}

// The world takes the short head, so its channels are listed here explicitly. The set reference
// comes last.
void TransferWorldRecord(Strm_Stream& s, WorldElement* world, int mode) {
  TransferKindRecord(s, world, mode, [&](WorldElement& w) {
    TransferShortHead(s, &w, mode);
    TransferChannelList(s, &w, mode);
    TransferTextureMapList(s, &w, mode);
    TransferInt32(s, &w.optionWord, mode);
    TransferUInt16(s, &w.fogColourSource, mode);
    TransferUInt16(s, &w.fogType, mode);
    TransferInt32(s, &w.giLevel, mode);
    TransferInt32(s, &w.giValueA, mode);
    TransferInt32(s, &w.giValueB, mode);
    TransferSelectionSetRef(s, &w.giSet, mode);
  });
}

void TransferMaterialRecord(Strm_Stream& s, MaterialElement* material, int mode) {
  TransferKindRecord(s, material, mode, [&](MaterialElement& m) {
    TransferShortHead(s, &m, mode);
    TransferChannelList(s, &m, mode);
    TransferTextureMapList(s, &m, mode);
    // The cast only changes the pointer type for the call, so the field has to stay 32 bits wide.
    TransferInt32(s, reinterpret_cast<std::int32_t*>(&m.surface.optionWord), mode);
    // No count is stored for the values or the factors: the array lengths in the struct are the
    // layout, and changing one shifts whatever follows.
    for (std::int32_t& v : m.surface.values) TransferInt32(s, &v, mode);
    for (double& v : m.surface.factors) TransferDouble(s, &v, mode);
  });
}

void TransferIKHandleRecord(Strm_Stream& s, IKHandleElement* handle, int mode) {
  TransferKindRecord(s, handle, mode, [&](IKHandleElement& h) {
    TransferFullHead(s, &h, mode);
    TransferInt32(s, &h.value, mode);
    // Leaf and root are stored as element ids and looked up while reading, but these lines do not
    // yet tie the handle to them.
    TransferElementId(s, &h.leaf, mode);
    TransferElementId(s, &h.root, mode);
  });
  // Only a record read whole hangs the handle on other elements: one that
  // fails is freed, and they must not keep it.
  if (!Reading(mode) || !handle) return;
  // Each end is optional, and each gets the handle under its own number, so one element can be
  // told apart as leaf or root.
  if (handle->leaf) Atlas::ObjectNodeSetAttachment(handle->leaf, handle, kAttachLeafHandle);
  if (handle->root) Atlas::ObjectNodeSetAttachment(handle->root, handle, kAttachRootHandle);
}

void TransferStageRecord(Strm_Stream& s, StageElement* stage, int mode) {
  TransferKindRecord(s, stage, mode, [&](StageElement& st) {
    TransferFullHead(s, &st, mode);
    TransferTextureMapList(s, &st, mode);
    TransferUInt16(s, &st.mode, mode);
    // The mode just transferred decides which of the two lists is stored, so it must stay ahead of
    // the count and the entries.
    const bool shortEntries = st.mode == 2;
    const std::size_t inUse = shortEntries ? st.shortEntries.size() : st.longEntries.size();
    // Count first, then the doubles and box; the entries follow them.
    std::int32_t count = std::int32_t(inUse);
    TransferInt32(s, &count, mode);
    TransferDouble(s, &st.stag, mode);
    TransferDouble(s, &st.dome, mode);
    TransferDoubles(s, st.boxx, 3, mode);
    // Two doubles for a short entry, three for a long one, matching the loops below.
    const std::uint32_t entrySize = shortEntries ? 16 : 24;
    // Checks the count before anything is allocated: ten long entries need 240 bytes left in the
    // stream. The product is taken in 64 bits because 0x20000000 short entries would come to 0 in
    // 32 bits and pass. Writing is exempt, as its count comes from the list itself.
    if (!Writing(mode) && (count < 0 || std::uint64_t(count) * entrySize > Atlas::Strm_BytesLeft(s)))
      throw Atlas::FS_EndOfDataX();
    if (shortEntries) {
      // Sizes the list to the stored count first; the loop then fills it in place and serves
      // writing as well.
      if (Reading(mode)) st.shortEntries.assign(std::size_t(count), {});
      for (StageEntryShort& e : st.shortEntries) TransferDoubles(s, e.direction, 2, mode);
    } else {
      if (Reading(mode)) st.longEntries.assign(std::size_t(count), {});
      for (StageEntryLong& e : st.longEntries) TransferDoubles(s, e.position, 3, mode);
    }
    TransferUInt16(s, &st.lmde, mode);
    TransferShadowSettings(s, &st.shadow, mode);
    TransferImageOptions(s, &st.mapp, mode);
    TransferInt32(s, &st.dmap, mode);
    TransferBools(s, st.flags, 6, mode);
    TransferDouble(s, &st.luxv, mode);
    TransferSelectionSetPairs(s, &st.sets, mode);
    // Settings the stage keeps outside its element fields: without them an
    // undone deletion would bring the stage back unlinked and with defaults.
    TransferInt32(s, &st.lightCount, mode);
    TransferUInt16(s, &st.modeWord, mode);
    // Field and attachment together: the evaluation order reads the latter.
    Element* master = st.masterLight;
    TransferElementId(s, &master, mode);
    // The setter gets the new master while the stage's own field still holds the old one, as with
    // the light's.
    if (Reading(mode)) LightOrStageSetMaster(&st, master);
    TransferInt32(s, &st.linkMask, mode);
    // Three single bytes in this order; adding one to the list lengthens the record.
    for (std::uint8_t* b : {&st.uniformScale, &st.weightByBrightness, &st.showImage}) TransferBool(s, b, mode);
  });
}

// Forces do not use the sized block of the other kinds. They go through the force element's own
// write and read functions, so a null or foreign element cannot be passed over and is refused
// instead.
void TransferForceRecord(Strm_Stream& s, Element* force, int mode) {
  if (!Force_Record(force)) throw Atlas::Strm_FormatErrorX();
  if (Writing(mode)) {
    ForceElementWrite(s, force);
  } else if (Reading(mode)) {
    // Both set references at once: an undo record is read whole.
    ForceElementRead(s, force);
    ForceElementResolve(force);
    ForceElementResolveTarget(force);
  }
}

// The element must already exist with the right kind, since the kind is taken from it and not from
// the stream. A null element counts as kind 0 and ends in the exception, while the functions built
// on TransferKindRecord accept null to pass over a block.
void TransferElementRecord(Strm_Stream& s, Element* e, int mode) {
  switch (e ? Atlas::ObjectNodeKind(e) : 0) {
    case kKindCamera: TransferCameraRecord(s, static_cast<CameraElement*>(e), mode); return;
    case kKindModelFile: TransferModelFileRecord(s, static_cast<ModelFileElement*>(e), mode); return;
    case kKindLight: TransferLightRecord(s, static_cast<LightElement*>(e), mode); return;
    // The group is fetched through Group_Record instead of a cast; if that gives null, the block
    // is passed over.
    case kKindGroup: TransferGroupRecord(s, Group_Record(e), mode); return;
    case kKindEffector: TransferEffectorRecord(s, static_cast<EffectorElement*>(e), mode); return;
    case kKindSound: TransferSoundRecord(s, static_cast<SoundElement*>(e), mode); return;
    case kKindSmoke: TransferSmokeRecord(s, static_cast<SmokeElement*>(e), mode); return;
    case kKindWorld: TransferWorldRecord(s, static_cast<WorldElement*>(e), mode); return;
    case kKindMaterial: TransferMaterialRecord(s, static_cast<MaterialElement*>(e), mode); return;
    case kKindIKHandle: TransferIKHandleRecord(s, static_cast<IKHandleElement*>(e), mode); return;
    case kKindLightingStage: TransferStageRecord(s, static_cast<StageElement*>(e), mode); return;
    case kKindForce: TransferForceRecord(s, e, mode); return;
    // A kind without a record function is an error, not a silent skip, because a skipped record
    // would leave the stream at the wrong place for the next one.
    default: throw Atlas::Strm_FormatErrorX();
  }
}
