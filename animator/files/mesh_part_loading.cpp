/*
 * Loads the geometry of group meshes from their model files on demand. ReadGroupSources first
 * notes where each chunk lies, and GiveGroupMesh attaches a mesh carrying those notes to its
 * group. LoadMeshParts and LoadMissingMeshParts later walk the mesh list, open each model file
 * once and decode only the parts a mesh lacks. The mesh's heldParts word records what is loaded
 * and decides what is read next, so it must match the lists the mesh really has.
 */
#include "animator/files/mesh_part_loading.h"

#include <map>
#include <memory>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/feedback_scopes.h"
#include "animator/files/group_record_services.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_polygon_sets.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_stream.h"
#include "base/fw_string.h"
#include "base/user_hooks.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;
using namespace FactIds;

namespace {

constexpr FourCC kAbsent = kMeshSlotAbsent;
constexpr FourCC kRVRT = MakeFourCC("RVRT");
constexpr FourCC kRVRTLower = MakeFourCC("rVRT");
constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kNoCoordinatesNorFaces = 108;
constexpr std::int16_t kNoCoordinates = 109;
constexpr std::int16_t kNoFaces = 110;
constexpr std::int16_t kNameList = 30004;
constexpr std::int16_t kGroupWord = 7;
constexpr std::int16_t kStatusTitles = 25109;
constexpr std::int16_t kLoadTitle = 22;
constexpr std::int16_t kStatusTexts = 25108;
constexpr std::int16_t kLoadText = 12;
constexpr std::int32_t kProgressInterval = 60;
constexpr std::int16_t kMissingStatusList = 25107;
constexpr std::int16_t kMissingStatusItem = 10;

// Slots count from 1, which leaves 0 free to mean "no slot"; the array behind them counts from 0.
enum Slot { kSlotCoordinates = 1, kSlotFaces = 2, kSlotNormals = 3, kSlotColours = 4, kSlotTexture = 5 };

// Several chunk ids share a slot, so the slot's stored id is still needed to choose the decoder.
int SlotOf(FourCC id) {
  if (IsCoordinateChunk(id)) return kSlotCoordinates;
  if (id == kELEM || id == kSURF) return kSlotFaces;
  if (id == kNVRT) return kSlotNormals;
  if (id == kCVRT || id == kRVRT || id == kRVRTLower) return kSlotColours;
  if (id == kTVRT) return kSlotTexture;
  return 0;
}

const MeshSourceSlot& SlotAt(const GroupDisplayMesh* mesh, int slot) { return mesh->source.slots[std::size_t(slot - 1)]; }

// The body of a slot's chunk, or nothing when the slot holds none.
bool SlotBody(Strm_Stream& s, const MeshSourceSlot& slot, std::vector<std::uint8_t>& body) {
  // The position is tested as a signed number, so 0 and anything from 0x80000000 up count as no
  // chunk. `body` then keeps its former content, so callers must test the answer before using it.
  if (slot.id == kAbsent || std::int32_t(slot.position) <= 0) return false;
  s.SetPosition(slot.position);
  body = ReadChunkBody(s, slot.size);
  return true;
}

template <class T>
std::unique_ptr<VertexList> ListOf(const std::vector<T>& items) {
  auto list = std::make_unique<CVertexListVec<T>>(std::int32_t(items.size()));
  list->Items() = items;
  return list;
}

std::unique_ptr<VertexList> CoordinatesOf(FourCC id, const std::vector<std::uint8_t>& body) {
  if (id != kCORD && id != kDCOR && id != kXCOR) return nullptr;  // 'WCOR' is carried, not decoded
  const std::vector<Cxyz> coordinates = DecodeCoordinates(id, body);
  // 'CORD' ends as a list of floats, while the other two kinds keep the type the decoder gives.
  if (id != kCORD) return ListOf(coordinates);
  std::vector<Fxyz> floats(coordinates.size());
  for (std::size_t i = 0; i < floats.size(); ++i)
    floats[i] = {float(coordinates[i].x), float(coordinates[i].y), float(coordinates[i].z)};
  return ListOf(floats);
}

}  // namespace

// Judged from the lists themselves and not from what was asked for. A part whose chunk was absent
// or not decoded stays unmarked, so a later request tries it again.
std::uint32_t MeshPartsHeld(const GroupDisplayMesh* mesh) {
  std::uint32_t held = 0;
  if (mesh->vertices) held |= kMeshHoldsVertices;
  if (mesh->faces) held |= kMeshHoldsFaceList;
  if (mesh->faceSet) held |= kMeshHoldsFaceSet;
  if (mesh->vertexNormals) held |= kMeshHoldsVertexNormals;
  if (mesh->colours) held |= kMeshHoldsColours;
  // Map 0 is the file's own 'TVRT'; map 1 is the model plug-ins' set.
  if (UVListMapList(mesh->textureVertices, 0)) held |= kMeshHoldsTextureVertices;
  return held;
}

