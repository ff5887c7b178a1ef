#pragma once
// The shading record of one 3-D window: it owns the window's engine port
// and engine, the draw context meshes and primitives are drawn through, the
// image layers composed with the picture (foreground with its mask,
// background, lens flares) and the default light, and keeps what makes
// drawing incremental: whether the picture is up to date and where an
// interrupted scene pass stopped.
#include <cstdint>
#include <memory>

#include "base/fw_rect.h"

struct RegionBox;
class DisplayDrawInterrupt;
class FrontLayerProc;
class FWWindow;
class GeometryDrawer;
class ImageBuffer;
class RotoscopePlate;
class GroupTextureSet;
class ViewSet;
struct Element;
namespace Atlas {
class ValueStack;
struct Matrix4;
}
namespace Engine3D {
struct Fcolor;
class TriD_Engine;
class TriD_WindowPort;
struct TriD_LightRecord;
}  // namespace Engine3D

// The global light generation: raised whenever a light or lighting stage
// is made, freed or changes type; a record whose count differs reloads its
// engine's lights before drawing.
std::int32_t LightGeneration();
void RaiseLightGeneration();

// Where a flare plug-in may write: the camera image frame clipped to the
// port, as an address inside the lens-flare image.  Empty when the clip is.
struct FlareTarget {
  std::uint8_t* pixels = nullptr;
  std::ptrdiff_t rowBytes = 0;
  int bytesPerPixel = 4;
  FWRect frame;  // the clipped frame moved to the origin
  FWRect area;   // the clipped frame in the image's coordinates
};
FlareTarget FlareTargetFor(ImageBuffer& flares, const FWRect& portRect, const FWRect& imageFrame);

class WShadeRec {
 public:
  WShadeRec(FWWindow* window, DisplayDrawInterrupt* interrupt);
  ~WShadeRec();
  WShadeRec(const WShadeRec&) = delete;
  WShadeRec& operator=(const WShadeRec&) = delete;

  // Releases what it had, then builds the engine of the kind for the
  // rectangle with the layers asked for.  False with everything released
  // when any step throws or the rectangle is empty (a window shrunk below
  // its strip has no draw area).
  bool Setup(std::int32_t engineKind, const FWRect& rect, bool withBackground, bool withForeground);
  bool SetupWithOverlay(std::int32_t engineKind, const FWRect& rect, bool withBackground, FrontLayerProc* overlay);
  bool SetupPlain(std::int32_t engineKind, const FWRect& rect) { return Setup(engineKind, rect, false, false); }
  void Release();

  void MarkUpToDate() { upToDate_ = true, resumeElement_ = 0, resumeCursor_ = 0; }
  void ApplyBackingStoreSetting();
  bool Invalidate() {
    upToDate_ = false, resumeCursor_ = 0, resumeElement_ = 1;
    return true;
  }
  // Keeps the stored picture (and the resume point) when the engine has one.
  bool Refresh();
  // The rotoscope's own flag when it holds a plate.
  bool IsUpToDate(const ViewSet& viewSet, const RotoscopePlate* rotoscope) const;

  // The complete shaded redraw; marks the picture up to date with its result.
  bool DrawComplete(const ViewSet& viewSet, const RotoscopePlate* rotoscope, std::int32_t windowKind,
                    std::int32_t options);
  // One shaded redraw of the draw list (the default list when empty) that the
  // interrupt may cut short; true when it finished.  The picture stays out of
  // date, for the complete redraw that follows the interaction.
  bool DrawStep(const ViewSet& viewSet, const RotoscopePlate* rotoscope, const Atlas::ValueStack& drawList,
                std::int32_t windowKind, std::int32_t options);
  // The quick picture: groups as boxes, no lights; draws nothing over an up
  // to date picture but marks it out of date either way.
  void DrawWireframe(const ViewSet& viewSet, const RotoscopePlate* rotoscope, const Atlas::ValueStack& drawList,
                     std::int32_t windowKind, std::int32_t options);
  // One resumable step through the engine's backing store; true while more
  // steps are needed.
  bool DrawStepStored(const ViewSet& viewSet, const RotoscopePlate* rotoscope, std::int32_t windowKind,
                      std::int32_t options);

  // One frame of the playback preview at a frame and time: the elements
  // marked for rendering in the shading mode given, their icons, and lens
  // flares with options bit 30.  The picture stays out of date.
  bool DrawPreviewFrame(const ViewSet& viewSet, const RotoscopePlate* rotoscope, const Atlas::ValueStack& drawList,
                        std::int32_t windowKind, std::int32_t options, std::int32_t shadeMode, std::int32_t frame,
                        double time);

