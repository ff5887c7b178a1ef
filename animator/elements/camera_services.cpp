/*
 * Connects the camera, light, effector and lock set functions to the service interfaces through
 * which the rest of the program reaches them. The adapter classes hold no data: a call either
 * reads the element's record, giving zero or false when there is none, or passes on to a free
 * function, often of the same name. Installing registers one static object per interface and
 * enters the camera kind's routines, channel table and pick routines. Uninstalling frees the lock
 * sets and clears those kind entries. State that lasts between calls, such as the sub-frame table,
 * lives in the camera record or in the global lock set.
 */
#include "animator/elements/camera_services.h"

#include <algorithm>
#include <cmath>

#include "animator/elements/bone_geometry.h"
#include "animator/elements/camera_background_slot.h"
#include "animator/elements/camera_conversions.h"
#include "animator/elements/camera_solves.h"
#include "animator/elements/camera_tracker_data.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_fields.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/elements/camera_output.h"
#include "animator/elements/camera_primitive.h"
#include "animator/elements/camera_settings.h"
#include "animator/elements/camera_view_geometry.h"
#include "animator/elements/effector_element.h"
#include "animator/elements/effector_mesh.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/light_element.h"
#include "animator/elements/light_fields.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/lighting_stage_dialog.h"
#include "animator/elements/lighting_stage_element.h"
#include "animator/elements/rotoscope_layers.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/materials/maps/map_camera_services.h"
#include "animator/scene/map_record.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/cl_set_services.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/kind_pick_table.h"