namespace {

// Coordinates come first because the other parts are checked or decoded against their count. Each
// wanted part is dropped before it is read, so a missing chunk leaves it empty instead of stale.
void LoadParts(Strm_Stream& s, GroupDisplayMesh* mesh, std::uint32_t want) {
  std::vector<std::uint8_t> body;
  if (want & kMeshHoldsVertices) {
    AnimateBusyCursor();
    mesh->vertices.reset();
    if (SlotBody(s, SlotAt(mesh, kSlotCoordinates), body))
      mesh->vertices = CoordinatesOf(SlotAt(mesh, kSlotCoordinates).id, body);
  }
  // When coordinates are not wanted, the count comes from those already held. Without any it is 0,
  // and the parts below stay empty.
  const std::uint32_t n = mesh->vertices ? std::uint32_t(mesh->vertices->Count()) : 0;
  if (want & kMeshHoldsVertexNormals) {
    AnimateBusyCursor();
    mesh->vertexNormals.reset();
    if (SlotBody(s, SlotAt(mesh, kSlotNormals), body) && mesh->vertices) {
      std::vector<Fxyz> normals = DecodeVertexFloats(body, n);
      if (!normals.empty()) mesh->vertexNormals = ListOf(normals);
    }
  }
  if (want & kMeshHoldsTextureVertices) {
    AnimateBusyCursor();
    // Only map 0 is replaced; the plug-ins' set in map 1 is not touched.
    UVListMapErase(mesh->textureVertices, 0);
    if (SlotBody(s, SlotAt(mesh, kSlotTexture), body) && mesh->vertices) {
      std::vector<Fxyz> texture = DecodeVertexFloats(body, n);
      if (!texture.empty()) UVListEntrySetList(mesh->textureVertices[0], ListOf(texture));
    }
  }
  if (want & kMeshHoldsColours) {
    AnimateBusyCursor();
    mesh->colours.reset();
    // 'RVRT' and 'rVRT' are recorded but not decoded here.
    if (SlotBody(s, SlotAt(mesh, kSlotColours), body) && SlotAt(mesh, kSlotColours).id == kCVRT &&
        body.size() / 4 == n && n > 0) {
      // Reached only with one four-byte colour per vertex: 100 vertices need a body of 400 bytes,
      // and a body of 396 leaves the mesh without colours.
      auto colours = std::make_unique<VertexColorList>();
      colours->colours.resize(n);
      for (std::size_t i = 0; i < n; ++i) colours->colours[i] = VertexColourFromARGB(&body[4 * i]);
      mesh->colours = std::move(colours);
    }
  }
  // Either face bit rebuilds both forms, since the face list is made from the face set. The old
  // face normals go too, as they belong to the faces being replaced.
  if (want & (kMeshHoldsFaceList | kMeshHoldsFaceSet)) {
    AnimateBusyCursor();
    mesh->faceSet.reset();
    mesh->faces.reset();
    mesh->faceNormals.reset();
    const MeshSourceSlot& faces = SlotAt(mesh, kSlotFaces);
    if (mesh->vertices && SlotBody(s, faces, body)) {
      // Every record kind: open polygons ('ELEM' kind 2) show as their edges.
      mesh->faceSet = faces.id == kELEM ? PolygonSetOfElemRecords(DecodeElemChunk(body, n), -1)
                                        : PolygonSetOfSurfRecords(DecodeSurfChunk(body, n));
      PolygonSet& set = *mesh->faceSet;
      // The normals run parallel to the polygons, so the set must already have an entry for each
      // one. They are worked out from the mesh's coordinates, which is why faces are not read
      // without them.
      for (std::size_t i = 0; i < set.indices.size(); ++i) set.normals[i] = PolygonNormal(*mesh->vertices, set.indices[i]);
      MeshRebuildFaceList(mesh);
    }
  }
}

// Without a feedback service the alert is silently dropped. The text's parameters are the word for
// a group, the group's name and the model file's name, in that order.
void CautionAlert(std::int16_t item, const FWString& group, const FWString& modelFile) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text, kind;
  text.SetFromStringList(kAlertList, item);
  kind.SetFromStringList(kNameList, kGroupWord);
  text.SubstituteParam(kind, 0);
  text.SubstituteParam(group, 1);
  text.SubstituteParam(modelFile, 2);
  feedback->ShowAlert(kAlertCaution, text);
}

}  // namespace

