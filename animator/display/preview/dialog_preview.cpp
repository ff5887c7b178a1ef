/*
 * Keeps the state of a dialog's small 3-D preview and drives its display engine. A new subject
 * goes through SetSubject to RefreshSubject, which takes the bounds, places the lamps, frames the
 * seven views and marks all passes as pending. DrawAndShow then calls Draw, which may be
 * interrupted and taken up again by the next call, and presents the result. The pending counters,
 * the list position and the resume points are the shared record of how far a picture has come, so
 * whatever changes the picture must call RestartDrawing. Most engine methods do nothing when no
 * engine could be made.
 */
#include "animator/display/preview/dialog_preview.h"

#include <algorithm>

#include "animator/channels/curves/project_time.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/display/preview/texel_filter.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_texture.h"
#include "animator/views/display_settings.h"
#include "animator/views/view_engines.h"
#include "base/ticks.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

std::int32_t Now() { return std::int32_t(FWTickCount()); }

FWRect Inset(const FWRect& rect, int by) {
  FWRect r = rect;
  r.Inflate(-by);
  return r;
}

// View kind to view record kind: 7 is record kind 3 turned about the pivot.
std::int32_t RecordKindOf(std::int32_t viewKind) {
  // Entry 0 is only padding, so that the view kind can index the table directly: view kind 2 gives
  // record kind 4. Kinds outside 1 to 7 give 0.
  static constexpr std::int32_t kinds[8] = {0, 1, 4, 5, 2, 3, 6, 3};
  return viewKind >= 1 && viewKind <= 7 ? kinds[viewKind] : 0;
}

}  // namespace

// --- Interrupts.

DialogDrawInterrupt::DialogDrawInterrupt() : DisplayDrawInterrupt(5) {}

bool DialogDrawInterrupt::ShouldInterrupt() {
  // The deadline is never re-armed: once it has passed every poll looks at
  // the mouse.
  if (stopped) return true;
  // With the button up the position is not sampled, so lastMouse stays as it was and a move made
  // before the press counts at the first poll after it.
  if (!FWIsMouseButtonDown()) return false;
  FWPoint now;
  FWGetGlobalMouse(now);
  stopped = !(now == lastMouse);
  lastMouse = now;
  return stopped;
}

// Has to run before each drawing that uses this interrupt: a set flag would stop the drawing at
// once, and an old position would look like a move.
void DialogDrawInterrupt::Reset() {
  stopped = false;
  FWGetGlobalMouse(lastMouse);
}

// The interval is read from the preview here, so its DialogDrawView part must already be
// constructed. It is when DialogDrawEngine3D passes itself, since bases are built before members.
DialogDrawInteractive::DialogDrawInteractive(DialogDrawView* p) : DisplayDrawInterrupt(p->redrawInterval), preview(p) {}

// A mode other than 0, 1 or 2 keeps the interval of the last call.
void DialogDrawInteractive::Begin() {
  stopped = false;
  if (preview->interactionMode == 0)
    interval = 120;
  else if (preview->interactionMode == 1 || preview->interactionMode == 2)
    interval = preview->redrawInterval;
  deadline = Now() + interval;
}

// No clock is read to decide: outside mode 0 the first call stops the drawing, and the flag keeps
// it stopped until Begin.
bool DialogDrawInteractive::ShouldInterrupt() {
  if (stopped) return true;
  if (preview->interactionMode == 0) {
    // A complete drawing never stops.
    deadline = Now() + interval;
    return false;
  }
  stopped = true;
  return true;
}

// --- The abstract preview.

DialogDrawView::DialogDrawView(FWWindow* d, const FWRect& rect) : dialog(d), frame(Inset(rect, 2)) {
  RegionInit(&bounds, 0);
  for (ViewRecord& v : views) v.Init();
}

void DialogDrawView::SetSubject(Element*, std::uint32_t) {}
void DialogDrawView::RefreshSubject(std::uint32_t) {}

void DialogDrawView::Redraw() {
  if (dialog) dialog->InvalidateRect(&frame);
}

void DialogDrawView::SetFrame(const FWRect& rect, bool, std::uint32_t) { frame = Inset(rect, 2); }

