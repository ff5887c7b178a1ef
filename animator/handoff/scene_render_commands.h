#pragma once
// The render commands of the program: render the animation or the frame
// through the view's camera with the renderer (or on the farm), render a
// snapshot of a view, and hand the scene to the radiosity program.  Each
// finds its program, checks the scene, lets the user name the output, has
// the render driver write the job and starts the program; none waits for it.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fw_rect.h"

struct Element;
struct ImageOutputSpec;

// `alternative`: a renderer the user chose (the render dialog), rendered with
// locally; null renders with the suite's renderer or on the farm.
void RenderSceneCommand(const Atlas::FS_Locator* alternative);
void RenderSceneMenuCommand();
// A snapshot of the view of `windowKind` (4 the camera window) of the kind
// (0 to 5), of `region` when given.
void RenderSnapshot(std::int32_t windowKind, std::int32_t snapshotKind, const FWRect* region);
void RadiosityRenderCommand(const Atlas::FS_Locator* alternative);
void RadiosityRenderMenuCommand();

// A single frame rendered in strips cannot be PICT, SarnetFX, PNG or TGA:
// false after the warning naming the format.
bool Render_CheckOutputFormat(const ImageOutputSpec& spec);
// The save dialog for the output file; the chosen file becomes the default
// settings' output name and folder.  False when cancelled.
bool Render_ChooseOutputFile(Element* viewElement, const Atlas::FS_Locator& project);

// While it lives, a camera whose output format is an effects output renders
// plain images (format 1) with the effects off; both come back after.
class PreviewFormatScope {
 public:
  explicit PreviewFormatScope(Element* camera);
  ~PreviewFormatScope();
  PreviewFormatScope(const PreviewFormatScope&) = delete;
  PreviewFormatScope& operator=(const PreviewFormatScope&) = delete;

 private:
  bool active_ = false;
  bool effectsOn_ = false;
  std::int16_t format_ = 0;
};
