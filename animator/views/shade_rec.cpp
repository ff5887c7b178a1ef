#include "animator/views/shade_rec.h"

#include <cstring>

#include "animator/display/drawing/draw_interrupt.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/view_grid.h"
#include "animator/display/primitives/view_geometry.h"
#include "animator/elements/light_record/light_record.h"
#include "animator/files/grid_display_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_light_record.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/display_settings.h"
#include "animator/views/front_layer_proc.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_pass_filter.h"
#include "animator/views/view_set.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

std::int32_t gLightGeneration = 0;

// View-options bit 2: groups shown.
constexpr std::int32_t kShowGroups = 1 << 2;

void ZeroFill(ImageBuffer* image) {
  if (image && image->GetPixels()) std::memset(image->GetPixels(), 0, std::size_t(image->GetRowBytes()) * image->GetRect().Height());
}

Engine3D::Fmat44 ToFmat(const Atlas::Matrix4& m) {
  Engine3D::Fmat44 f;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) f(r, c) = float(m.m[r][c]);
  return f;
}

// The view background: the project's display colour.
Engine3D::Fcolor BackgroundColour() {
  const FWColor c = GetViewColor(5);
  Engine3D::Fcolor f;
  f.SetRGBBytes(c.red, c.green, c.blue);
  return f;
}

}  // namespace

std::int32_t LightGeneration() { return gLightGeneration; }
void RaiseLightGeneration() { ++gLightGeneration; }

FlareTarget FlareTargetFor(ImageBuffer& flares, const FWRect& portRect, const FWRect& imageFrame) {
  FlareTarget t;
  // A frame kept from a larger window reaches outside the image: the plug-in
  // writes only where the frame and the port overlap.
  FWRect clip;
  if (!imageFrame.Intersect(portRect, &clip) || !flares.GetPixels()) return t;
  t.rowBytes = flares.GetRowBytes();
  t.pixels = flares.GetPixels() + (clip.top - portRect.top) * t.rowBytes + (clip.left - portRect.left) * t.bytesPerPixel;
  t.frame = FWRect(0, 0, clip.Width(), clip.Height());
  return t;
}

WShadeRec::WShadeRec(FWWindow* window, DisplayDrawInterrupt* interrupt)
    : interrupt_(interrupt), port_(std::make_unique<Engine3D::TriD_WindowPort>(window)) {}

WShadeRec::~WShadeRec() { Release(); }

void WShadeRec::Release() {
  LiveEngines_Remove(engine_);
  foregroundMask_.reset();
  foregroundImage_.reset();
  backgroundImage_.reset();
  lensFlares_.reset();
  drawContext_.reset();
  // The light leaves the engine as it goes; the engine after it.
  defaultLight_.reset();
  delete engine_;
  engine_ = nullptr;
}

bool WShadeRec::SetupWithOverlay(std::int32_t engineKind, const FWRect& rect, bool withBackground,
                                 FrontLayerProc* overlay) {
  overlayProc_ = overlay;
  return Setup(engineKind, rect, withBackground, false);
}

bool WShadeRec::Setup(std::int32_t engineKind, const FWRect& rect, bool withBackground, bool withForeground) {
  Release();
  lightGeneration_ = 0;
  if (rect.IsEmpty()) return false;
  try {
    port_->SetFrame(rect);
    auto makeBuffer = [&rect](int depth) {
      auto image = std::make_unique<ImageBuffer>(rect, depth);
      if (!image->GetPixels()) throw std::bad_alloc();
      ZeroFill(image.get());
      return image;
    };
    if (withForeground) foregroundMask_ = makeBuffer(8), foregroundImage_ = makeBuffer(32);
    if (withBackground) backgroundImage_ = makeBuffer(32);
    engine_ = MakeEngineForView(engineKind, port_.get());
    defaultLight_ = std::make_unique<Engine3D::TriD_LightRecord>();
    defaultLight_->type = 0;
    defaultLight_->SetColour(1, 1, 1, 1);
    drawContext_ = std::make_unique<GeometryDrawer>(engine_);
    drawContext_->interrupt = interrupt_;
    LiveEngines_Add(engine_, false);
    ApplyBackingStoreSetting();
    engine_->SetClearColor(BackgroundColour());
    engine_->ClearAll();
    return true;
  } catch (...) {
    Release();
    return false;
  }
}

void WShadeRec::ApplyBackingStoreSetting() {
  if (engine_) engine_->SetBackingStore(GetDisplaySettings().backingStore);
}

bool WShadeRec::Refresh() {
  if (engine_ && engine_->HasBackingStore()) {
    upToDate_ = false;
    return true;
  }
  return Invalidate();
}

bool WShadeRec::IsUpToDate(const ViewSet&, const RotoscopePlate*) const {
  // The rotoscope plate's own flag joins in with the camera window's plate.
  return upToDate_;
}

Engine3D::TriD_Engine* WShadeRec::SwapEngine(Engine3D::TriD_Engine* engine) {
  Engine3D::TriD_Engine* old = SetEngine(engine);
  ReloadLights();
  if (foregroundEnabled_) foregroundChanged_ = true;
  if (backgroundEnabled_) backgroundChanged_ = true;
  return old;
}

