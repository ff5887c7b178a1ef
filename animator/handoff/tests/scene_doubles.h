#pragma once
// Doubles of the subsystems the scene records ask (cameras and lights,
// groups, map records, the world, the FACT record writers, deformers,
// plug-ins, model files, radiosity, the display, the scene evaluation and
// the user's cancel).  Each answers from plain tables the test fills; the
// FACT writers encode the records as the renderer's decoders read them.
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "animator/deformers/deform_render_services.h"
#include "animator/display/drawing/display_services.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/files/fact_record_services.h"
#include "animator/files/project_render_services.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/light_render_services.h"
#include "animator/handoff/radiosity_render_services.h"
#include "animator/handoff/render_layer_output.h"
#include "animator/materials/map_render_services.h"
#include "animator/plugin_host/map_record_services.h"
#include "animator/plugin_host/plugin_render_services.h"
#include "animator/rigging/render_settings_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/model_file_services.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/shell/group_render_services.h"
#include "base/byte_order.h"
#include "base/env_exception.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/math/matrix4.h"
#include "base/object_list.h"

namespace handoff_test {

// Returns a copy and never adds an entry, unlike operator[]. Value is deduced from the table and
// from the fallback alike, so a fallback must have exactly the table's value type; that is why
// callers cast a number or a null pointer.
template <class Key, class Value>
Value Find(const std::map<Key, Value>& table, const Key& key, Value otherwise = Value{}) {
  auto it = table.find(key);
  return it == table.end() ? otherwise : it->second;
}

using ElementPair = std::pair<const Element*, const Element*>;

// One object answers for cameras, lights and lighting stages. They can share sets such as excluded
// because the keys are plain element pointers.
class CameraServicesDouble : public CameraRenderServices, public LightRenderServices {
 public:
  bool CameraStereoOn(const Element* c) override { return stereo.count(c); }
  std::int32_t CameraStereoOutput(const Element* c) override { return Find(stereoMode, c); }
  std::int32_t CameraStereoConvergence(const Element* c) override { return Find(stereoKind, c); }
  // Changes what CameraStereoConvergence answers from now on and also logs the kind. A test can
  // thus check both the final state and each change on the way there.
  void CameraSetStereoConvergence(Element* c, std::int32_t kind) override {
    stereoKind[c] = kind;
    kindsSet.push_back(kind);
  }
  void CameraStereoSettings(const Element*, double, double* distance, double* convergence) override {
    *distance = eyeDistance;
    *convergence = 100;
  }
  // The word in switches holds one bit per option: 5 turns on options 0 and 2. A camera without an
  // entry has them all off.
  bool CameraRenderOption(const Element* c, int n) override { return (Find(switches, c) >> n) & 1u; }
  bool CameraRenderBackgroundMaps(const Element* c) override { return imageMaps.count(c); }
  // Uses the same set as the question above, so the count and the yes or no cannot disagree.
  std::int32_t CameraCountBackgroundMaps(const Element* c) override { return imageMaps.count(c) ? 1 : 0; }
  std::int32_t CameraRenderOptionNumber(const Element* c) override { return Find(imageLevel, c); }
  bool CameraOwnShutter(const Element* c) override { return ownShutter.count(c); }
  bool CameraHasRenderedMap(const Element* c) override { return projectors.count(c); }
  bool CameraProjectionReaches(const Element* c, const Element* g) override { return projectsOnto.count({c, g}); }
  // Without an entry the result is false and the two outputs are left as they were, so a caller
  // may read them only after true.
  bool CameraFilmOffset(const Element* c, double* x, double* y) override {
    if (!lensShift.count(c)) return false;
    *x = lensShift[c].first;
    *y = lensShift[c].second;
    return true;
  }
  bool CameraDofPassOn(const Element*) override { return false; }
  void CameraDofLensMatrix(const Element*, double, Atlas::Matrix4*) override {}
  double CameraTargetDistance(const Element*, double) override { return 10; }
  bool CameraBlurOn(const Element* c) override { return blurOn.count(c); }
  // Logs the order in which the sub-frames were chosen; the camera itself is not touched.
  void CameraSetSubFrame(Element*, std::int32_t index) override { subFrames.push_back(index); }
  // Keeps only the last count it was given, so a render that gives its records back with a count
  // of 0 leaves 0 here.
  void CameraAllocSubFrameRecords(Element*, std::int32_t count) override { subFrameRecords = count; }
  // Markers in the translation row tell which adjustment a matrix took.
  void CameraStereoEyeMatrix(std::int32_t eye, std::int32_t kind, double distance, double, Atlas::Matrix4* view) override {
    eyesApplied.push_back({eye, kind});
    // Adds to the matrix and does not replace it, so a mark set earlier survives. With the default
    // distance of 6, eye 1 moves by +3 and any other eye by -3.
    view->m[3][0] += eye == 1 ? distance / 2 : -distance / 2;
  }
  void CameraCubeFaceMatrix(std::int32_t face, const double centre[3], Atlas::Matrix4* out) override {
    *out = Atlas::Matrix4{};
    // The face number takes the place of the centre's x, so only y and z of the centre can be
    // checked in the result.
    out->m[3][0] = face;
    out->m[3][1] = centre[1];
    out->m[3][2] = centre[2];
  }
  // Shares its cell with the tile mark below, and the two stay apart by size: direction 1 and tile
  // 2 together add 100 + 2000 = 2100.
  void CameraCubeFaceRotate(std::int32_t direction, Atlas::Matrix4* view) override { view->m[3][2] += 100 * direction; }
  void TiledViewMatrix(std::int32_t tile, double, Atlas::Matrix4* view, std::int32_t, double, double,
                         std::int32_t, double, double) override {
    view->m[3][2] += 1000 * tile;
  }
  double LightConeToLens(double cone) override { return 2 * cone; }
  double ProjectorFilmValue(const Element*, const Atlas::ObjectNode*) override { return 36; }
  std::int32_t ProjectorSize(const Element*, const Atlas::ObjectNode*) override { return projectorSize; }
  std::int32_t CameraRotoscopeCount(const Element*) override { return 0; }
  std::int32_t CameraRotoscopeSourceFrames(const Element*, std::int32_t) override { return 0; }
  void CameraSetRotoscopeFrames(Element*, std::int32_t, std::int32_t) override {}

