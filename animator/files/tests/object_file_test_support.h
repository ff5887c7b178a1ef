/*
 * Supplies byte builders for object files and a fixture that installs doubles for the services an
 * import or export calls. The builders nest chunks and forms in memory; a test writes the result
 * to a scratch path and hands it to the code under test. That code creates elements through
 * PlainKind, passes their records to RecordOwners and asks ParentDialog for a parent, so a test
 * sets fields on these beforehand and reads them afterwards. RecordOwners keys its maps by element
 * address and does not drop entries when an element is freed, so look up living elements.
 */
#pragma once
// Doubles for reading and writing whole object files: element kinds that
// make plain records (with the camera's view channels), owners of the
// per-kind records that keep what was applied and hand it back, and the
// user's answers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/channels/channel.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/effector_style_chunks.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/group_record_services.h"
#include "animator/files/import_dialog_services.h"
#include "animator/files/object_element_readers.h"
#include "animator/files/object_element_records.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_record_services.h"
#include "animator/files/surface_record.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/smoke_record_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/map_record.h"
#include "base/file_info_record.h"
#include "base/files/chunk_io.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/tests/resource_test_files.h"

namespace object_file_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The body is complete beforehand, so its final length goes straight into the header. No pad byte
// is added here for an odd length. An empty body skips the write, since data() of an empty vector
// may be null.
inline void Chunk(Atlas::Strm_Stream& s, Atlas::FourCC id, const Bytes& body) {
  ChunkWriteHeader(s, id, std::uint32_t(body.size()));
  if (!body.empty()) s.Write(body.data(), std::uint32_t(body.size()));
}

// The body runs between opening the scope and Complete, so that its bytes are inside the form when
// the form is closed. Calls nest: a form around one 8-byte chunk has the size 4 + 8 + 8 = 20.
inline void Form(Atlas::Strm_Stream& s, Atlas::FourCC type, const std::function<void()>& body) {
  FormScope form(s, type);
  body();
  form.Complete();
}

inline Bytes Build(const std::function<void(Atlas::Strm_Stream&)>& content) {
  Atlas::Strm_MemoryStream s;
  content(s);
  // The bytes are copied out because the stream and its buffer end with this function.
  return Bytes(s.Data(), s.Data() + s.Size());
}