namespace {

// Some of the free functions take a non-const element although the interface promises const; this
// bridges the two.
Element* Mutable(const Element* e) { return const_cast<Element*>(e); }

// Answers the renderer's questions about a camera. The leading :: on many calls matters: the
// method hides the free function of the same name, and without it a call with matching arguments
// would call itself without end.
class CameraRenderSlot final : public CameraRenderServices {
 public:
  bool CameraStereoOn(const Element* camera) override {
    const CameraElement* c = Camera_Record(camera);
    return c && c->stereoOn;
  }
  std::int32_t CameraStereoOutput(const Element* camera) override {
    const CameraElement* c = Camera_Record(camera);
    return c ? c->stereoOutput : 0;
  }
  std::int32_t CameraStereoConvergence(const Element* camera) override {
    const CameraElement* c = Camera_Record(camera);
    return c ? c->stereoConvergence : 0;
  }
  void CameraSetStereoConvergence(Element* camera, std::int32_t mode) override {
    // The record stores 16 bits, so the mode has to fit that range. An element without a camera
    // record is left as it is.
    if (CameraElement* c = Camera_Record(camera)) c->stereoConvergence = std::int16_t(mode);
  }
  void CameraStereoSettings(const Element* camera, double time, double* separation, double* convergence) override {
    ::CameraStereoSettings(Mutable(camera), time, separation, convergence);
  }
  bool CameraRenderOption(const Element* camera, int n) override { return ::CameraRenderOption(camera, n); }
  bool CameraRenderBackgroundMaps(const Element* camera) override {
    const CameraElement* c = Camera_Record(camera);
    return c && c->renderBackgroundMaps;
  }
  std::int32_t CameraCountBackgroundMaps(const Element* camera) override {
    return ::CameraCountBackgroundMaps(camera);
  }
  std::int32_t CameraRenderOptionNumber(const Element* camera) override {
    return ::CameraRenderOptionNumber(camera);
  }
  bool CameraOwnShutter(const Element* camera) override {
    const CameraElement* c = Camera_Record(camera);
    return c && c->ownShutter;
  }
  bool CameraHasRenderedMap(const Element* camera) override { return ::CameraHasRenderedMap(camera); }
  bool CameraProjectionReaches(const Element* camera, const Element* group) override {
    return ::CameraProjectionReaches(camera, group);
  }
  // Gives the film shift of the current sub-frame, scaled by the jitter amount: an offset of 0.25
  // with amount 2 yields 0.5. On false, x and y are left unwritten, so the caller must test the
  // result before using them. Both pointers must be valid, as they are written without a test.
  bool CameraFilmOffset(const Element* camera, double* x, double* y) override {
    const CameraElement* c = Camera_Record(camera);
    if (!c || !c->jitterActive || c->jitterTable.empty()) return false;
    double px = 0, py = 0;
    CameraJitterOffset(camera, &px, &py);
    *x = c->jitterAmount * px;
    *y = c->jitterAmount * py;
    return true;
  }
  bool CameraDofPassOn(const Element* camera) override {
    const CameraElement* c = Camera_Record(camera);
    // Two conditions: the camera has depth of field switched on, and a pass for it is active at
    // the moment.
    return c && c->dofOn && c->dofPassActive;
  }
  void CameraDofLensMatrix(const Element* camera, double time, Atlas::Matrix4* view) override {
    // The sample table is borrowed through this pointer, not copied. If it is still null after the
    // settings call, the view matrix stays as the caller passed it.
    const std::vector<double>* samples = nullptr;
    std::int32_t index = 0;
    double radius = 0, focus = 0;
    CameraDofSettings(Mutable(camera), time, &samples, &index, &radius, &focus);
    if (samples) ::CameraDofLensMatrix(index, *samples, radius, focus, view);
  }
  double CameraTargetDistance(const Element* camera, double time) override {
    return ::CameraTargetDistance(Mutable(camera), time);
  }
  bool CameraBlurOn(const Element* camera) override {
    const CameraElement* c = Camera_Record(camera);
    // Reads the flag that CameraAllocSubFrameRecords sets, so blur counts as on from an allocation
    // with a positive count until one with a count of 0 or less.
    return c && c->jitterActive;
  }
  void CameraSetSubFrame(Element* camera, std::int32_t index) override {
    // To be called after CameraAllocSubFrameRecords, which puts the index back to 0. The index is
    // stored as given, so the caller keeps it below the allocated count.
    if (CameraElement* c = Camera_Record(camera)) c->jitterIndex = index;
  }
  // Starts or ends a run of sub-frames: a positive count switches jitter on, and 0 or less empties
  // the table and switches it off.
  void CameraAllocSubFrameRecords(Element* camera, std::int32_t count) override {
    CameraElement* c = Camera_Record(camera);
    if (!c) return;
    // Two doubles for each sub-frame, all cleared: a count of 8 gives 16 zeros. The clamp comes
    // before the cast because a negative count would otherwise turn into a huge unsigned size.
    c->jitterTable.assign(std::size_t(std::max(count, 0)) * 2, 0.0);
    c->jitterIndex = 0;
    c->jitterActive = count > 0;
  }
  void CameraStereoEyeMatrix(std::int32_t eye, std::int32_t mode, double separation, double convergence,
                             Atlas::Matrix4* view) override {
    ::CameraStereoEyeMatrix(std::int16_t(eye), std::int16_t(mode), separation, convergence, view);
  }
  void CameraCubeFaceMatrix(std::int32_t face, const double centre[3], Atlas::Matrix4* out) override {
    ::CameraCubeFaceMatrix(face, centre, out);
  }
  void CameraCubeFaceRotate(std::int32_t face, Atlas::Matrix4* view) override { ::CameraCubeFaceRotate(face, view); }
  void TiledViewMatrix(std::int32_t tile, double distance, Atlas::Matrix4* view, std::int32_t rows, double tiltMin,
                       double tiltMax, std::int32_t columns, double panMin, double panMax) override {
    ::TiledViewMatrix(tile, distance, view, rows, tiltMin, tiltMax, columns, panMin, panMax);
  }
  // The projector's lens is measured against the film's short side, as the
  // camera's own lens is.
  double ProjectorFilmValue(const Element* camera, const Atlas::ObjectNode*) override {
    // The camera is the only input; the projector map itself does not change the answer.
    return CameraFilmShortSide(camera);
  }
  // The projector renders at the output's size.
  std::int32_t ProjectorSize(const Element*, const Atlas::ObjectNode*) override { return 0; }
  // Cameras keep no rotoscope layers: older files' layers become texture maps.
  std::int32_t CameraRotoscopeCount(const Element*) override { return 0; }
  std::int32_t CameraRotoscopeSourceFrames(const Element*, std::int32_t) override { return 0; }
  void CameraSetRotoscopeFrames(Element*, std::int32_t, std::int32_t) override {}
};

// Passes matrix building and output settings on to the free functions. The two build calls return
// a fixed 0, so their result carries no information about the element.
class CameraLightSlot final : public CameraLightServices {
 public:
  int CameraBuildMatrix(Element* camera, const double position[3], const double rotation[3], double roll) override {
    ::CameraBuildMatrix(camera, position, rotation, roll);
    return 0;
  }
  int LightBuildMatrix(Element* light, const double position[3], const double target[3], double roll) override {
    ::LightBuildMatrix(light, position, target, roll);
    return 0;
  }
  void CameraGetImageOutputSpec(Element* camera, ImageOutputSpec* out) override {
    ::CameraGetImageOutputSpec(camera, out);
  }
};

// The scene's questions of cameras and lights; those about lighting stages
// and effectors answer as for an element that is none of them, which is what
// every element is while those kinds have no routines installed.
class ElementsSlot final : public ElementsServices {
 public:
  void CameraUpdate(Element* camera) override { ::CameraUpdate(camera); }
  void LightUpdateMatrix(Element* light) override { ::LightUpdateMatrix(light); }
  // Falls back to the light itself when no other light supplies the group, so callers can read
  // from the result without a null test. The lighting stage query below has no such fallback and
  // may return null.
  Element* LightGetAttributeSource(Element* light, int32_t group) override {
    Element* source = ::LightGetAttributeSource(light, group);
    return source ? source : light;
  }
  Element* LightingStageGetLinkedLight(Element* stage, int32_t group) override {
    return ::LightingStageGetLinkedLight(stage, group);
  }
  int32_t LightGetType(const Element* light) override { return ::LightGetType(light); }
  // The type is narrowed to 16 bits on its way to the light, so values must fit that range.
  void LightSetType(Element* light, int32_t type) override { ::LightSetType(light, std::int16_t(type)); }
  bool LightRangeOn(const Element* light) override { return LightGetFlag(light, kLightRangeOn); }
  bool LightGetRangeMode(const Element* light) override { return ::LightGetRangeMode(light); }
  // No camera channel belongs to group 100.
  void Camera_Group100ChannelHandler(Element*, Channel*) override {}
  void Light_Group100ChannelHandler(Element*, Channel*) override {}
  // One count for three kinds of element. The first record that matches decides: the sets of a
  // lighting stage, then the set of an effector, then the object list of a light. An element that
  // is none of these counts 0.
  int32_t SetList_Count(const Element* element) override {
    if (const StageElement* stage = LightingStage_Record(element)) return std::int32_t(stage->sets.entries.size());
    if (EffectorRecord(element)) return EffectorSetCount(element);
    const LightElement* light = Light_Record(element);
    return light ? LightObjectList_Count(&light->objectList) : 0;
  }
  std::vector<Element*> Effector_AffectedElements(Element*) override { return {}; }
  void Effector_RescaleChildren(Element* effector, double oldLength, double newLength) override {
    EffectorLengthChanged(effector, oldLength, newLength);
  }
  void Effector_MoveChildrenTo(Element* effector, const double* endVector) override {
    EffectorSetBoneVector(effector, endVector);
  }
  void Effector_SetBoneColor(Element* effector, const Atlas::ColorARGB& color) override {
    EffectorSetBoneColors(effector, &color, nullptr);
  }
  void Effector_Update(Element* effector) override { EffectorRefreshGeometry(effector); }
  void Effector_ApplyDeformers(Element* effector) override { ::EffectorApplyDeformers(effector); }
  // The matrix is refreshed first, so the engine light is updated with the current matrix in
  // place. LightUpdateMatrix above does only the first half.
  void Light_UpdateDerived(Element* light) override {
    ::LightUpdateMatrix(light);
    LightUpdateEngineLight(light);
  }
  void LightingStage_UpdateDerived(Element* stage) override { LightingStageUpdateEngineLight(stage); }
  bool Light_IsAimed(const Element* light) override { return LightUsesTarget(light); }
  int32_t LightPhotonCount(Element* light, double radius) override { return ::LightPhotonCount(light, radius); }
  void Camera_ConvertOldRotoscopeLayers(Element* camera) override { ::CameraConvertOldRotoscopeLayers(camera); }
  bool Camera_AddImage(Element* camera, int32_t kind, const Atlas::FS_Locator& file) override {
    // Only success or failure is reported; the new layer's pointer is not handed to the caller.
    return CameraAddRotoscopeLayer(camera, kind, VideoImage::Vid_FileLocator(file)) != nullptr;
  }
  bool Camera_RestoreField(Element* camera, int32_t field, const std::vector<std::uint8_t>& bytes) override {
    return CameraRestoreField(camera, field, bytes);
  }
  bool Light_RestoreField(Element* light, int32_t field, const std::vector<std::uint8_t>& bytes) override {
    // Lights and lighting stages share this entry. The stage's restorer is tried only when the
    // light's one has not taken the field, and false means that neither did.
    return LightRestoreField(light, field, bytes) || LightingStageRestoreField(light, field, bytes);
  }
  bool Camera_HitTrackingPoint(Element* camera, ViewRecord*, const FWPoint& point) override {
    // The view is ignored, so the test rests on the point and the camera alone.
    return CameraHitTrackPoint(camera, point);
  }
};

// Keeps no entries of its own. All calls go to the one global set, the same set that the map
// answers below search, so a replayed undo is seen there as well.
class CLSetSlot final : public CLSetServices {
 public:
  bool CLSet_CollectForUndo(Atlas::ObjectNode* camera, Atlas::ObjectNode* group, Atlas::ObjectNode* map) override {
    return GetGlobalCLSet().CollectForUndo(camera, group, map);
  }
  void CLSet_WriteUndoEntries(Atlas::Strm_Stream& s) override { GetGlobalCLSet().WriteUndoEntries(s); }
  void CLSet_ReplayUndo(Atlas::Strm_Stream& s) override { GetGlobalCLSet().ReplayUndo(s); }
};

// The cameras' answers to camera-projection maps.
class MapCameraSlot final : public MapCameraServices {
 public:
  // Turns a lens value into an angle in degrees. With a camera the lens first goes through that
  // camera's display conversion, and the measure selects how the angle is taken; without one the
  // measure has no effect.
  double LensToFieldOfView(const Element* camera, double lens, int measure) override {
    if (camera) return CameraFieldOfView(camera, CameraLensToDisplay(camera, lens), measure);
    // The default camera: the inverse of CameraLensFromFieldOfView's.
    return lens > 0 ? 2 * std::atan(1 / (2 * lens)) * 57.29578 : 180;
  }
  void LookAtMatrix(const double eye[3], const double target[3], double roll, Atlas::Matrix4* out) override {
    *out = Atlas::Matrix4();
    // The matrix was reset just before, so nothing of the caller's old content can mix into the
    // result. The roll is handed over by address, as the function takes a pointer.
    CameraLookAtMatrix(eye, target, &roll, out);
  }
  bool ProjectionLockMatrix(const Element* element, const MapRecord& map, Atlas::Matrix4* out) override {
    // The lock set compares plain object nodes and takes them non-const, so the map is first
    // viewed as its base class and then stripped of const.
    auto* node = const_cast<Atlas::ObjectNode*>(static_cast<const Atlas::ObjectNode*>(&map));
    // The camera argument is null here: the search goes by the element and the map alone. The out
    // matrix is meaningful only when this returns true.
    return GetGlobalCLSet().FindMatrix(nullptr, const_cast<Element*>(element), node, out);
  }
  bool CameraTracksMap(const Element* camera, const MapRecord& map) override {
    auto* node = const_cast<Atlas::ObjectNode*>(static_cast<const Atlas::ObjectNode*>(&map));
    // The reverse search: camera and map are given and the group is null, so one lock on any group
    // is enough. The camera is tested first because a null in that place would leave the camera
    // out of the search.
    return camera && GetGlobalCLSet().FindFirst(const_cast<Element*>(camera), nullptr, node) != nullptr;
  }
};

}  // namespace