  // The current frame averaged over `passes` passes through the engine's
  // accumulation buffer; flags bit 0 samples the passes over the shutter
  // (motion blur).  The picture stays, with paints served, until a press;
  // then the scene is back at the current time.  False, with an alert and
  // nothing drawn, when the engine has no accumulation buffer.
  bool DrawMotionBlurFrame(ViewSet& viewSet, const RotoscopePlate* rotoscope, const Atlas::ValueStack& drawList,
                           std::int32_t windowKind, std::int32_t options, std::int32_t passes, std::uint32_t flags,
                           bool presentEachPass);

  // Before a shaded frame: the textured modes' shading state with the
  // groups registered, lighting-stage textures made in every live engine,
  // then the groups' plug-in geometry and deformation stages.
  void PrepareTextures(const ViewSet& viewSet, const RotoscopePlate* rotoscope, const Atlas::ValueStack& drawList);
  void PrepareGeometry(const ViewSet& viewSet, const RotoscopePlate* rotoscope, const Atlas::ValueStack& drawList);
  // Farthest group from the engine camera first, for transparent groups to
  // blend back to front; other elements last.  A list in order is left as
  // it is.
  void SortByDistance(Atlas::ValueStack& drawList);

  // What the scene bounds grow by: the elements the window shows (with the
  // manipulator handle), or those marked for rendering; then the ground.
  void GrowBoundsVisible(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                         std::int32_t options, RegionBox* box);
  void GrowBoundsRenderable(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                            std::int32_t options, RegionBox* box);
  // Engine fog from the world's settings under a perspective camera, else
  // fog off.
  void SetupFog();
  // The flares of the draw list's lights over the camera window's image
  // frame (camera window only); always true.
  bool DrawLensFlares(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                      std::int32_t frame, double time);
  bool DrawLensFlaresNow(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind);

  // The ground grid of the project's grid settings (none while they are
  // off or unknown); false when interrupted.
  bool DrawGrid(const ViewSet& viewSet);
  // The element icons through their primitives, front faces culled (the
  // open deformation dialog's gizmo first); false when a primitive was
  // interrupted.
  bool DrawIcons(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                 std::int32_t options);
  // The preview's icons: the elements marked for rendering, with their
  // motion paths under options bit 31.
  bool DrawRenderableIcons(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                           std::int32_t options);
  // The handle of the manipulator state over the first selected element a
  // window of the kind may move, when the options word shows its kind.
  // Always true.
  bool DrawManipulator(const ViewSet& viewSet, std::int32_t windowKind, std::int32_t options);
  // The manipulator's position: the open deformation dialog's deformer, else
  // the first selected element a window of the kind may move and shows.
  // False for none.
  bool ManipulatorPosition(std::int32_t windowKind, std::int32_t options, Atlas::Matrix4* at) const;

  // The groups of the draw list in the shading mode that applies to each,
  // under the lights chosen for it; false when interrupted, which with
  // `resume` stores where the next step goes on.
  bool DrawScenePass(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind, bool resume);
  // The quick pass: every visible group with a model as its box in the
  // wireframe colour.
  bool DrawWireGroups(const ViewSet& viewSet, const Atlas::ValueStack& drawList);
  // The preview's scene pass: the elements marked for rendering, groups
  // with options bit 2 and lighting stages with bit 1, in the shading mode
  // given; it keeps no resume point.
  bool DrawRenderablePass(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                          std::int32_t frame, std::int32_t options, std::int32_t shadeMode);
  // Switches on the lights that apply to the group (null: the view) in the
  // lighting mode; ambient lights add to `ambientOut` instead.
  void ChooseLights(const ViewSet& viewSet, std::int32_t shadeMode, std::int32_t lightMode, const Element* group,
                    Engine3D::Fcolor* ambientOut);

  Engine3D::TriD_Engine* SwapEngine(Engine3D::TriD_Engine* engine);
  Engine3D::TriD_Engine* SetEngine(Engine3D::TriD_Engine* engine);
  DisplayDrawInterrupt* GetInterrupt() const { return interrupt_; }
  void SetInterrupt(DisplayDrawInterrupt* interrupt);
  Engine3D::TriD_Engine* GetEngine() const { return engine_; }
  GeometryDrawer* GetDrawContext() const { return drawContext_.get(); }
  Engine3D::TriD_WindowPort* GetWindowPort() const { return port_.get(); }

  bool SetBackgroundEnabled(bool on);
  void BackgroundChanged() { backgroundChanged_ = true; }
  ImageBuffer* GetBackgroundImage() const { return backgroundImage_.get(); }
  bool SetForegroundEnabled(bool on);
  void ForegroundChanged() { foregroundChanged_ = true; }
  ImageBuffer* GetForegroundImage() const { return foregroundImage_.get(); }
  ImageBuffer* GetForegroundMask() const { return foregroundMask_.get(); }
  void SetOverlayProc(FrontLayerProc* proc) { overlayProc_ = proc; }
  FrontLayerProc* GetOverlayProc() const { return overlayProc_; }
  ImageBuffer* GetLensFlares() const { return lensFlares_.get(); }
  // The lens-flare image of the port's size, made and cleared on first use.
  ImageBuffer* EnsureLensFlares();