// Passes that the display flags do not ask for may stay pending without holding the picture open.
// Vertex and face normals share one pass, hence the mask 6. Turning a flag on later makes a
// finished picture incomplete again if its pass has not run.
bool DialogDrawView::IsDrawingComplete() const {
  if (surfacePassPending != 0 || listPosition != 0) return false;
  if ((displayFlags & 1u) && overlayPassPending != 0) return false;
  if ((displayFlags & 6u) && normalsPassPending != 0) return false;
  return true;
}

bool DialogDrawView::DrawInteractive(std::uint32_t) { return false; }
bool DialogDrawView::Draw(std::uint32_t) { return false; }

// The list is tested first, so it wins over a subject that is still set.
std::int32_t DialogDrawView::SubjectKind() const {
  if (subjectIsList) return kPreviewListKind;
  return subject ? subject->kind : 0;
}

bool DialogDrawView::ComputeBounds(RegionBox* region, std::uint32_t mask) {
  if (SubjectKind() == kPreviewListKind) {
    RegionInit(region, 0);
    bool first = true;
    for (const auto& record : list) {
      // The box is copied before it is transformed, because the record keeps its bounds in the
      // group's own space. The first moved box replaces the initial one instead of being added to
      // it, so the initial box counts only for an empty list.
      RegionBox moved = record->bounds;
      RegionTransform(&moved, record->matrix);
      if (first)
        *region = moved;
      else
        RegionAddRegion(moved, region);
      first = false;
    }
    return true;
  }
  return PreviewSubjectBounds(subject, mask, region);
}

double DialogDrawView::GetHandleScale(Element* element, std::uint32_t mask) {
  RegionBox region;
  PreviewSubjectBounds(element, mask, &region);
  return RegionGetRadius(region) / 10;
}

ViewRecord* DialogDrawView::GetViewRecord() { return viewKind >= 1 && viewKind <= 7 ? &views[viewKind - 1] : nullptr; }

void DialogDrawView::SetOption(int bit, bool value) {
  if (value)
    options |= 1u << bit;
  else
    options &= ~(1u << bit);
}

void DialogDrawView::SetDisplayFlag(int bit, bool value) {
  if (value)
    displayFlags |= 1u << bit;
  else
    displayFlags &= ~(1u << bit);
}

// --- The engine preview.

DialogDrawEngine3D::DialogDrawEngine3D(FWWindow* d, const FWRect& rect)
    : DialogDrawView(d, rect),
      port_(std::make_unique<Engine3D::TriD_WindowPort>(d)),
      mouseInterrupt_(std::make_unique<DialogDrawInterrupt>()),
      timedInterrupt_(std::make_unique<DialogDrawInteractive>(this)) {
  lampA.type = lampB.type = 2;
  cameraLamp.type = 0;
  // The kind must be known before CreateEngine, which chooses the engine by it. If that fails,
  // ClearBackground finds no engine and returns.
  engineKind = GetDisplaySettings().defaultEngineKind;
  drawStyle = GetDisplaySettings().defaultShadeMode;
  viewsNeedResetting = true;
  CreateEngine();
  ClearBackground();
}

// The engine goes while the port, the lamps and the interrupts still exist, as members are
// destroyed only after this body. The texel is not owned but is looked at here, so it must be
// alive or already detached.
DialogDrawEngine3D::~DialogDrawEngine3D() {
  DestroyEngine();
  list.clear();
}

// Expects that no engine exists, since engine_ is overwritten without being deleted. Afterwards
// the engine and the drawer are either both there or both null, and other methods rely on testing
// the engine alone.
void DialogDrawEngine3D::CreateEngine() {
  try {
    port_->SetFrame(frame);
    if (engineKind == 1 || engineKind == 2) {
      engine_ = MakeEngineForView(engineKind, port_.get());
      // OpenGL falls back to the z-buffer engine where no context starts:
      // the kind says which engine draws.
      if (engine_) engineKind = engine_->EngineClass();
    }
    if (engine_) {
      drawer_ = std::make_unique<GeometryDrawer>(engine_, true);
      // The timed interrupt is the drawer's usual one; DrawInteractive puts the mouse interrupt in
      // its place for one drawing.
      drawer_->interrupt = timedInterrupt_.get();
    }
  } catch (...) {
    drawer_.reset();
    delete engine_;
    engine_ = nullptr;
  }
  // A new engine knows none of the lamps, so the next use has to add them again.
  lampsNeedRegistering = true;
}

