#pragma once
// The camera (element kind 1): a full element followed by its own settings:
// display options, projected-map target, picture source, lens axis, stereo,
// depth of field, jitter, shutter and its own output format.  The names of
// the fields follow the camera's settings; the project file's chunks are
// noted where they carry them.  The camera's operations are in
// animator/elements/camera_element.h.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/elements/records/match_move_record.h"
#include "animator/scene/element.h"

struct RotoscopeLayer;

// The camera's own output format ('ffdt').  Film sizes are always kept in
// unit 1; `filmUnits` is only the unit the film-size dialog shows them in.
// The dialog keeps the sides in 1 to kCameraFilmMaxSide and the pixel
// aspect in kCameraPixelAspectMin to kCameraPixelAspectMax.
constexpr std::int32_t kCameraFilmMaxSide = 32766;
constexpr float kCameraPixelAspectMin = 0.01f;
constexpr float kCameraPixelAspectMax = 30.0f;
struct CameraFilmFormat {
  std::int32_t width = 640;
  std::int32_t height = 480;
  float pixelAspect = 1.0f;
  double filmWidth = 0;
  double filmHeight = 0;
  std::int16_t filmPreset = 5;  // 0 custom, 1 free, n > 1 'Cine' preset n
  std::int16_t filmUnits = 1;
};

// What an importer attaches to a camera while it builds it; deleted with the
// camera.
class CameraImportAux {
 public:
  virtual ~CameraImportAux() = default;
};

struct CameraElement : Element {
  // Bit 0 view pyramid, 1 range domes, 2 stereo eyes; 4-6 further options
  // ('bflg' bits 2, 3, 6, 7, 9, 10, 14 carry bits 0-6).
  std::uint32_t cameraFlags = 0;
  std::int32_t mapTargetMode = 0;              // 'cmpm': 0 none, 1 every element, 2 `mapTarget`
  Atlas::ObjectNode* mapTarget = nullptr;      // a selection set (kind 15) or one element
  std::uint8_t renderBackgroundMaps = 1;       // 'bflg' bit 11
  std::uint32_t renderOptionBits = 0;          // 'colf': bits 0-2 the background groups, 24-31 a number
  std::int32_t pictureMode = 0;
  std::int32_t pictureWord1 = 1;
  std::int32_t pictureWord2 = 0;
  // One of the camera's texture maps or rotoscope layers; without one the
  // camera shows its track data's footage, else its first layer.
  Atlas::ObjectNode* pictureSource = nullptr;
  bool pictureOff = false;  // run-time: the user turned the picture off
  RotoscopeLayer* rotoscopeLayers = nullptr;   // owned; FORM 'roto' each
  std::int16_t viewFrameMode = 1;              // 'vwfm': 1 horizontal, 2 vertical, 3 diagonal
  // Run-time state of multi-pass renders, set by the render hand-off only
  // while it writes a job.
  std::uint8_t jitterActive = 0;
  std::vector<double> jitterTable;  // (x, y) pairs
  std::int32_t jitterIndex = 0;
  std::uint8_t dofPassActive = 0;
  std::vector<double> dofSamples;   // (angle, radius) pairs
  std::int32_t dofSampleIndex = 0;

  double jitterAmount = 0.75;           // 'jitr'
  std::uint8_t stereoOn = 0;            // 'bflg' bit 12
  std::int16_t stereoOutput = 0;        // 'stch', 0-5
  std::int16_t stereoConvergence = 0;   // 'stcn': 0 at channel 2020, 1 at the target, 2 parallel
  std::uint8_t dofOn = 0;               // 'dofe'
  std::int16_t dofFocusMode = 1;        // 'dofm': 1 the target distance, else channel 2040
  std::uint8_t ownShutter = 0;          // 'shut'
  std::uint8_t ownFilmFormat = 0;       // 'ffmt'
  CameraFilmFormat filmFormat;          // 'ffdt'
  // The camera's track data ('mmve'), made when the camera is match-moved.
  std::unique_ptr<MatchMoveRecord> matchMove;
  std::uint8_t iconColour[4] = {255, 127, 127, 127};  // 'bcol', A R G B
  std::unique_ptr<CameraImportAux> importAux;
  // 'cmps' as read, until the project's references are resolved.
  std::int32_t storedSetNumber = 0;
  // 'picd' as read ('type', 'indx') until the project's references are
  // resolved; a kind this program does not show stays to be saved again.
  std::int32_t storedPictureKind = 0;
  std::int32_t storedPictureIndex = 0;
};

// The record of a camera, or null for any other element.
CameraElement* Camera_Record(Element* element);
const CameraElement* Camera_Record(const Element* element);

// The undo field of the camera's picture source: the id of the map or
// rotoscope layer (4 bytes, 0 for none), found again by it on undo.
constexpr std::int32_t kCameraFieldPictureSource = 34;
// Records the camera's picture source in the open undo step.
void Camera_RecordPictureSource(Element* camera);
// The picture source back from its recorded id; false for another width.
bool Camera_RestorePictureSource(Element* camera, const std::vector<std::uint8_t>& bytes);
// A map leaving its owner is no longer the owner's picture source.
void Camera_ForgetPictureMap(Element* owner, const Atlas::ObjectNode* map);