Engine3D::TriD_Engine* WShadeRec::SetEngine(Engine3D::TriD_Engine* engine) {
  Engine3D::TriD_Engine* old = engine_;
  engine_ = engine;
  if (drawContext_) drawContext_->engine = engine;
  return old;
}

void WShadeRec::SetInterrupt(DisplayDrawInterrupt* interrupt) {
  interrupt_ = interrupt;
  if (drawContext_) drawContext_->interrupt = interrupt;
}

bool WShadeRec::SetBackgroundEnabled(bool on) {
  const bool changed = backgroundEnabled_ != on;
  backgroundEnabled_ = on;
  return changed;
}

bool WShadeRec::SetForegroundEnabled(bool on) {
  const bool changed = foregroundEnabled_ != on;
  foregroundEnabled_ = on;
  return changed;
}

ImageBuffer* WShadeRec::EnsureLensFlares() {
  if (!lensFlares_) {
    auto image = std::make_unique<ImageBuffer>(port_->GetBounds(), 32);
    if (!image->GetPixels()) return nullptr;
    lensFlares_ = std::move(image);
  }
  ZeroFill(lensFlares_.get());
  return lensFlares_.get();
}

void WShadeRec::ReloadLights() {
  if (!engine_) return;
  engine_->RemoveAllLights();
  if (defaultLight_) engine_->AddLight(defaultLight_.get());
  // A light's record detaches itself from its engines when the light goes,
  // so the engine never keeps a freed one.
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (LightElement* light = e->kind == kKindLight ? Light_Record(e) : nullptr) engine_->AddLight(&light->engineLight);
}

void WShadeRec::UploadImageLayers() {
  if (!engine_) return;
  if (foregroundImage_ && foregroundMask_) {
    if (foregroundEnabled_ && foregroundChanged_) {
      Engine3D::TriD_ImageRecord r;
      r.SetFromImage(0, foregroundImage_.get());
      r.matte = foregroundMask_.get();
      engine_->SetForegroundImage(r);
      foregroundChanged_ = false;
    }
    engine_->SetForegroundImageEnabled(foregroundEnabled_);
  }
  if (backgroundImage_) {
    if (backgroundEnabled_ && backgroundChanged_) {
      Engine3D::TriD_ImageRecord r;
      r.SetFromImage(0, backgroundImage_.get());
      engine_->SetBackgroundImage(r);
      backgroundChanged_ = false;
    }
    engine_->SetBackgroundImageEnabled(backgroundEnabled_);
  }
}

void WShadeRec::SetCameraForView(const ViewSet& viewSet) {
  if (engine_) SetEngineCameraFromView(viewSet.Current(), engine_);
}

void WShadeRec::SetModelMatrix(const Element* element) {
  if (!engine_) return;
  Atlas::Matrix4 m;
  if (element) Element_GetWorldMatrix(element, &m);
  engine_->SetModelMatrix(ToFmat(m), 0);
}

void WShadeRec::SetModelMatrixWithNormals(const Element* element) {
  if (!engine_) return;
  Atlas::Matrix4 m;
  if (element) Element_GetWorldMatrix(element, &m);
  engine_->SetModelMatrixAuto(ToFmat(m));
}

void WShadeRec::OpenFrame(const ViewSet& viewSet) {
  SetCameraForView(viewSet);
  if (lightGeneration_ != LightGeneration()) {
    ReloadLights();
    lightGeneration_ = LightGeneration();
  }
  UploadImageLayers();
  engine_->SetClearColor(BackgroundColour());
  engine_->SetAllLightsEnabled(false);
  engine_->BeginSceneClear();
}

bool WShadeRec::DrawGrid(const ViewSet& viewSet) {
  if (!engine_ || !drawContext_) return true;
  engine_->SetMaterialEnabled(false);
  GridDisplayServices* display = GridDisplay::Get();
  if (!display) return true;
  const GridDisplaySettings settings = display->GetGridDisplaySettings();
  if (!settings.shown) return true;
  const ViewRecord view = viewSet.Current();
  ViewGrid grid;
  ViewGridSetup(&grid, view, settings.scale, settings.majorScale, settings.offset, settings.lines, settings.extent);
  ViewGridSetColors(&grid, settings.colours[0], settings.colours[1], settings.colours[2]);
  SetModelMatrixWithNormals(nullptr);
  return drawContext_->DrawGrid(&grid, view);
}

bool WShadeRec::DrawIcons(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                          std::int32_t options) {
  if (!engine_) return true;
  engine_->SetMaterialEnabled(false);
  engine_->SetCullMode(2);
  ViewRecord view = viewSet.Current();
  // The primitives take the draw context by the scene's opaque name.
  DrawContext* context = reinterpret_cast<DrawContext*>(drawContext_.get());
  for (std::int32_t i = 0; i <= IntStack_TopIndex(drawList); ++i) {
    Element* element = IntStack_At(drawList, i);
    if (!ElementIconDrawn(element, windowKind, options)) continue;
    if (!element->primitive->DrawWithPaths(&view, context, false)) return false;
  }
  return true;
}