  // A light with no entry for the group is its own source. The cast is needed because the tables
  // hold const pointers while the interface returns a changeable element.
  Element* LightGetAttributeSource(const Element* l, std::int32_t group) override {
    return const_cast<Element*>(Find(attributeSource, {l, group}, l));
  }
  LightSettings GetLightSettings(const Element* l) override { return Find(lights, l); }
  // Two conditions must hold: shadows are on and their kind is 0. A light with shadows of another
  // kind, or with shadows off, uses no map.
  bool LightUsesShadowMap(const Element* l) override {
    const LightSettings s = Find(lights, l);
    return s.shadowsOn && s.shadowKind == 0;
  }
  // The set names the exceptions, so a light reaches every group until a pair is entered. Portals
  // below work the other way round and hold only the pairs listed.
  bool LightReachesGroup(const Element* l, const Element* g) override { return !excluded.count({l, g}); }
  bool LightPortalHolds(const Element* l, const Element* g) override { return portals.count({l, g}); }
  // The tube starts at the origin and ends at tubeEnd, by default (0, 0, 2), whichever light is
  // asked.
  void LightTubeEnds(const Element*, double, double a[3], double b[3]) override {
    for (int i = 0; i < 3; ++i) a[i] = 0, b[i] = tubeEnd[i];
  }
  // Each light is said to have this plug-in, so the caller's own tests decide whether it is
  // written at all.
  bool LightPlugIn(const Element*, Atlas::FS_Locator* file, std::int32_t* kind, std::uint32_t* flags) override {
    *file = Atlas::FS_Locator("/plugins/flare.plm");
    *kind = 7;
    *flags = 0;
    return true;
  }
  bool LightPlugInData(const Element*, double, std::vector<std::uint8_t>* data, bool* animated) override {
    *data = {1, 2, 3};
    *animated = false;
    return true;
  }

  StageSettings GetStageSettings(const Element* s) override { return Find(stages, s); }
  // The fallback is null, not the stage: a group without an entry has no linked light, unlike a
  // light's attribute source above.
  Element* LightingStageGetLinkedLight(const Element* s, std::int32_t group) override {
    return const_cast<Element*>(Find(stageLinks, {s, group}, static_cast<const Element*>(nullptr)));
  }
  // The shadow light is simply the link of group 5, so a test sets it through stageLinks with that
  // number.
  Element* LightingStageShadowLight(const Element* s) override { return LightingStageGetLinkedLight(s, 5); }
  // Answers -1 while shadows are off, which keeps that case apart from kind 0.
  std::int32_t LightingStageShadowKind(const Element* s) override {
    const StageSettings st = Find(stages, s);
    return st.shadowsOn ? st.shadowKind : -1;
  }
  bool StageReachesGroup(const Element* s, const Element* g) override { return !excluded.count({s, g}); }
  // The light's number is placed in x here and in y for the aim, so a written vector shows both
  // which light was asked for and which of the two calls made it.
  void LightingStageLightPosition(const Element*, std::int32_t n, double, double out[3]) override {
    out[0] = n, out[1] = 0, out[2] = 0;
  }
  void LightingStageLightAim(const Element*, std::int32_t n, double, double out[3]) override {
    out[0] = 0, out[1] = n, out[2] = 0;
  }
  void LightingStageLightMatrix(const Element*, std::int32_t n, double, Atlas::Matrix4* out) override {
    *out = Atlas::Matrix4{};
    // The number goes into the translation row, at the same place as x of the position.
    out->m[3][0] = n;
  }
  Atlas::ColorARGB LightingStageLightColor(const Element*, std::int32_t, double) override { return stageColor; }
  double LightingStageLightIntensity(const Element*, std::int32_t, double) override { return 0.5; }
  double LightingStageConeValue(const Element*, std::int32_t, double) override { return 30; }