bool ReadGroupSources(Strm_Stream& s, std::uint32_t size, MeshSourceRecord* record) {
  // All five slots are cleared first, so nothing from an earlier use of the record survives.
  for (int slot = 1; slot <= 5; ++slot) MeshSourceSetSlot(record, slot, kAbsent, 0, 0);
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    // Taken after the chunk header and before the skip, so it points at the body. Loading can then
    // seek straight to it without walking the chunks again.
    const std::uint32_t position = s.GetPosition();
    if (!c.IsForm())
      if (const int slot = SlotOf(c.id)) MeshSourceSetSlot(record, slot, c.id, position, c.size);
    Atlas::StreamSkip(s, std::int32_t(c.size));
  }
  const MeshSourceSlot& faces = record->slots[kSlotFaces - 1];
  // Only the faces decide the answer; missing coordinates are left for ModelFile_CheckGroupSources
  // to report.
  return faces.id != kAbsent && faces.size > 0;
}

// Only the id changes, while position and size stay. LoadParts decodes colours from 'CVRT' alone,
// so a group with reference vertices gets no vertex colours from this chunk.
void UseReferenceColours(Element* group, MeshSourceRecord* record) {
  MeshSourceSlot& colours = record->slots[kSlotColours - 1];
  if (colours.id != kCVRT) return;
  if (GroupRecordServices* groups = GroupRecords::Get(); groups && groups->GroupUsesReferenceVertices(group))
    colours.id = kRVRT;
}

GroupDisplayMesh* GiveGroupMesh(Element* group, Element* modelFile, const MeshSourceRecord& sources) {
  DisplayMeshServices* meshes = DisplayMeshes::Get();
  GroupDisplayMesh* mesh = meshes ? meshes->GroupDisplayMesh_New() : new GroupDisplayMesh;
  mesh->source = sources;
  // The owner is set on the mesh's own copy, so the caller's record keeps its contents. LoadPicked
  // passes over a mesh without an owner.
  MeshSourceSetOwner(&mesh->source, modelFile, 0);
  MeshListAdd(nullptr, mesh);
  Group_SetModel(group, mesh);
  // Set after the mesh is attached, so that the count is 1 on return.
  if (meshes) meshes->MeshSetUseCount(mesh, 1);
  else mesh->useCount = 1;
  return mesh;
}

// Reads a single list without needing a mesh. Other chunk kinds and unset positions give null,
// while normals of a wrong size raise.
std::unique_ptr<VertexList> ReadVertexListAt(Strm_Stream& s, FourCC id, std::uint32_t position, std::uint32_t size) {
  if (std::int32_t(position) <= 0) return nullptr;
  if (id != kNVRT && !IsCoordinateChunk(id)) return nullptr;
  s.SetPosition(position);
  const std::vector<std::uint8_t> body = ReadChunkBody(s, size);
  if (id != kNVRT) return CoordinatesOf(id, body);
  // There is no vertex count to check against here, so the size must divide evenly into three
  // floats each: 36 bytes give 3 normals, 40 raise.
  if (size % 12 != 0) throw InvalidFactFile();
  return ListOf(DecodeVertexFloats(body, size / 12));
}

void LoadMeshPartsFrom(Strm_Stream& s, GroupDisplayMesh* mesh, std::uint32_t mask) {
  if (!mesh || mesh->overrideMark) return;
  // Parts already held are not read again: with bits 1 and 2 asked for and 1 held, only 2 is
  // loaded.
  const std::uint32_t want = mask & kMeshAllParts & ~mesh->heldParts;
  if (!want) return;
  try {
    LoadParts(s, mesh, want);
  } catch (...) {
    // A failure drops every part, also those held before this call, and clears the word to match.
    // The mesh is thus never left half loaded, and a later request starts afresh.
    MeshFreeParts(mesh);
    mesh->heldParts = 0;
    throw;
  }
  // Recounted from the lists, so parts that were asked for but not found stay unmarked.
  mesh->heldParts = MeshPartsHeld(mesh);
}

