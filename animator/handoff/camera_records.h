#pragma once
// The blocks of a render command's frame scene data that describe the view
// and the frame as a whole: the camera block in its variants, background,
// haze and ambient, the camera's image-map lists and the global-illumination
// record.  The renderer's reading is ReadCamera, ReadLights' environment
// colour, ReadBackgroundColor, the sky block and ReadBufferGI.
#include <cstdint>

#include "base/files/strm_stream.h"
#include "base/math/matrix4.h"

struct Element;
struct ImageOutputSpec;
struct RenderPass;
struct ViewFrame;
namespace Atlas {
struct ObjectNode;
}

enum class CameraView {
  kMain,        // a plain frame through the camera
  kFixed,       // a view preview of a window view: its matrix and film value
  kQuarter,     // quarter n of a QuickTime VR scene movie
  kTile,        // tile n of a QuickTime VR object movie
  kFace,        // face n of a six-view image or of a group's cube map
  kLight,       // the shadow view of a light
  kStageLight,  // the shadow view of light n of a lighting stage
  kFixedFocal,  // the image of a camera's texture projector
};

struct CameraBlockRequest {
  CameraView view = CameraView::kMain;
  const Element* element = nullptr;  // the camera, light, stage or projector's camera
  std::int32_t eye = 0;              // 0 mono, 1 left, 2 right
  std::int32_t number = 0;           // quarter, tile, face or stage light
  const ImageOutputSpec* spec = nullptr;  // tiles: the object movie's rows and columns
  // Faces: the cube's centre; the camera's position when not given.
  bool hasCentre = false;
  double centre[3] = {0, 0, 0};
  const Atlas::ObjectNode* projector = nullptr;
  // Fixed views: the window's view matrix and film value.
  Atlas::Matrix4 fixedMatrix;
  double fixedFilm = 0;
  // Mirror maps: the main, quarter and tile views seen in a mirror.
  const Atlas::Matrix4* mirror = nullptr;
  double mirrorPlane[3] = {0, 0, 0};
};

void WriteCameraExtension(Atlas::Strm_Stream& stream);
void WriteFrameTimeBlock(Atlas::Strm_Stream& stream, std::int32_t frameNumber, double time, double duration);
void WriteCameraBlock(Atlas::Strm_Stream& stream, const CameraBlockRequest& request, double time,
                      const ViewFrame& view);

// The frame-wide blocks.  A null world writes the values of a world without
// background, haze or ambient light.
void WriteBackgroundColor(Atlas::Strm_Stream& stream, const Element* world, double time);
void WriteCameraBackground(Atlas::Strm_Stream& stream, const Element* camera, double time);
void WriteHaze(Atlas::Strm_Stream& stream, const Element* world, const Element* camera, double time);
void WriteHazeOff(Atlas::Strm_Stream& stream);
void WriteAmbient(Atlas::Strm_Stream& stream, const Element* world, const Element* camera, double time);
void WriteSecondAmbient(Atlas::Strm_Stream& stream, const Element* camera, double time);
// Only when the camera's image-map switch is on and it has an enabled map
// of type 21 or 22.
void WriteCameraImageLists(Atlas::Strm_Stream& stream, const Element* camera, std::int32_t frame, double time,
                           const RenderPass& pass);
// 'cgil'; GI is forced off for a pass kind other than 0.
void WriteGIRecord(Atlas::Strm_Stream& stream, const Element* world, std::int32_t frame, std::int32_t passKind,
                   double time);
// The world's maps of a type, from the last to the first; false when the
// list is empty (its 0 terminator is the caller's).
bool WriteWorldMapList(Atlas::Strm_Stream& stream, const Element* world, std::int32_t frame, double time,
                       std::int32_t type, std::int32_t sourceMode);