  std::set<const Element*> stereo, imageMaps, ownShutter, projectors, blurOn;
  std::map<const Element*, std::int32_t> stereoMode, stereoKind, imageLevel;
  std::map<const Element*, std::uint32_t> switches;
  std::map<const Element*, std::pair<double, double>> lensShift;
  std::set<ElementPair> projectsOnto, excluded, portals;
  // Both maps are keyed by an element and a group number: the light for attributeSource, the stage
  // for stageLinks.
  std::map<std::pair<const Element*, std::int32_t>, const Element*> attributeSource, stageLinks;
  std::map<const Element*, LightSettings> lights;
  std::map<const Element*, StageSettings> stages;
  double tubeEnd[3] = {0, 0, 2};
  double eyeDistance = 6;
  std::int32_t projectorSize = 0;
  Atlas::ColorARGB stageColor{255, 255, 255, 255};
  std::vector<std::int32_t> subFrames, kindsSet;
  std::int32_t subFrameRecords = 0;
  // Each pair is the eye and then the kind, in the order of the calls.
  std::vector<std::pair<std::int32_t, std::int32_t>> eyesApplied;
};

// An untouched group renders, has only bit 2 in its render flags and is neither an instance nor
// replicating. A test enters only what differs from that.
class GroupServicesDouble : public GroupRenderServices {
 public:
  bool Group_Renders(const Element* g) override { return !hidden.count(g); }
  // The cast gives the fallback the map's value type, as Find requires.
  std::uint32_t Group_RenderFlags(const Element* g) override { return Find(flags, g, std::uint32_t(1u << 2)); }
  Atlas::ObjectNode* Group_GetCubeReflectionMap(const Element* g) override { return Find(cube, g); }
  Atlas::ObjectNode* Group_GetMirrorMap(const Element* g) override { return Find(mirror, g); }
  bool Group_PassesEffectTest(const Element* g, double) override { return effect.count(g); }
  // Each group is its own master and its own instance source, and the instance mode is 0, so code
  // that follows instances ends where it began.
  Element* Group_GetMaster(const Element* g) override { return const_cast<Element*>(g); }
  Element* Group_GetInstanceSource(const Element* g) override { return const_cast<Element*>(g); }
  std::int32_t Group_GetInstanceMode(const Element*) override { return 0; }
  bool GroupReplicatesChildren(const Element* g) override { return replicating.count(g); }
  void GroupUserValues(const Element*, std::int32_t* a, std::int32_t* b) override { *a = 3, *b = 1; }
  std::int32_t GroupBlurSamples(const Element* g) override { return Find(blurSamples, g); }
  bool GroupHasOutline(const Element* g) override { return outline.count(g); }
  bool GroupRadiositySwitch(const Element*) override { return true; }
  float GroupRadiosityValue(const Element*) override { return 0.75f; }
  void RegionGetCenter(const Element*, double out[3]) override { out[0] = 1, out[1] = 2, out[2] = 3; }
  // Sets only the fields that tests look at. The two counts pass straight into the file numbers,
  // so a caller that swaps them is noticed, and infoBuilt shows how often a record was really
  // built.
  void Group_MakeGIMN(const Element* g, std::uint8_t, std::int32_t count1, std::int32_t count2, std::int16_t,
                      GroupInfoRecord* out, const Element*) override {
    out->matrix1.m[3][0] = Find(infoX, g, 0.0);
    out->box[3] = 1;
    // The high bit is set in every record, and the flags from the test are added to it.
    out->flags = 0x40000000u | Find(infoFlags, g);
    // The name starts with its length, here 1, followed by the single letter.
    out->name[0] = 1;
    out->name[1] = 'g';
    out->fileNumber1 = count1;
    out->fileNumber2 = count2;
    ++infoBuilt;
  }
  void Group_MakeGATR(const Element* g, MaterialAttributes* attributes, UnitColorRecord* line,
                                  double time) override {
    // Either output may be null when the caller wants only the other, so each is checked by
    // itself.
    if (attributes) {
      // Adding the time shows at which moment the group was asked: with the default of 50, a call
      // for time 2 gives 52.
      attributes->real14 = float(Find(specular, g, 50.0) + time);
      attributes->colour1 = {255, 10, 20, 30};
    }
    if (line) line->pairs[0].width = 2.5f;
  }
  // The arguments are ignored and the marks are fixed, so a test can see that the record was
  // written but not what it was asked for.
  void Group_MakeGBLR(MatrixRecord* out, const Element*, bool, bool, std::uint32_t, float) override {
    out->flags = 0x90000000u;
    out->matrix.m[3][1] = 4;
  }