// The order matters: the texel's texture is released while there is an engine to release it from,
// and the drawer goes before the engine it was built on. A second call finds null pointers and
// changes nothing.
void DialogDrawEngine3D::DestroyEngine() {
  ReleaseTexelTexture();
  drawer_.reset();
  if (engine_) engine_->RemoveAllLights();
  delete engine_;
  engine_ = nullptr;
  lampsNeedRegistering = true;
}

void DialogDrawEngine3D::RecreateEngineKeepingTextures() {
  // The clone keeps the textures' data alive while the engine is re-made.
  std::unique_ptr<Engine3D::TriD_Engine> clone(engine_ ? engine_->Clone() : nullptr);
  DestroyEngine();
  CreateEngine();
  // Without an old engine there is nothing to copy, and if the new one failed the textures go with
  // the clone.
  if (engine_ && clone) engine_->CopyTexturesFrom(*clone);
}

// A plug-in group is regenerated first, so that the bounds are taken from its current model. A
// null element leaves the list flag alone, and RefreshSubject then turns to the list if it has
// records.
void DialogDrawEngine3D::SetSubject(Element* element, std::uint32_t mask) {
  if (!engine_) return;
  if (element && element->kind == kKindGroup && Group_Record(element)->plugIn)
    if (GroupPlugInServices* plugIns = GroupPlugIns::Get())
      plugIns->RegenerateShownModelPlugInGroup(element, gProjectTime.currentFrame, gProjectTime.currentTime,
                                               Time_FrameDuration());
  if (element) subjectIsList = false;
  subject = element;
  RefreshSubject(mask);
}

// The pivot comes from the bounds, so they are set first. All seven views are framed, not just the
// current one, so that a change of view kind finds its record ready.
void DialogDrawEngine3D::RefreshSubject(std::uint32_t mask) {
  if (!engine_) return;
  if (!list.empty() && !subject) subjectIsList = true;
  RegionBox region;
  ComputeBounds(&region, mask);
  SetBounds(region);
  RegionGetCenter(bounds, pivot);
  for (std::int32_t kind = 1; kind <= 7; ++kind) InitViewRecord(kind, mask);
  viewsNeedResetting = false;
  RestartDrawing();
  Redraw();
}

void DialogDrawEngine3D::SetBounds(const RegionBox& region) {
  bounds = region;
  PlaceLamps();
}

void DialogDrawEngine3D::RestartDrawing() {
  surfacePassPending = overlayPassPending = normalsPassPending = 1;
  listPosition = 1;
  // Without this, a pass of the new picture would start where the previous one was stopped.
  std::fill(std::begin(resume_), std::end(resume_), 0);
  freshFrame_ = true;
}

void DialogDrawEngine3D::PlaceLamps() {
  const RegionBox region = bounds;
  if (region.kind < 0) {
    lampA.position = lampB.position = Engine3D::Fxyz{0, 0, 0};
  } else {
    double c[3];
    RegionGetCenter(region, c);
    // The offset is about 33 radii along each axis: a radius of 3 gives 99.99. The two lamps sit
    // at opposite corners around the centre, and because the distance grows with the subject,
    // large and small ones are lit alike.
    const double k = RegionGetRadius(region) * 0.3333 * 100;
    lampA.position = Engine3D::Fxyz{float(c[0] - k), float(c[1] + k), float(c[2] - k)};
    lampB.position = Engine3D::Fxyz{float(c[0] + k), float(c[1] - k), float(c[2] + k)};
  }
  cameraLamp.direction = Engine3D::Fxyz{0, 0, -1};
}

// Only marks the views; they are framed again by the next FrameViews or RefreshSubject.
void DialogDrawEngine3D::ResetStyle() {
  drawStyle = GetDisplaySettings().defaultShadeMode;
  viewsNeedResetting = true;
}

