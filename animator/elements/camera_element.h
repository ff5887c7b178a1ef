#pragma once
// The camera (element kind 1): a full element followed by its own settings:
// display options, projected-map target, picture source, lens axis, stereo,
// depth of field, jitter, shutter and its own output format.  The names of
// the fields follow the camera's settings; the project file's chunks are
// noted where they carry them.  Accessors take any element and answer false,
// 0 or null for one that is not a camera.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/elements/match_move_record.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/kind_channel_tables.h"
#include "base/math/matrix4.h"

class FWString;
struct Channel;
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
  Atlas::ObjectNode* pictureSource = nullptr;  // one of the camera's texture maps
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
};

// The record of a camera, or null for any other element.
CameraElement* Camera_Record(Element* element);
const CameraElement* Camera_Record(const Element* element);

// Life cycle (the camera's entries of the scene's kind table).  A new camera
// named by the text, or numbered from 'STR#' 30009 entry 1 for none; a
// failure frees the partial camera and passes on.
Element* NewCameraElement(const FWString* name);
void FreeCameraElement(Element* camera);
// Copies the settings of source into target, a camera the caller made and
// owns: a failure leaves the target valid for its owner and passes on.
void CopyCameraElement(const Element* source, Element* target);
ElementKindRoutines& Camera_KindRoutines();

// The camera's matrix from its channels: CameraGetTransformChannels, then
// CameraBuildMatrix.
void CameraUpdate(Element* camera);
// Builds the world matrix from a position, a second point (target, or
// rotation angles in second-point mode 3) and a roll in degrees, stores it
// in the matrix cache and answers it.
Atlas::Matrix4 CameraBuildMatrix(Element* camera, const double position[3], const double second[3], double roll);
// The cached values of the transform channels by the element's position and
// second-point modes; a mode without channels leaves its outputs.
void CameraGetTransformChannels(Element* camera, double position[3], double second[3], double* roll);
bool CameraIsShown(const Element* camera);

// Channels.  The camera channels are appended to the camera's list and the
// list recounted; eulerRotation declares the angles 1120-1140 in place of
// the target point and leaves the roll out.
void CameraDeclareChannels(Element* camera, bool eulerRotation);
// Appends the background folder 3030 and its sub-tree to the list (the
// camera's own when null); with store, stores the list in the camera.
Channel* CameraDeclareBackgroundChannels(Element* camera, Channel* list, bool store);
// The value handler of channel 2000: stored lens to shown (message 1) and
// back (message 2), never storing a value <= 0.
void CameraLensChannelHandler(Channel* channel, int message, std::int16_t valueType, void* value);

// The channel-name and channel-list tables of the kind.
std::int32_t CameraChannelNameId(std::int32_t id);
std::int32_t CameraChannelNameIdB(std::int32_t id);
std::int32_t CameraChannelAt(std::int32_t index);
std::int32_t CameraChannelCountEnabled(std::span<const std::uint8_t> mask);
std::int32_t CameraChannelFirstEnabled(std::span<const std::uint8_t> mask);
bool CameraChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id);
void CameraChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on);
const KindChannelTable& Camera_ChannelTable();