  std::set<const Element*> hidden, effect, replicating, outline;
  std::map<const Element*, std::uint32_t> flags, infoFlags;
  std::map<const Element*, Atlas::ObjectNode*> cube, mirror;
  std::map<const Element*, std::int32_t> blurSamples;
  std::map<const Element*, double> infoX, specular;
  int infoBuilt = 0;
};

// A map record of the tests.
struct MapDesc {
  std::int32_t mapClass = 1, type = 1, projection = 2;
  // Filled in by MapServicesDouble::Add, which overwrites whatever the test put here.
  Element* owner = nullptr;
  std::uint32_t flags = 0, flags2 = 0;
  bool enabled = true;
  // The first frame at which the map counts as started; earlier frames answer no.
  std::int32_t startFrame = 0;
  Atlas::FS_Locator image, alt;
  bool movie = false, sequence = false, animated = false, prepared = true;
  bool projector = false;
  // The answers of the image checks.
  bool shapeFits = true, cameraImageFits = true;
  MapOptionValues options;
  std::int32_t blendKind = 0;
  std::uint32_t blendValue = 0;
  FWRect rect{0, 0, 64, 32};
  std::vector<ShaderParameterEntry> parameters;
};

// Answers two interfaces from one table of MapDesc, so both see the same flags, image rectangle
// and type. It owns the map records, while the elements' lists only point to them, so it must live
// as long as those lists are walked.
class MapServicesDouble : public MapRenderServices, public MapRecordServices {
 public:
  // A new map record at the end of the owner's list.
  Atlas::ObjectNode* Add(Element* owner, MapDesc desc) {
    // Each record is allocated by itself, so its address stays the same when the vector grows. The
    // table, the owner's list and the tests all use that address.
    nodes.push_back(std::make_unique<Atlas::ObjectNode>());
    Atlas::ObjectNode* node = nodes.back().get();
    Atlas::ObjectNodeInit(node, 12, 0);
    desc.owner = owner;
    maps[node] = desc;
    // The first map becomes the head of the owner's list and later ones go behind the last, so the
    // list keeps the order of the Add calls.
    Atlas::ObjectNode* head = Element_GetTextureMaps(owner);
    if (!head) Element_SetTextureMaps(owner, node);
    else Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), node);
    return node;
  }
  // A record that did not come from Add makes at() throw, so a wrong pointer fails at once instead
  // of getting default answers. The result is a reference, so a test can change a map after adding
  // it.
  MapDesc& Of(const Atlas::ObjectNode* m) { return maps.at(m); }

  std::uint32_t MapRecordFlags(const Atlas::ObjectNode* m) override { return Of(m).flags; }
  void SetMapRecordFlags(Atlas::ObjectNode* m, std::uint32_t f) override { Of(m).flags = f; }
  std::uint32_t MapRecordFlags2(const Atlas::ObjectNode* m) override { return Of(m).flags2; }
  void SetMapRecordFlags2(Atlas::ObjectNode* m, std::uint32_t f) override { Of(m).flags2 = f; }
  std::int32_t MapRecordClass(const Atlas::ObjectNode* m) override { return Of(m).mapClass; }
  std::int32_t MapRecordType(const Atlas::ObjectNode* m) override { return Of(m).type; }
  std::int32_t MapRecordGetProjection(const Atlas::ObjectNode* m) override { return Of(m).projection; }
  Element* MapRecordOwner(const Atlas::ObjectNode* m) override { return Of(m).owner; }
  // The 7 in the translation row shows up in the record's matrix when the caller passes this
  // matrix on to ComputeMapParameters.
  bool MapRecordRelativeMatrix(const Atlas::ObjectNode*, const Element*, double, Atlas::Matrix4* out) override {
    *out = Atlas::Matrix4{};
    out->m[3][2] = 7;
    return true;
  }
  void ComputeMapParameters(const Element*, const Atlas::ObjectNode* m, const Atlas::Matrix4* relative,
                            const Atlas::Matrix4*, MapRecordBody* out, double time) override {
    const MapDesc& d = Of(m);
    // Only the low 16 bits fit into the record, so flags from bit 16 up are lost here.
    out->flags = std::uint16_t(d.flags);
    out->mode = std::uint16_t(d.type);
    out->projection = std::uint16_t(d.projection);
    // Without a relative matrix the record keeps the one it came with.
    if (relative) out->matrix = *relative;
    out->value = time;
    // The record's order is top, left, bottom, right. The default rectangle, 64 wide and 32 high,
    // is written as 0, 0, 32, 64.
    out->rect[0] = d.rect.top, out->rect[1] = d.rect.left, out->rect[2] = d.rect.bottom, out->rect[3] = d.rect.right;
    out->scale[0] = out->scale[1] = out->scale[2] = 1;
  }
  // One more than the frame asked for, so a mapped frame number can be told from one that was
  // passed on unchanged.
  std::int32_t MapRecordFrameAt(const Atlas::ObjectNode*, std::int32_t frame, double) override { return frame + 1; }
  void AssignFrameCount(ImageFrameCountCache&, const Atlas::ObjectNode*) override {}
  // The shapes fit only if every map of the list says so, and an empty list fits. The number of
  // maps is logged for each call, so a test can check how they were grouped.
  bool MapRecordCheckImageShapes(const std::vector<MapImageFile>& maps) override {
    ++shapeChecks;
    shapesChecked.push_back(maps.size());
    bool fit = true;
    for (const MapImageFile& m : maps) fit = fit && Of(m.map).shapeFits;
    return fit;
  }
  bool MapRecordCheckCameraImage(const Atlas::ObjectNode* m) override { return Of(m).cameraImageFits; }
  bool MapRecordIsMovie(const Atlas::ObjectNode* m) override { return Of(m).movie; }
  bool MapRecordIsSequence(const Atlas::ObjectNode* m) override { return Of(m).sequence; }
  bool MapRecordAnimated(const Atlas::ObjectNode* m) override { return Of(m).animated; }
  MapOptionValues MapRecordOptions(const Atlas::ObjectNode* m, double) override { return Of(m).options; }
  std::int32_t MapRecordBlendKind(const Atlas::ObjectNode* m) override { return Of(m).blendKind; }
  MapHDRControlValues UpdateMapHDRSettings(const Atlas::ObjectNode*, double) override { return hdr; }
  FlatPlacement MapRecordFlatPlacement(const Atlas::ObjectNode*, double) override { return flat; }
  FWRect MapRecordImageRect(const Atlas::ObjectNode* m) override { return Of(m).rect; }
  void SetMapRecordImageRect(Atlas::ObjectNode* m, const FWRect& r) override { Of(m).rect = r; }
  bool MapImagePrepared(const Atlas::ObjectNode* m, const Atlas::FS_Locator&) override { return Of(m).prepared; }
  bool MapRecordProjectorMatrix(const Atlas::ObjectNode*, double, Atlas::Matrix4* out) override {
    *out = Atlas::Matrix4{};
    return true;
  }
  // The fixed bytes 9, 8, 7 stand for the shader's data and are easy to find again behind the
  // record's length word.
  void BuildShaderRecord(const Element*, const Atlas::ObjectNode*, const Atlas::Matrix4*, const Atlas::Matrix4*,
                         ShaderRecord* out, double) override {
    out->head[0] = 1;
    out->data = {9, 8, 7};
  }
  std::vector<ShaderParameterEntry> ShaderParameterList(const Atlas::ObjectNode* m) override {
    return Of(m).parameters;
  }
  bool ShaderDataFile(const Atlas::ObjectNode*, Atlas::FS_Locator* out) override {
    *out = Atlas::FS_Locator("/shaders/wood.dat");
    return true;
  }

  bool MapRecordEnabled(const Atlas::ObjectNode* m) override { return Of(m).enabled; }
  bool MapRecordStartedAt(const Atlas::ObjectNode* m, std::int32_t frame) override { return frame >= Of(m).startFrame; }
  // A map without an image gives false and leaves the output alone. For a sequence the leaf is
  // replaced by the frame's name: frame 12 of an image in some folder becomes "frame12" in that
  // same folder.
  bool MapRecordImageFile(const Atlas::ObjectNode* m, std::int32_t frame, Atlas::FS_Locator* out) override {
    const MapDesc& d = Of(m);
    if (d.image.IsEmpty()) return false;
    *out = d.image;
    if (d.sequence) {
      out->RemoveLeaf();
      out->Append(("frame" + std::to_string(frame)).c_str());
    }
    return true;
  }
  bool MapRecordAltFile(const Atlas::ObjectNode* m, std::int32_t, Atlas::FS_Locator* out) override {
    if (Of(m).alt.IsEmpty()) return false;
    *out = Of(m).alt;
    return true;
  }
  // The reference is kept beside the map and does not change its image. Clearing removes the
  // entry, so an empty table after a render means that every reference set was also cleared.
  void MapRecordSetFileRef(Atlas::ObjectNode* m, const Atlas::FS_Locator& file) override { pointedAt[m] = file; }
  void MapRecordClearFileRefs(Atlas::ObjectNode* m) override { pointedAt.erase(m); }
  // The candidate question below has the same answer, so the two cannot be set apart in a test.
  bool MapRecordIsProjector(const Atlas::ObjectNode* m) override { return Of(m).projector; }
  bool MapRecordIsProjectorCandidate(const Atlas::ObjectNode* m) override { return Of(m).projector; }
  std::uint32_t MapRecordBlendValue(const Atlas::ObjectNode* m, const Element*) override { return Of(m).blendValue; }

  std::vector<std::unique_ptr<Atlas::ObjectNode>> nodes;
  std::map<const Atlas::ObjectNode*, MapDesc> maps;
  std::map<const Atlas::ObjectNode*, Atlas::FS_Locator> pointedAt;
  MapHDRControlValues hdr;
  FlatPlacement flat;
  int shapeChecks = 0;  // calls
  std::vector<std::size_t> shapesChecked;  // the maps each call was given
};

