#pragma once
// The commands of one frame: the pre-pass images it needs (depth-map
// shadows, projector images, cube and mirror maps), the render commands of
// its images by layout (a plain frame, four quarters of a scene movie, the
// tiles of an object movie, six views, multi-pass motion-blur sub-frames),
// the glow sequence around each image, and the post passes that combine or
// delete temporary files.  Each render command is followed by the frame's
// scene data.
#include <cstdint>
#include <exception>
#include <vector>

#include "animator/handoff/camera_records.h"
#include "animator/handoff/render_pass.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

struct Element;
struct ViewFrame;

// The four passes of a render: the images asked for, the shadow and
// projector images, the cube maps, the mirror maps.
struct RenderPasses {
  RenderPass main;
  RenderPass shadow;
  RenderPass cube;
  RenderPass mirror;
};

// One frame to write.
struct FrameRequest {
  Element* camera = nullptr;
  std::int32_t eye = 0;          // 0 mono, 1 left, 2 right
  std::int32_t frameNumber = 0;  // the output frame number, from 0
  std::int32_t frameIndex = 0;   // the scene frame (maps start by it)
  double time = 0;
  double duration = 0;
  bool first = false;            // the job's first frame: already evaluated
  // Multi-pass motion blur: the times of the sub-frames (the first is the
  // frame's own evaluation).
  std::vector<double> subFrameTimes;
};

// The scene data after a command header, by the kind of view.
enum class SceneColumn { kCamera, kCubeFace, kMirror, kLight };

struct RenderCommand {
  Atlas::FourCC code = 0;        // 'MAIN', 'TEMP', 'BTMP' or 'GTMP'
  std::int32_t glowSource = 0;   // 'GTMP': the glow layer's position
  const RenderPass* pass = nullptr;
  CameraBlockRequest block;
  SceneColumn column = SceneColumn::kCamera;
  std::int32_t passKind = 0;     // of the group list
  const Element* camera = nullptr;  // backgrounds and image maps
  const Element* viewer = nullptr;  // whose view the groups are seen in
  bool imageLists = false;
  bool layerBlock = false;
};

// A render command: the header, then the frame scene data.
void WriteCommand(Atlas::Strm_Stream& stream, const RenderCommand& command, const ViewFrame& view,
                  const FrameRequest& frame);

// All images of one frame, and the same with multi-pass motion blur.  True
// when an error other than the user's cancel ended the frame (the error is
// kept for LastFrameError); the user's cancel leaves as User_KeyCancelX.
bool WriteFramePasses(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame);
bool WriteBlurredFramePasses(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame);
std::exception_ptr LastFrameError();

// Puts the scene to the frame (and blur) time and decides the frame's glow.
void EvaluateFrame(const RenderPasses& passes, double time);
bool FrameGlowOn();

// Pre-passes: the shadow and projector images and the cube maps rendered
// once per job (onlyOncePerJob) or every frame, the mirror maps of an image,
// and their deletion.
void WriteShadowMaps(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame,
                     bool oncePerJob);
void WriteCubeMaps(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame, bool oncePerJob);
void DeleteShadowMaps(Atlas::Strm_Stream& stream, bool oncePerJob);
void DeleteCubeMaps(Atlas::Strm_Stream& stream, bool oncePerJob);
// Forgets every pre-pass image (the job's start).
void ClearPrePassState();