// The 'ELEM' body of a cube: 6 quadrilaterals with one-byte indices.
inline Bytes CubeElem() {
  Bytes elem;
  // Indices count from 1 and run to 8, matching the 8 coordinates ObjectFile writes. Each face
  // becomes ten bytes, six zeros and four indices, so the whole body has 60.
  const int faces[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
  for (const auto& f : faces)
    elem.insert(elem.end(), {0, 0, 0, 0, 0, 0, std::uint8_t(f[0]), std::uint8_t(f[1]), std::uint8_t(f[2]),
                             std::uint8_t(f[3])});
  return elem;
}

// A group FORM of an object file: its header's box and counts, 8
// coordinates and the cube's faces, each chunk optional.
struct GroupSpec {
  // When false, 'CORD' is left out but 'GINF' still announces 8 coordinates, which the importer
  // refuses.
  bool coordinates = true;
  bool colours = false;
  // Complete chunks with their own headers, copied in as they stand.
  Bytes translatorChunks;  // inside 'GHDR' after 'GINF'
  std::int32_t sourceWord = -1;  // an 'SRCE' after the group when not -1

  // Clearing this leaves an 'ELEM' chunk with an empty body; the chunk itself is written
  // regardless, and the header's polygon count stays 6.
  Bytes elem = CubeElem();
  // Minimum x, y, z, then maximum x, y, z.
  float box[6] = {-1, -1, -1, 1, 1, 1};
};
inline GroupSpec CubeGroup() { return GroupSpec(); }

inline Bytes ObjectFile(const std::vector<GroupSpec>& groups) {
  using namespace FactIds;
  return Build([&](Atlas::Strm_Stream& s) {
    Form(s, k3DFL, [&] {
      // The file header holds just a 'TVER' of eight zero bytes and no 'FINF'. It is written for
      // an empty group list too, which gives a file with a header and no objects.
      Form(s, kFHDR, [&] { Chunk(s, kTVER, Bytes(8)); });
      for (const GroupSpec& g : groups) {
        Form(s, kGRUP, [&] {
          Form(s, kGHDR, [&] {
            // The counts are fixed and do not follow the spec, so a test can make header and
            // chunks disagree.
            GroupInfoRecord info;
            info.coordinateCount = 8;
            info.polygonCount = 6;
            std::memcpy(info.box, g.box, sizeof g.box);
            {
              ChunkScope c(s, Atlas::MakeFourCC("GINF"));
              TransferObjectHeader(s, &info, kGroupInfoSize, 1);
              c.Complete();
            }
            if (!g.translatorChunks.empty())
              s.Write(g.translatorChunks.data(), std::uint32_t(g.translatorChunks.size()));
          });
          if (g.coordinates) {
            ChunkScope c(s, kCORD);
            // Bit number axis of i picks the sign: i = 5 is binary 101 and gives 1, -1, 1.
            for (int i = 0; i < 8; ++i)
              for (int axis = 0; axis < 3; ++axis) Atlas::Strm_WriteFloat(s, (i >> axis) & 1 ? 1.f : -1.f);
            c.Complete();
          }
          if (g.colours) Chunk(s, kCVRT, Bytes(32, 0x80));
          Chunk(s, kELEM, g.elem);
        });
        // 'SRCE' stands beside the group's form, not inside it, so a reader meets it when the
        // group is already finished.
        if (g.sourceWord != -1) {
          ChunkWriteHeader(s, kSRCE, 4);
          Atlas::Strm_Write32(s, std::uint32_t(g.sourceWord));
        }
      }
    });
  });
}

// Plain elements of every object kind; cameras and effectors carry the
// scalar channels the readers write.
class PlainKind : public ElementKindRoutines {
 public:
  explicit PlainKind(int kind) : kind_(kind) {}
  Element* Create(const FWString* name) override {
    // The type allocated here must match the one Free deletes: GroupElement, EffectorElement or
    // plain Element. A kind with a record type of its own needs a branch in both places.
    Element* e = kind_ == kKindGroup      ? new GroupElement
                 : kind_ == kKindEffector ? static_cast<Element*>(new EffectorElement)
                                          : new Element;
    if (ElementKind_StorageClass(kind_) == kStorageFull) Element_InitFull(e, kind_);
    else Element_InitSmall(e, kind_);
    if (name) Element_SetName(e, *name);
    // Kinds other than camera and effector leave this empty and get a null channel list.
    std::vector<std::int32_t> ids;
    if (kind_ == kKindCamera) ids = {2060, 2070};
    if (kind_ == kKindEffector) ids = {2010, 2020, 2040, 2050, 2060};
    Channel* head = nullptr;
    for (std::int32_t id : ids) {
      ChannelDeclaration d;
      d.valueKind = ChannelScalar;
      d.id = id;
      d.element = e;
      // A new element's value that no reader leaves standing.
      static const double kStart = 7;
      // The declaration takes an address, so the value is static and stays valid after Create
      // returns.
      d.defaultValue = &kStart;
      Channel* c = Channel_Create(d);
      head = ChannelList_Append(head, c, nullptr);
    }
    Element_SetChannels(e, head);
    // Raised here and lowered in Free, so zero means that whatever this kind created was freed
    // again.
    ++live;
    return e;
  }
  // Copies nothing, so a duplicated element keeps the values Create gave it.
  void Copy(const Element*, Element*) override {}
  void Free(Element* e) override {
    --live;
    // The list hangs on the element, so it has to be freed before the element is deleted.
    ChannelList_FreeAll(Element_GetChannels(e));
    if (GroupElement* g = Group_Record(e)) {
      // The group gives up its use of the mesh but does not free it; the mesh list keeps it until
      // it is removed there, at the latest in TearDown.
      if (g->mesh) --g->mesh->useCount;
      g->mesh = nullptr;
      delete g;
    } else if (Atlas::ObjectNodeKind(e) == kKindEffector) {
      delete static_cast<EffectorElement*>(e);
    } else {
      delete e;
    }
  }
  int live = 0;

 private:
  int kind_;
};

// The owners of the records: what was applied to an element is what it
// makes.
class RecordOwners : public ObjectRecordServices, public GroupRecordServices, public SmokeRecordServices {
 public:
  void CameraInfoRecordFromCamera(CameraInfoRecord* out, Element* e, double, std::int32_t value1,
                                  std::int32_t value2) override {
    // Throws before anything is written to out, which lets a test see how a failure in the middle
    // of writing is handled.
    if (failCameras) throw InvalidFactFile();
    *out = cameras[e];
    // The caller's two numbers replace whatever was stored, so an element read from one file does
    // not carry that file's numbers into the next.
    out->fileNumber1 = value1;
    out->fileNumber2 = value2;
  }
  void CameraFromInfoRecord(const CameraInfoRecord& r, Element* e, std::int32_t* value1,
                            std::int32_t* value2) override {
    // The record is kept whole, and its two file numbers go back to the caller as they stood in
    // the file.
    cameras[e] = r;
    *value1 = r.fileNumber1;
    *value2 = r.fileNumber2;
  }
  void CameraRenderRecordFromCamera(CameraRenderRecord* out, Element*) override { *out = CameraRenderRecord(); }
  // The record's contents are dropped; only the element is noted, in the order of the calls. The
  // record made for writing is a default one for the same reason.
  void CameraFromRenderRecord(const CameraRenderRecord&, Element* e) override { attributesApplied.push_back(e); }
  void CameraFrameMake(Element*, CameraFrameRecord* out) override { *out = CameraFrameRecord(); }
  // The switches of a light's records stand in its info record as the
  // program's do.
  void LightInfoRecordFromLight(LightInfoRecord* out, Element* e, double, std::int32_t value1,
                                std::int32_t value2) override {
    const LightFileRecords& r = lights[e];
    *out = r.info;
    // The low three bits are cleared before the switches are put in, so stored bits there do not
    // survive: 0x1F with all three switches off gives 0x18. Bits from 8 upwards in value pass
    // through unchanged.
    out->flags1 = (r.info.flags1 & ~7u) | (r.glowOn ? kLightInfoGlowOn : 0) | (r.fogOn ? kLightInfoFogOn : 0) |
                  (r.shadowOn ? kLightInfoShadowsOn : 0);
    out->fileNumber1 = value1;
    out->fileNumber2 = value2;
  }
  void LightFromInfoRecord(const LightInfoRecord& r, Element* e, std::int32_t* value1,
                           std::int32_t* value2) override {
    lights[e].info = r;
    *value1 = r.fileNumber1;
    *value2 = r.fileNumber2;
  }
  void LightAttributesRecordFromLight(LightAttributesRecord* out, Element* e, double) override {
    *out = lights[e].attributes;
  }
  void LightFromAttributesRecord(const LightAttributesRecord& r, Element* e) override { lights[e].attributes = r; }
  void LightGlowRecordFromLight(LightGlowFogRecord* out, Element* e, double) override { *out = lights[e].glow; }
  void LightFogRecordFromLight(LightGlowFogRecord* out, Element* e, double) override { *out = lights[e].fog; }
  void LightFromGlowRecord(const LightGlowFogRecord& r, Element* e) override {
    lights[e].glow = r;
    // Applying a glow record is what switches the glow on; fog and shadow work alike. Nothing here
    // switches them off again, so a test does that on the lights entry itself.
    lights[e].glowOn = true;
  }
  void LightFromFogRecord(const LightGlowFogRecord& r, Element* e) override {
    lights[e].fog = r;
    lights[e].fogOn = true;
  }
  void LightShadowRecordFromLight(LightShadowRecord* out, Element* e, double) override { *out = lights[e].shadow; }
  void LightFromShadowRecord(const LightShadowRecord& r, Element* e) override {
    lights[e].shadow = r;
    lights[e].shadowOn = true;
  }
  void EffectorFillGroupHeader(Element* e, GroupInfoRecord* out) override { *out = headers[e]; }
  // Effector headers go into the same map as group headers, where a test finds both by element.
  void EffectorFromGroupHeader(Element* e, const GroupInfoRecord& r) override { headers[e] = r; }
  void EffectorStyleMake(Element* e, EffectorStyleRecord* out) override { *out = styles[e]; }
  void EffectorStyleApply(Element* e, const EffectorStyleRecord& r) override { styles[e] = r; }

  // The doubles keep the caller's values as the conversions do.
  void Group_MakeGINF(GroupInfoRecord* out, const Element* e, std::uint8_t, bool, const double*, const double*,
                      std::int32_t value1, std::int32_t value2, std::int16_t) override {
    *out = headers[const_cast<Element*>(e)];
    out->fileNumber1 = value1;
    out->fileNumber2 = value2;
  }
  void Group_ApplyGINF(const GroupInfoRecord* r, Element* e) override { headers[e] = *r; }
  void Group_ApplyGINFCommon(const GroupInfoRecord* r, Element* e) override { headers[e] = *r; }
  // The const_cast only makes a key of the map's pointer type; the element itself is not changed.
  // The unit colours are not kept, so they come back as defaults.
  void Group_MakeGATR(const Element* e, MaterialAttributes* a, UnitColorRecord* u, double) override {
    *a = materials[const_cast<Element*>(e)];
    *u = UnitColorRecord();
  }
  void GroupMaterialApply(Element* e, const MaterialAttributes& a, const UnitColorRecord&) override {
    // Thrown before the assignment and the count, so after a failure materials and shadingApplied
    // are as they were.
    if (applyFails) throw std::bad_alloc();
    materials[e] = a;
    ++shadingApplied;
  }
  void ModelFileInfoApply(Element* e, const FileInfoRecord& info) override { fileInfos[e] = info; }
  void Group_ApplyBIGA(const std::uint32_t* word, Element* e) override { extraDisplays[e] = std::int32_t(*word); }
  void GroupSetDisplacementHeight(Element* e, float h) override { heights[e] = h; }
  // Boxes pile up under the model file element, not under the group they belong to, and keep the
  // order of the calls.
  void ModelFileAddBox(Element* e, const float box[6]) override {
    boxes[e].push_back(std::vector<float>(box, box + 6));
  }
  // A second way into materials beside GroupMaterialApply: it records the source code, ignores
  // applyFails and does not raise shadingApplied.
  void Group_ApplyMaterialRecords(Element* e, const MaterialAttributes* a, const UnitColorRecord*,
                                  std::int32_t sourceCode) override {
    materials[e] = *a;
    sourceCodes[e] = sourceCode;
  }
  // Goes through Surface, so a group without an applied surface yields initialised defaults and
  // not a bare new record.
  void GroupSurfaceMake(Element* e, MaterialRecord* out) override { *out = Surface(e); }
  void GroupSurfaceApply(Element* e, const MaterialRecord& optics) override {
    surfaces[e] = optics;
    ++surfacesApplied;
  }
  void Group_MakeGBLR(MatrixRecord*, const Element*, bool, bool, std::uint32_t, float) override {}
  void Group_ApplyGBLR(const MatrixRecord*, Element*) override {}
  // A group with no word set answers 0.
  std::uint32_t GroupShadowWord(Element* e) override { return shadows[e]; }
  void GroupSetShadowWord(Element* e, std::uint32_t w) override { shadows[e] = w; }
  // One switch answers for all groups, so set it before the import or write it is meant to affect.
  bool GroupUsesReferenceVertices(Element*) override { return referenceVertices; }

  void SmokeRecordFromElement(Element* e, SmokeFileRecords* out) override { *out = smokes[e]; }
  void SmokeRecordToElement(Element* e, const SmokeFileRecords& r) override { smokes[e] = r; }

  std::map<Element*, CameraInfoRecord> cameras;
  std::map<Element*, LightFileRecords> lights;
  std::map<Element*, GroupInfoRecord> headers;
  std::map<Element*, EffectorStyleRecord> styles;
  std::map<Element*, MaterialAttributes> materials;
  std::map<Element*, MaterialRecord> surfaces;
  // The group's surface, the material defaults until one is set.
  MaterialRecord& Surface(Element* e) {
    // made is true only when the entry is new, so MaterialInit runs once and cannot overwrite a
    // surface applied earlier. The returned reference stays valid as the map grows, because
    // std::map does not move its entries.
    auto [at, made] = surfaces.try_emplace(e);
    if (made) MaterialInit(&at->second);
    return at->second;
  }
  std::map<Element*, std::uint32_t> shadows;
  std::map<Element*, SmokeFileRecords> smokes;
  std::vector<Element*> attributesApplied;
  std::map<Element*, FileInfoRecord> fileInfos;
  std::map<Element*, std::int32_t> extraDisplays;
  std::map<Element*, std::int32_t> sourceCodes;
  std::map<Element*, float> heights;
  std::map<Element*, std::vector<std::vector<float>>> boxes;
  int shadingApplied = 0;
  bool applyFails = false;  // applying a group's shading runs out of memory
  int surfacesApplied = 0;
  bool referenceVertices = false;
  bool failCameras = false;
};

using Feedback = RecordingFeedback;

// Maps made and freed as plain records.
class PlainMaterials : public MaterialsServices {
 public:
  Atlas::ObjectNode* MapRecordCreateDefault(Element*) override {
    auto* map = new MapRecord;
    // The node is initialised before it is returned, because callers get it as a list node and
    // MapRecordListFree follows its next pointer.
    Atlas::ObjectNodeInit(map, kObjectTextureMap, 1);
    return map;
  }
  void MapRecordCopy(Atlas::ObjectNode*, Atlas::ObjectNode*) override {}
  Atlas::ObjectNode* MapRecordListFree(Atlas::ObjectNode* head) override {
    while (head) {
      // next is read before the delete, since the node is gone afterwards. The cast restores the
      // type that was allocated, and the null result lets the caller clear its list head. A null
      // head passes straight through.
      Atlas::ObjectNode* next = head->next;
      delete static_cast<MapRecord*>(head);
      head = next;
    }
    return nullptr;
  }
  void Group_RefreshInstanceFromMaster(Element*) override {}
  const GroupMaterialBlock* Material_GetBlock(const Element*) override { return nullptr; }
  void Material_PushFromGroup(Element*, bool) override {}
  void Material_PullToGroup(Element*, bool) override {}
};

class ParentDialog : public ImportDialogServices {
 public:
  bool AskSelectParent(Element*, Element*& parent) override {
    ++asked;
    // The answer is handed over even when confirm is false, so the code under test must go by the
    // returned bool. With the defaults, the question is accepted with no parent.
    parent = answer;
    return confirm;
  }
  int asked = 0;
  bool confirm = true;
  Element* answer = nullptr;
};

// A scene with every object kind registered, the readers and the doubles
// installed, and scratch files that are removed afterwards.
class ObjectFileFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  // Static because the resource file is opened once for the suite and shared by its tests, while
  // the other members are new for each test.
  static inline int resources_ = 0;

  void SetUp() override {
    // Starts from an empty registry, so kinds left by an earlier test cannot get in the way.
    // Registration comes before the routines are set.
    Element_ResetRegistry();
    for (int kind : {int(kKindCamera), int(kKindModelFile), int(kKindLight), int(kKindGroup), int(kKindEffector),
                     int(kKindSmoke), int(kKindForce), int(kKindSound)})
      Element_RegisterKind(kind);
    // The routines are passed by address, so the loop binds references into kinds_; a copy would
    // be dead after the step. Model files get ModelFileKindRoutines instead, which is why no live
    // counter includes them.
    for (auto& [kind, routines] : kinds_) Element_SetKindRoutines(kind, &routines);
    Element_SetKindRoutines(kKindModelFile, &modelFiles_);
    ObjectFormReaders::Install(&readers_);
    ObjectRecords::Install(&owners_);
    GroupRecords::Install(&owners_);
    SmokeRecords::Install(&owners_);
    Forces_Install();
    UserFeedback::Install(&feedback_);
    ImportDialogs::Install(&dialog_);
    Materials::Install(&materials_);
  }
  void TearDown() override {
    // Elements go first, while the kind routines and services are still installed, because
    // deleting one ends in its kind's Free. Taking the head anew each time avoids holding a
    // pointer to an element that a deletion has removed.
    while (Element* e = Element_ListHead()) {
      ElementList_Remove(e);
      Element_Delete(e);
    }
    // Must follow the elements: PlainKind::Free still lowers the use count of a group's mesh.
    MeshListFreeAll();
    Materials::Install(nullptr);
    ImportDialogs::Install(nullptr);
    UserFeedback::Install(nullptr);
    SmokeRecords::Install(nullptr);
    GroupRecords::Install(nullptr);
    ObjectRecords::Install(nullptr);
    ObjectFormReaders::Install(nullptr);
    // The installed pointers lead to members of this fixture, so they are withdrawn before it is
    // destroyed.
    for (auto& [kind, routines] : kinds_) Element_SetKindRoutines(kind, nullptr);
    Element_SetKindRoutines(kKindModelFile, nullptr);
    Forces_Uninstall();
    Element_ResetRegistry();
    // A path that was handed out but never written does no harm, as fs::remove just returns false
    // for it.
    for (const fs::path& p : paths_) fs::remove(p);
  }

  fs::path Path(const std::string& name) {
    // The path is noted before the file exists, so TearDown also removes files the code under test
    // writes there. The process id keeps test processes running side by side apart; within one
    // test, the same name gives the same path again.
    paths_.push_back(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".fct"));
    return paths_.back();
  }
  static void WriteBytes(const fs::path& p, const Bytes& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be opened by the next call.
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The stream buffer iterator takes raw bytes and skips no white space. A file that cannot be
    // opened gives an empty vector, not an error.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  Element* Make(int kind) {
    Element* e = Element_Create(kind);
    // TearDown walks the scene's list, so an element has to be in it to be freed.
    Element_AddToScene(e);
    return e;
  }
  std::vector<Element*> OfKind(int kind) {
    std::vector<Element*> out;
    // The order is that of Element_NextOfKind; tests rely on later elements coming later when they
    // index the result or take back().
    for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) out.push_back(e);
    return out;
  }

  std::map<int, PlainKind> kinds_{{kKindCamera, PlainKind(kKindCamera)}, {kKindLight, PlainKind(kKindLight)},
                                  {kKindGroup, PlainKind(kKindGroup)},   {kKindEffector, PlainKind(kKindEffector)},
                                  {kKindSmoke, PlainKind(kKindSmoke)},
                                  {kKindSound, PlainKind(kKindSound)}};
  ModelFileKindRoutines modelFiles_;
  ObjectElementReaders readers_;
  RecordOwners owners_;
  Feedback feedback_;
  ParentDialog dialog_;
  PlainMaterials materials_;
  std::vector<fs::path> paths_;
};

}  // namespace object_file_test