// The FACT records as the renderer's decoders read them (big-endian, field
// by field; the blur matrix as extended reals).
class FactWritersDouble : public FactRecordServices {
 public:
  // Sixteen doubles row by row, 128 bytes in all.
  static void Matrix(Atlas::Strm_Stream& s, const Atlas::Matrix4& m) {
    for (const auto& row : m.m)
      for (double v : row) Atlas::Strm_WriteDouble(s, v);
  }
  // The alpha byte goes first, then red, green and blue.
  static void Color(Atlas::Strm_Stream& s, const Atlas::ColorARGB& c) {
    for (std::uint8_t b : {c.alpha, c.red, c.green, c.blue}) Atlas::Strm_Write8(s, b);
  }
  static void Floats(Atlas::Strm_Stream& s, const float* v, int n) {
    for (int i = 0; i < n; ++i) Atlas::Strm_WriteFloat(s, v[i]);
  }
  void TransferGroupInfo(Atlas::Strm_Stream& s, GroupInfoRecord* r, std::int32_t, int) override {
    Matrix(s, r->matrix1);
    Floats(s, r->box, 6);
    Atlas::Strm_Write32(s, r->flags);
    // The name takes its full 32 bytes whatever its length, which keeps the file numbers behind it
    // at a fixed place.
    s.Write(r->name, 32);
    Atlas::Strm_Write32(s, std::uint32_t(r->fileNumber1));
    Atlas::Strm_Write32(s, std::uint32_t(r->fileNumber2));
  }
  // The numbers in the field names are byte offsets in the written record, so a field left out or
  // moved shows at once: flags1 takes 2 bytes and three colours 12, which puts real14 at 14. Seven
  // reals from 50 end at 78, flags2 fills 78 and 79, and colour80 follows. The whole record has
  // 260 bytes.
  void TransferMaterialAttributes(Atlas::Strm_Stream& s, MaterialAttributes* r, std::int32_t, int) override {
    Atlas::Strm_Write16(s, r->flags1);
    Color(s, r->colour1);
    Color(s, r->colour2);
    Color(s, r->colour3);
    Atlas::Strm_WriteFloat(s, r->real14);
    Color(s, r->colour18);
    Atlas::Strm_WriteFloat(s, r->real22);
    Color(s, r->colour26);
    Color(s, r->colour30);
    Atlas::Strm_WriteFloat(s, r->real34);
    Atlas::Strm_WriteFloat(s, r->real38);
    Color(s, r->colour42);
    Color(s, r->colour46);
    Floats(s, r->reals50, 7);
    Atlas::Strm_Write16(s, r->flags2);
    Color(s, r->colour80);
    Atlas::Strm_WriteFloat(s, r->real84);
    Color(s, r->colour88);
    Floats(s, r->reals92, 9);
    for (std::int32_t w : {r->word128, r->word132}) Atlas::Strm_Write32(s, std::uint32_t(w));
    Atlas::Strm_WriteFloat(s, r->real136);
    for (std::int32_t w : {r->word140, r->word144}) Atlas::Strm_Write32(s, std::uint32_t(w));
    Floats(s, r->reals148, 6);
    Color(s, r->colour172);
    Floats(s, r->reals176, 5);
    Color(s, r->colour196);
    Floats(s, r->reals200, 3);
    Atlas::Strm_Write32(s, std::uint32_t(r->word212));
    Floats(s, r->reals216, 8);
    Atlas::Strm_Write32(s, r->flags3);
    Atlas::Strm_WriteFloat(s, r->real252);
    Atlas::Strm_WriteFloat(s, r->real256);
  }
  // After the flags each pair takes eight bytes, the colour before its width.
  void TransferUnitColorRecord(Atlas::Strm_Stream& s, UnitColorRecord* r, std::int32_t, int) override {
    Atlas::Strm_Write32(s, r->flags);
    for (const auto& p : r->pairs) {
      Color(s, p.colour);
      Atlas::Strm_WriteFloat(s, p.width);
    }
  }
  void TransferMatrixRecord(Atlas::Strm_Stream& s, MatrixRecord* r, std::int32_t, int) override {
    Atlas::Strm_Write32(s, r->flags);
    Atlas::Strm_WriteFloat(s, r->threshold);
    Atlas::Strm_Write32(s, std::uint32_t(r->layers));
    for (const auto& row : r->matrix.m)
      for (double v : row) ChunkWriteExtended(s, v);
  }
  void TransferMapRecord(Atlas::Strm_Stream& s, MapRecordBody* r, std::int32_t, int) override {
    Atlas::Strm_Write16(s, r->flags);
    Atlas::Strm_Write16(s, r->mode);
    Atlas::Strm_Write16(s, r->projection);
    Matrix(s, r->matrix);
    for (std::int16_t v : r->rect) Atlas::Strm_Write16(s, std::uint16_t(v));
    // Centre, scale and value are doubles in memory but single precision in the record, so
    // expected values must be rounded the same way.
    for (double v : r->centre) Atlas::Strm_WriteFloat(s, float(v));
    for (double v : r->scale) Atlas::Strm_WriteFloat(s, float(v));
    Atlas::Strm_Write32(s, std::uint32_t(r->fileIndex));
    Atlas::Strm_WriteFloat(s, float(r->value));
    // Only the upper 3 x 3 part of the second matrix is written; its translation row does not
    // reach the file.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) Atlas::Strm_WriteDouble(s, r->matrix2.m[i][j]);
    Atlas::Strm_Write32(s, std::uint32_t(r->frameIndex));
    Atlas::Strm_WriteFloat(s, r->minBlur);
    Atlas::Strm_Write16(s, r->blurSamples);
  }
  void TransferShaderRecord(Atlas::Strm_Stream& s, ShaderRecord* r, std::int32_t, int) override {
    // Sixteen reals fill the first 64 bytes, so real64, real68 and value72 land at the offsets in
    // their names.
    Floats(s, r->head, 16);
    Atlas::Strm_WriteFloat(s, r->real64);
    Atlas::Strm_WriteFloat(s, r->real68);
    Atlas::Strm_Write32(s, std::uint32_t(r->value72));
    Atlas::Strm_Write32(s, std::uint32_t(r->fileIndex));
    // The length is written even when there is no data, so a reader always finds it. With the
    // three bytes of BuildShaderRecord the record has 84 + 3 = 87 bytes.
    Atlas::Strm_Write32(s, std::uint32_t(r->data.size()));
    if (!r->data.empty()) s.Write(r->data.data(), std::uint32_t(r->data.size()));
  }
  void WriteShaderParameterList(Atlas::Strm_Stream& s, const std::vector<ShaderParameterEntry>& entries) override {
    // The total counts its own word and the entry count, and then eight bytes and the payload for
    // each entry. One entry with a payload of 4 gives 8 + 8 + 4 = 20, and an empty list gives 8.
    // Payloads are not padded.
    std::uint32_t total = 8;
    for (const auto& e : entries) total += 8 + std::uint32_t(e.payload.size());
    Atlas::Strm_Write32(s, total);
    Atlas::Strm_Write32(s, std::uint32_t(entries.size()));
    for (const auto& e : entries) {
      Atlas::Strm_Write32(s, e.code);
      Atlas::Strm_Write32(s, std::uint32_t(e.payload.size()));
      if (!e.payload.empty()) s.Write(e.payload.data(), std::uint32_t(e.payload.size()));
    }
  }
};