bool WShadeRec::CloseFrame(const ViewSet& viewSet, const Atlas::ValueStack& iconList, std::int32_t windowKind,
                           std::int32_t options, bool drawIcons) {
  engine_->SetAllLightsEnabled(false);
  if (defaultLight_) engine_->SetLightEnabled(defaultLight_.get(), true);
  bool result = true;
  if (drawIcons) {
    engine_->ClearDepthStippled();
    result = DrawIcons(viewSet, iconList, windowKind, options);
  }
  if (drawIcons && result) {
    engine_->ClearDepthStippled();
    result = DrawManipulator(viewSet, windowKind, options);
  }
  if (overlayProc_) {
    std::unique_ptr<FWDrawContext> pen(engine_->NewDrawContext(port_.get()));
    overlayProc_->Draw(pen.get(), port_->GetBounds());
  }
  return result;
}

bool WShadeRec::DrawComplete(const ViewSet& viewSet, const RotoscopePlate*, std::int32_t windowKind,
                             std::int32_t options) {
  if (upToDate_ || !engine_) return false;
  engine_->MakeCurrent();
  OpenFrame(viewSet);
  const Atlas::ValueStack& drawList = ElementStack_HierarchyOrder();
  bool scene = DrawGrid(viewSet);
  if (scene && (options & kShowGroups)) scene = DrawLightPasses(viewSet, drawList, windowKind, false);
  // The lens flares join the closing steps as they come.
  const bool result = CloseFrame(viewSet, drawList, windowKind, options, scene) && scene;
  engine_->EndSceneRead(true);
  upToDate_ = result;
  if (result) resumeElement_ = resumeCursor_ = 0;
  return result;
}

namespace {
const Atlas::ValueStack& ListOrDefault(const Atlas::ValueStack& drawList) {
  return drawList.IsEmpty() ? ElementStack_HierarchyOrder() : drawList;
}
}  // namespace

bool WShadeRec::DrawStep(const ViewSet& viewSet, const RotoscopePlate*, const Atlas::ValueStack& drawList,
                         std::int32_t windowKind, std::int32_t options) {
  if (upToDate_ || !engine_) return false;
  engine_->MakeCurrent();
  const Atlas::ValueStack& list = ListOrDefault(drawList);
  OpenFrame(viewSet);
  bool scene = DrawGrid(viewSet);
  if (scene && (options & kShowGroups)) scene = DrawLightPasses(viewSet, list, windowKind, false);
  // The icons follow the job's list too: a drag redraws what it moves.
  const bool result = CloseFrame(viewSet, list, windowKind, options, scene) && scene;
  engine_->EndScene();
  upToDate_ = false;
  return result;
}

void WShadeRec::DrawWireframe(const ViewSet& viewSet, const RotoscopePlate*, const Atlas::ValueStack& drawList,
                              std::int32_t windowKind, std::int32_t options) {
  if (upToDate_ || !engine_) {
    upToDate_ = false;
    return;
  }
  engine_->MakeCurrent();
  const Atlas::ValueStack& list = ListOrDefault(drawList);
  OpenFrame(viewSet);
  bool scene = DrawGrid(viewSet);
  if (scene && (options & kShowGroups)) scene = DrawWireGroups(viewSet, list);
  CloseFrame(viewSet, list, windowKind, options, scene);
  engine_->EndScene();
  upToDate_ = false;
}

bool WShadeRec::DrawStepStored(const ViewSet& viewSet, const RotoscopePlate*, std::int32_t windowKind,
                               std::int32_t options) {
  if (upToDate_ || !engine_) return false;
  if (interrupt_ && interrupt_->ShouldInterrupt()) return false;
  const bool fresh = resumeElement_ == 1 && resumeCursor_ == 0;
  engine_->MakeCurrent();
  if (fresh) {
    OpenFrame(viewSet);
  } else {
    engine_->SetAllLightsEnabled(false);
    engine_->BeginSceneClear();
  }
  const bool stored = engine_->HasBackingStore();
  // A resumed step starts from the stored picture instead of drawing the
  // grid again.
  if (stored && !fresh) engine_->RestoreBackingStore();
  const bool gridDone = fresh ? DrawGrid(viewSet) : true;
  // An interrupted grid keeps the step fresh, so the next one draws it again
  // instead of restoring a picture with half a grid; the scene pass resumes
  // where the last step stopped.
  if (gridDone) {
    if ((options & kShowGroups) && resumeElement_ > 0)
      DrawLightPasses(viewSet, ElementStack_HierarchyOrder(), windowKind, true);
    else if (!(options & kShowGroups))
      resumeElement_ = resumeCursor_ = 0;
  }
  if (stored) engine_->SaveBackingStore();
  const bool scenePassDone = resumeElement_ == 0 && resumeCursor_ == 0;
  if (interrupt_) interrupt_->Restart();
  const bool iconsDone = CloseFrame(viewSet, ElementStack_HierarchyOrder(), windowKind, options, gridDone);
  engine_->EndSceneRead(true);
  upToDate_ = gridDone && scenePassDone && iconsDone;
  return !upToDate_;
}