namespace {

// The lowest part of a mask (0 for none).
std::uint32_t LowestPart(std::uint32_t mask) { return mask & (~mask + 1); }

// Loads the parts of `mask` into the meshes of each model file that `needs`
// picks, opening each file once.  `pick` decides per mesh whether its file is
// loaded; every mesh of a picked file then gets the parts it lacks.
template <typename Pick>
void LoadPicked(Element* modelFile, std::uint32_t mask, bool clearHeld, Pick pick) {
  std::map<Element*, std::vector<GroupDisplayMesh*>> byFile;
  std::map<Element*, bool> picked;
  // The maps sort by pointer, so this list keeps the files in the order their meshes were met.
  std::vector<Element*> order;
  for (GroupDisplayMesh* mesh = MeshListFirst(); mesh;
       mesh = static_cast<GroupDisplayMesh*>(Atlas::ObjectNodeNext(mesh))) {
    Element* file = mesh->source.modelFile;
    if (!file || mesh->overrideMark || (modelFile && file != modelFile)) continue;
    // Must come before the test below, so that parts already held count as lacking and are read
    // again.
    if (clearHeld) mesh->heldParts = 0;
    // A mesh that lacks nothing is left out altogether: it neither picks its file nor adds to the
    // progress count.
    if (!(mask & kMeshAllParts & ~mesh->heldParts)) continue;
    if (!byFile.count(file)) order.push_back(file);
    byFile[file].push_back(mesh);
    if (pick(mesh)) picked[file] = true;
  }
  std::int32_t count = 0;
  // Looking up a file nobody picked adds it as false, which drops it here. The count below
  // therefore covers only meshes that will be visited.
  std::erase_if(order, [&](Element* file) { return !picked[file]; });
  for (Element* file : order) count += std::int32_t(byFile[file].size());
  if (count == 0) return;
  ProgressScope progress({kStatusTitles, kLoadTitle}, {kStatusTexts, kLoadText}, count, kProgressInterval);
  std::int32_t done = 0;
  for (Element* file : order) {
    Atlas::FS_Locator locator;
    ModelFile_GetFileSpec(file, &locator);
    std::unique_ptr<Atlas::Strm_FileStream> stream;
    try {
      if (!locator.IsEmpty()) stream = std::make_unique<Atlas::Strm_FileStream>(locator, Atlas::kStrmRead);
    } catch (const Atlas::Env_ExceptionX&) {
      // A file that cannot be opened does not stop the others. Its meshes are still counted below,
      // so the progress reaches its full count.
      stream.reset();
    }
    for (GroupDisplayMesh* mesh : byFile[file]) {
      progress.Set(++done);
      // Polled before each mesh, also when its file did not open, so the user can stop between any
      // two meshes. Meshes loaded by then keep their parts.
      std::uint8_t cancelled = 0;
      User_PollCancelKey(cancelled);
      if (cancelled) throw User_KeyCancelX();
      if (!stream) continue;
      try {
        LoadMeshPartsFrom(*stream, mesh, mask);
      } catch (const User_KeyCancelX&) {
        // Handled ahead of the wider case below, so that a cancel during a mesh ends the whole
        // load and is not passed over like a damaged mesh.
        throw;
      } catch (const Atlas::Env_ExceptionX&) {
        // The mesh stays without parts; the group checks report it.
      }
    }
  }
}

}  // namespace

void LoadMeshParts(Element* modelFile, std::uint32_t mask, bool clearHeld) {
  // Any mesh that lacks a wanted part is enough to load its file.
  LoadPicked(modelFile, mask, clearHeld, [](GroupDisplayMesh*) { return true; });
}

void LoadMissingMeshParts(Element* modelFile, std::uint32_t mask) {
  // The lowest bit stands for the whole mask when files are picked: bits 4 and 8 give 4. A file
  // whose meshes all hold 4 is not opened, even if some lack 8. Once one mesh lacks 4, every mesh
  // of that file gets what it lacks of both.
  const std::uint32_t lowest = LowestPart(mask & kMeshAllParts);
  if (!lowest) return;
  StatusLineScope status({kMissingStatusList, kMissingStatusItem});
  LoadPicked(modelFile, mask, false, [lowest](GroupDisplayMesh* mesh) { return (mesh->heldParts & lowest) == 0; });
}

// Stops at the first faulty group, so a call shows at most one alert. Groups of other model files
// and groups without a mesh are passed over.
bool ModelFile_CheckGroupSources(Element* modelFile) {
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    if (Atlas::ObjectNodeKind(e) != kKindGroup) continue;
    Element* source = nullptr;
    Element_GetDeformLinks(e, &source, nullptr, nullptr, nullptr);
    const GroupDisplayMesh* mesh = Group_GetModel(e);
    if (source != modelFile || !mesh) continue;
    // Looks at the recorded chunks and not at loaded parts, so the check can run before anything
    // is loaded.
    const bool coordinates = mesh->source.slots[kSlotCoordinates - 1].id != kAbsent;
    const bool faces = mesh->source.slots[kSlotFaces - 1].id != kAbsent;
    if (coordinates && faces) continue;
    FWDynamicString group, file;
    Element_GetName(e, group);
    Element_GetName(modelFile, file);
    CautionAlert(!coordinates && !faces ? kNoCoordinatesNorFaces : !coordinates ? kNoCoordinates : kNoFaces, group,
                 file);
    return false;
  }
  return true;
}