class DeformDouble : public DeformRenderServices {
 public:
  // A group counts as deformed exactly when it has an entry in geometry, so this answer and the
  // buffer below always agree.
  bool GroupIsDeformed(const Element* g) override { return geometry.count(g); }
  // A group without geometry gives false, even if it has an entry in blurGeometry. At blur time
  // the blur bytes are used if there are any, and otherwise the ordinary ones, as for a group that
  // does not move.
  bool GeometryBufferBuildForElement(const Element* g, bool blurTime, std::size_t, std::vector<std::uint8_t>* out) override {
    if (!geometry.count(g)) return false;
    *out = blurTime && blurGeometry.count(g) ? blurGeometry[g] : geometry[g];
    return true;
  }
  // Only logs the group and the time. The bytes in the tables stay as the test set them.
  void RebuildGroupGeometry(Element* g, double time, double) override { rebuilt.push_back({g, time}); }
  std::vector<MorphTargetInfo> ActiveMorphTargets(const Element* g) override { return Find(morphs, g); }
  double MorphScale(const Atlas::ObjectNode*, double) override { return 0.5; }

  std::map<const Element*, std::vector<std::uint8_t>> geometry, blurGeometry;
  std::map<const Element*, std::vector<MorphTargetInfo>> morphs;
  std::vector<std::pair<const Element*, double>> rebuilt;
};