void DialogDrawEngine3D::SetFrame(const FWRect& rect, bool resetViews, std::uint32_t mask) {
  // Comes first because CreateEngine hands the stored frame to the port.
  DialogDrawView::SetFrame(rect, resetViews, mask);
  if (!engine_) {
    FrameViews(mask);
    return;
  }
  // The port changed size: a new engine, keeping the old one's textures.
  RecreateEngineKeepingTextures();
  if (resetViews) viewsNeedResetting = true;
  FrameViews(mask);
  RestartDrawing();
  Redraw();
}

// The flag is used up by one full framing, so later size changes only update the rectangles. The
// inner rectangle lies 15 inside the frame, which is itself 2 inside the dialog's rectangle, 17 in
// all.
void DialogDrawEngine3D::FrameViews(std::uint32_t mask) {
  if (viewsNeedResetting) {
    for (std::int32_t kind = 1; kind <= 7; ++kind) InitViewRecord(kind, mask);
    viewsNeedResetting = false;
    return;
  }
  for (ViewRecord& v : views) v.SetRects(frame, Inset(frame, 15), 1);
}

void DialogDrawEngine3D::InitViewRecord(std::int32_t kind, std::uint32_t mask) {
  if (kind < 1 || kind > 7) return;
  RegionBox region;
  // For an unknown kind of subject the record is left as it was.
  if (!ComputeBounds(&region, mask)) return;
  ViewRecord& v = views[kind - 1];
  v.Init();
  v.SetKind(RecordKindOf(kind));
  v.SetRects(frame, Inset(frame, 15), 0);
  v.SetExtentFromRegion(region);
  v.SetOriginAndScale(0, 0, 0.5f);
  v.FitExtent(nullptr);
  float cx, cy;
  v.GetCenter(&cx, &cy);
  // The zoom must follow FitExtent and use the centre found after it, or the subject would move
  // off the middle.
  v.ZoomAbout(cx, cy, 1.8);
}

// The picture kinds bring the engine back if it was dropped, and kinds 9 and 10 free it, since
// nothing is drawn. When an engine is already there the drawing is only restarted, and asking for
// a repaint is left to the caller.
void DialogDrawEngine3D::ViewKindChanged() {
  if (viewKind >= 1 && viewKind <= 7) {
    if (!engine_) {
      CreateEngine();
      Redraw();
    }
    RestartDrawing();
  } else if ((viewKind == 9 || viewKind == 10) && engine_) {
    DestroyEngine();
  }
}

Engine3D::Fcolor DialogDrawView::BackgroundColour() const {
  if (!customBackground) return PreviewBackgroundColour();
  Engine3D::Fcolor c;
  // The first byte is alpha and is not used. A byte of 51 becomes 51 / 255 = 0.2.
  c.SetRGB(background[1] / 255.0f, background[2] / 255.0f, background[3] / 255.0f);
  return c;
}

void DialogDrawEngine3D::ClearBackground() {
  if (!engine_) return;
  engine_->SetClearColor(BackgroundColour());
  engine_->ClearAll();
}

void DialogDrawEngine3D::BeginOverlay() {
  if (engine_) engine_->ClearDepthStippled();
}

// The engine is given the addresses of this object's lamps. The flag keeps them from being added
// twice to one engine, and both CreateEngine and DestroyEngine raise it.
void DialogDrawEngine3D::RegisterLamps() {
  if (!engine_ || !lampsNeedRegistering) return;
  engine_->AddLight(&lampA);
  engine_->AddLight(&lampB);
  engine_->AddLight(&cameraLamp);
  lampsNeedRegistering = false;
}

// Leaves only the camera lamp on and texturing off. ApplyLamps puts the lamps back but does not
// touch texturing.
void DialogDrawEngine3D::BeginOverlayLit() {
  if (!engine_) return;
  RegisterLamps();
  engine_->SetLightEnabled(&lampA, false);
  engine_->SetLightEnabled(&lampB, false);
  engine_->SetLightEnabled(&cameraLamp, true);
  engine_->SetTexturingEnabled(false);
  BeginOverlay();
}