  void ReloadLights();
  void UploadImageLayers();
  // The view's camera fitted to the scene bounds.
  void SetCameraForView(const ViewSet& viewSet, const RegionBox& bounds);
  // The element's world matrix (identity for null) into the engine.
  void SetModelMatrix(const Element* element);
  void SetModelMatrixWithNormals(const Element* element);

  std::int32_t ResumeElement() const { return resumeElement_; }
  std::int32_t ResumeCursor() const { return resumeCursor_; }

 private:
  // The group drawing of a frame: the light passes of the engine, each
  // running the scene pass; false when the scene pass was interrupted.
  bool DrawLightPasses(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                       bool resume);
  bool DrawGroup(const ViewSet& viewSet, Element* group, std::int32_t cursor, std::int32_t viewMode,
                 GroupTextureSet* textures);
  void StartScenePass();
  void SetLight(Element* light, bool on);
  void SetDefaultLight(bool on);
  void SetStageLights(const Element* group);
  // A lighting stage's image on a globe; false when interrupted.
  bool DrawStageGlobe(const ViewSet& viewSet, Element* stage);

  // The frame kinds, for the steps of the frame opening they differ in.
  enum class Pass { kComplete, kStep, kStored, kWireframe, kPreview };
  // Frame opening steps shared by the passes: preparation, sorting, the
  // camera on the scene bounds, lights, layers, clear.  `list` is the draw
  // list (the default one when empty), sorted in `sorted` when the display
  // sorts transparent groups.
  void OpenFrame(const ViewSet& viewSet, const RotoscopePlate* rotoscope, const Atlas::ValueStack*& list,
                 Atlas::ValueStack& sorted, std::int32_t windowKind, std::int32_t options, Pass pass);
  // The box the camera is fitted to: the scene-bounds corners, grown by
  // what the window shows while the bounds are automatic.
  void SceneBoundsFor(const ViewSet& viewSet, const Atlas::ValueStack& list, std::int32_t windowKind,
                      std::int32_t options, bool renderable, RegionBox* box);
  // Closing: lights back to the default one, then (after a complete grid
  // and scene pass) the icons, the manipulator, each over a stippled depth
  // buffer, and the lens flares, then the overlay.
  // `restart`: the draw-context interrupt counts afresh before the icons
  // and the manipulator.
  bool CloseFrame(const ViewSet& viewSet, const Atlas::ValueStack& list, std::int32_t windowKind,
                  std::int32_t options, bool drawIcons, bool drawFlares, bool restart);
  void LightsToDefault();
  void DrawOverlay();
  // The interrupt of the draw context starts its count again.
  void RestartInterrupt();

  bool upToDate_ = true;
  std::int32_t passFrame_ = 0;  // the scene pass's frame; 0 the current one
  std::int32_t resumeElement_ = 0;
  std::int32_t resumeCursor_ = 0;
  std::int32_t lightGeneration_ = 0;
  std::unique_ptr<GeometryDrawer> drawContext_;
  DisplayDrawInterrupt* interrupt_;
  std::unique_ptr<ImageBuffer> foregroundMask_;
  std::unique_ptr<ImageBuffer> foregroundImage_;
  bool foregroundEnabled_ = false;
  bool foregroundChanged_ = false;
  FrontLayerProc* overlayProc_ = nullptr;
  std::unique_ptr<ImageBuffer> backgroundImage_;
  bool backgroundEnabled_ = false;
  bool backgroundChanged_ = false;
  std::unique_ptr<ImageBuffer> lensFlares_;
  std::unique_ptr<Engine3D::TriD_WindowPort> port_;
  Engine3D::TriD_Engine* engine_ = nullptr;
  std::unique_ptr<Engine3D::TriD_LightRecord> defaultLight_;
};

// Installs an interrupt in a shading record for a scope and puts the one it
// had back on every way out, so an exception never leaves one that is gone.
// The texture layer a lighting stage's globe is drawn with: spherical, the
// poles turned onto the image's by a quarter turn about x, scaled by
// 0.5 / radius (1 for a stage of radius 0) into the unit image.
struct TextureProjection;
TextureProjection StageGlobeTextureLayer(double stageRadius);

class ShadeRecInterruptScope {
 public:
  ShadeRecInterruptScope(WShadeRec& record, DisplayDrawInterrupt* during)
      : record_(record), saved_(record.GetInterrupt()) {
    record_.SetInterrupt(during);
  }
  ~ShadeRecInterruptScope() { record_.SetInterrupt(saved_); }
  ShadeRecInterruptScope(const ShadeRecInterruptScope&) = delete;
  ShadeRecInterruptScope& operator=(const ShadeRecInterruptScope&) = delete;

 private:
  WShadeRec& record_;
  DisplayDrawInterrupt* saved_;
};