class PlugInDouble : public PlugInRenderServices {
 public:
  // Without a block the result is false and the output is not written.
  bool GroupModelPlugIn(const Element* g, ModelPlugInBlock* out) override {
    if (!blocks.count(g)) return false;
    *out = blocks[g];
    return true;
  }
  std::map<const Element*, ModelPlugInBlock> blocks;
};

class ModelFileDouble : public ModelFileServices {
 public:
  bool ModelFile_GetFileSpec(const Element* m, Atlas::FS_Locator* out) override {
    if (!files.count(m)) return false;
    *out = files[m];
    return true;
  }
  std::map<const Element*, Atlas::FS_Locator> files;
};

class RadiosityDouble : public RadiosityRenderServices {
 public:
  // There is data as soon as any element is exported; no separate switch has to be set.
  bool RadiosityHasData() override { return !exported.empty(); }
  bool RadiosityElementSolved(const Element* e) override { return exported.count(e); }
  bool RadiosityElementTessellated(const Element*) override { return false; }
  bool RadiosityElementSolvedForLights(const Element* e) override { return solid.count(e); }
  // The preferred place is ignored: a result is found exactly when the test has set located.
  bool RadiosityLocateResult(bool) override { return !located.IsEmpty(); }
  std::int32_t RadiosityElementResult(const Element* e, Atlas::FS_Locator* file) override {
    const auto it = positions.find(e);
    // 0 means that the element has no result, and the file is then left alone. A test must
    // therefore use positions other than 0.
    if (it == positions.end()) return 0;
    *file = located;
    return it->second;
  }
  std::set<const Element*> exported, solid;
  std::map<const Element*, std::int32_t> positions;
  Atlas::FS_Locator located;
};