void DialogDrawEngine3D::ApplyLamps() {
  if (!engine_) return;
  RegisterLamps();
  const bool lamps = GetOption(1);
  engine_->SetLightEnabled(&lampA, lamps);
  engine_->SetLightEnabled(&lampB, lamps);
  engine_->SetLightEnabled(&cameraLamp, false);
}

void DialogDrawEngine3D::EndScene() {
  if (engine_) engine_->EndScene();
}

void DialogDrawEngine3D::DrawAndShow(std::uint32_t mask, Action* over) {
  if (!engine_) return;
  if (IsDrawingComplete()) {
    // The kept frame is shown as it stands, and `over` is not called again on this path.
    if (engine_->CanRedisplay()) {
      engine_->RedisplayFrame();
      return;
    }
    // OpenGL keeps no copy of a presented frame.
    RestartDrawing();
  }
  // When Draw reports false, nothing is presented.
  if (!Draw(mask)) return;
  if (over) over->Draw(this);
  EndScene();
}

bool DialogDrawEngine3D::DrawInteractive(std::uint32_t mask) {
  if (!engine_) return false;
  // Done just before the drawing, so that only moves from now on stop it.
  mouseInterrupt_->Reset();
  DrawInterruptScope scope(drawer_.get(), mouseInterrupt_.get());
  RestartDrawing();
  Draw(mask);
  // Means that an engine was there to draw with, not that the picture was finished; Draw's own
  // result is dropped.
  return true;
}

void DialogDrawEngine3D::ReleaseTexel() {
  if (!engine_) return;
  // Must precede clearing the pointer, through which the texture is found.
  ReleaseTexelTexture();
  texel_ = nullptr;
}

void DialogDrawEngine3D::ReleaseTexelTexture() {
  // The cast gives null both for no texel and for one of another type, so one test covers the two.
  auto* texel = dynamic_cast<DialogDrawTexel3D*>(texel_);
  if (!engine_ || !texel || !texel->HasImage()) return;
  if (engine_->HasTexture(texel->GetTexture())) engine_->ReleaseTexture(texel->GetTexture());
}

PreviewListRecord* DialogDrawEngine3D::AddGroupToList(Element* element) {
  GroupDisplayMesh* mesh = element && element->kind == kKindGroup ? Group_GetModel(element) : nullptr;
  if (!mesh || !mesh->vertices) return nullptr;
  try {
    // The record stays in a local pointer until it is complete, so an exception in a clone leaves
    // the list unchanged. The cloned vertices and normals can be altered by a dialog without
    // touching the group's mesh.
    auto record = std::make_unique<PreviewListRecord>();
    record->group = element;
    if (!Element_GetCachedMatrix0(element, &record->matrix)) record->matrix = Atlas::Matrix4();
    PreviewSubjectBounds(element, kPreviewModelMask, &record->bounds);
    record->vertices = mesh->vertices->Clone();
    // A group whose bounds were never stored (just imported) is framed by
    // its points: an empty box left every view unfitted.
    if (record->bounds.kind < 0) record->BoundsFromVertices();
    if (PreviewGroupIsSmoothShaded(element) && mesh->vertexNormals)
      record->normals = mesh->vertexNormals->Clone();
    list.push_back(std::move(record));
  } catch (...) {
    return nullptr;
  }
  // The first record makes the list the subject.
  if (list.size() == 1) subject = nullptr, subjectIsList = true;
  return list.back().get();
}

void PreviewListRecord::BoundsFromVertices() { RegionFromVertexList(&bounds, 0, vertices.get(), nullptr); }

// A list that is not the subject is kept. Clearing destroys the records, so pointers obtained from
// AddGroupToList or ListRecord become invalid.
void DialogDrawEngine3D::ClearList() {
  if (SubjectKind() != kPreviewListKind) return;
  list.clear();
  subjectIsList = false;
  subject = nullptr;
}

// Numbers start at 1: record 1 is list[0], and 0 or a number past the end gives null.
PreviewListRecord* DialogDrawEngine3D::ListRecord(std::int32_t n) const {
  return n >= 1 && n <= ListCount() ? list[std::size_t(n - 1)].get() : nullptr;
}