// Puts the camera kind and its services in place; it has to run before other parts of the program
// ask cameras anything through these interfaces.
void Cameras_Install() {
  // Static because Install is given their addresses, which must stay valid after this function
  // returns. A second call would register the same objects again.
  static CameraRenderSlot render;
  static CameraLightSlot cameraLights;
  static ElementsSlot elements;
  static CLSetSlot locks;
  static MapCameraSlot mapCameras;
  Element_SetKindRoutines(kKindCamera, &Camera_KindRoutines());
  Kind_SetChannelTable(kKindCamera, &Camera_ChannelTable());
  Kind_SetPickRoutines(kKindCamera, &Camera_PickRoutines());
  CameraRender::Install(&render);
  CameraLights::Install(&cameraLights);
  Elements::Install(&elements);
  CLSets::Install(&locks);
  MapCameras::Install(&mapCameras);
  CameraBackgrounds_Install();
  CameraTrackPoints_Install();
  CameraCalibrate_Install();
  CLSet_RegisterProjectForm();
}

// The lock sets are freed first, while the camera kind's routines are still registered. The kind
// entries are then set to null, so none of them refers to camera code afterwards.
void Cameras_Uninstall() {
  CLSet_FreeAll();
  CameraTrackPoints_Uninstall();
  CameraCalibrate_Uninstall();
  Element_SetKindRoutines(kKindCamera, nullptr);
  Kind_SetChannelTable(kKindCamera, nullptr);
  Kind_SetPickRoutines(kKindCamera, nullptr);
}