class DisplayDouble : public DisplayRenderServices {
 public:
  double GetViewMinimumValue() override { return 0.25; }
};

class ProjectDouble : public ProjectRenderServices {
 public:
  std::uint32_t ProjectRenderEffects() override { return effects; }
  std::uint32_t ProjectRenderSettingsWord() override { return settingsWord; }
  Atlas::FS_Locator ProjectFile() override { return file; }
  std::uint32_t effects = 0;
  std::uint32_t settingsWord = 0;
  Atlas::FS_Locator file;
};

class SceneEvaluationDouble : public SceneEvaluationServices {
 public:
  void Scene_EvaluateAt(double time, double, bool) override {
    // Compares with the number of evaluations that succeeded, so throwAt = 2 raises at the third
    // call. It is reset before the throw, so a repeated call succeeds, and the failed one is not
    // entered in times.
    if (int(times.size()) == throwAt) {
      throwAt = -1;
      throw std::runtime_error("the scene could not be evaluated");
    }
    times.push_back(time);
  }
  // Counted so that a test can check that the scene was put back, also after an evaluation that
  // threw.
  void Scene_RestoreCurrentTime() override { ++restored; }
  std::vector<double> times;
  int restored = 0;
  int throwAt = -1;  // the call that raises, once
};

// The user's cancel keys: pressed at the n-th poll (never for 0).
class CancelDouble : public BusyCursorServices {
 public:
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override {}
  void AnimateBusyCursor() override {}
  void User_PopCursor() override {}
  void User_CheckCancel() override {
    // Runs before the count, so a callback that sets cancelAt can already take effect at this same
    // poll.
    if (onPoll) onPoll();
    // Polls are counted only while cancelAt is above 0. With 3 the first two pass and the third
    // throws, and so does each later one until the test changes the fields.
    if (cancelAt > 0 && ++polls >= cancelAt) throw User_KeyCancelX();
  }
  std::function<void()> onPoll;
  int cancelAt = 0;
  int polls = 0;
};

// A layer state that marks where its blocks go: 'layr' and the kind.
class LayerOutputDouble : public RenderLayerOutput {
 public:
  void WriteLayerOutput(Atlas::Strm_Stream& s, LayerBlockKind kind, std::int32_t) override {
    // Other kinds leave no mark, so a test finds tags only where one of the named kinds was asked
    // for.
    if (kind == LayerBlockKind::kOther) return;
    Atlas::WriteFourCC(s, Atlas::MakeFourCC("layr"));
    Atlas::Strm_Write32(s, std::uint32_t(kind));
  }
  void WriteGroupLayers(Atlas::Strm_Stream& s, const Element*) override {
    Atlas::WriteFourCC(s, Atlas::MakeFourCC("layr"));
    // Group layers are marked with the constant 9 in place of a block kind.
    Atlas::Strm_Write32(s, 9);
  }
};

}  // namespace handoff_test
