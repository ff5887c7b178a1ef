// A press in a 3-D view while the strength palette is active: the stroke
// (or the radius and strength drags) runs on the view's engine and shading
// record with the palette's brush.
#include "animator/palettes/strength/strength_view_brush.h"

#include <memory>

#include "animator/display/mesh/display_mesh.h"
#include "animator/groups/strength_brush.h"
#include "animator/palettes/strength/strength_commands.h"
#include "animator/palettes/strength/strength_palette.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/cursor_idlers.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_brush_services.h"
#include "animator/views/view_mouse_tracking.h"
#include "animator/views/view_redraw_job.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"

namespace {

constexpr std::uint32_t kMapMask = 0x7fffff00;
constexpr int kCullBackFaces = 1, kCullNone = 0;

// The view's redraw job, finished whatever way the stroke ends.
struct JobFinisher {
  void operator()(ViewRedrawJob* job) const {
    job->Finish();
    delete job;
  }
};

BrushIdler* BrushCursor() { return static_cast<BrushIdler*>(CursorIdlers_Find(kBrushIdlerCode)); }

class ViewStroke final : public StrengthBrushHost {
 public:
  ViewStroke(TWPaletteStrength* palette, TWWindowView* view, FWPoint press)
      : palette_(palette), view_(view), last_(press) {}
  // A stroke that throws leaves the view as it found it: the stroke's own
  // overlay dies with it, and the circle follows the mouse again.
  ~ViewStroke() override {
    WShadeRec& shading = view_->GetShadeRec();
    if (installed_ && shading.GetOverlayProc() == installed_) shading.SetOverlayProc(original_);
    EndSegment();
    SuspendCursorUpdates(false);
  }

  bool PaletteActive() override { return StrengthPaletteActive(palette_); }
  GroupMapEntry* CurrentMap() override { return StrengthPaletteCurrentMap(); }
  std::int32_t Radius() override { return palette_->radius; }
  float ValuePercent() override { return palette_->strength; }
  bool SoftBrush() override { return palette_->softBrush; }
  bool LiveDeformation() override { return palette_->liveDeformation; }
  void SetRadius(std::int32_t radius) override { StrengthPaletteSetRadius(palette_, radius); }
  void SetValueFraction(float fraction) override { StrengthPaletteSetStrength(palette_, fraction); }
  void SetBrushPoint(FWPoint p) override { StrengthPaletteSetCursorPoint(palette_, p); }

  // A poll that finds the mouse where it was waits a tick, so the loops
  // that call it do not spin.
  bool StillDown(FWPoint* mouse) override {
    if (!FWIsMouseButtonDown()) return false;
    FWPoint p;
    view_->GetMouse(p);
    if (p == last_) WaitOneTick();
    last_ = p;
    *mouse = p;
    return true;
  }

  // The circle stays where it is meanwhile: the radius drag redraws it
  // there at each new radius.
  void SuspendCursorUpdates(bool suspend) override {
    if (BrushIdler* brush = BrushCursor()) brush->suspended = suspend;
  }

  bool CanPaint(GroupMapEntry* map) override {
    return view_->GetShadeRec().GetEngine() && StrengthMapGroup(map) && StrengthMapGroup(map)->mesh;
  }

  // As the scene pass draws the group: its deformed lists, each falling
  // back to the mesh's.
  const VertexList* StrokeVertices(GroupMapEntry* map, const VertexList** normals) override {
    const GroupElement* g = StrengthMapGroup(map);
    const GroupDisplayMesh* mesh = g->mesh;
    *normals = g->normalCache.list ? g->normalCache.list : mesh->vertexNormals.get();
    const VertexList* vertices = g->vertexCache.list ? g->vertexCache.list : mesh->vertices.get();
    return vertices && vertices->Count() > 0 ? vertices : nullptr;
  }

  FrontLayerProc* SwapOverlay(FrontLayerProc* overlay) override {
    WShadeRec& shading = view_->GetShadeRec();
    FrontLayerProc* was = shading.GetOverlayProc();
    if (!installed_) original_ = was;
    installed_ = overlay == original_ ? nullptr : overlay;
    shading.SetOverlayProc(overlay);
    return was;
  }

  void BeginSegment(GroupMapEntry* map) override {
    engine_ = view_->GetShadeRec().GetEngine();
    if (!engine_) return;
    savedCull_ = engine_->GetCullMode();
    savedModel_ = engine_->GetModelMatrix();
    // As the scene pass draws the group, so that normals cull as drawn.
    view_->GetShadeRec().SetModelMatrixWithNormals(static_cast<const Element*>(map->owner));
    engine_->SetCullMode(palette_->cullFaces ? kCullBackFaces : kCullNone);
  }
  bool Project(const float position[3], const float* normal, float window[2]) override {
    if (!engine_) return false;
    const Engine3D::Fxyz p{position[0], position[1], position[2]};
    if (normal && engine_->IsFaceCulled(p, {normal[0], normal[1], normal[2]})) return false;
    Engine3D::Fpoint2 out;
    if (!engine_->Project(p, out)) return false;
    window[0] = out.x, window[1] = out.y;
    return true;
  }
  void EndSegment() override {
    if (!engine_) return;
    engine_->SetCullMode(savedCull_);
    engine_->SetModelMatrixAuto(savedModel_);
    engine_ = nullptr;
  }

  void Redraw(int step) override {
    switch (step) {
      case kRedrawStart:
        // The view is drawn again under the stroke, which shows its own
        // circle: the inverted one is taken off first, and drawn again
        // where the mouse next goes.
        if (BrushIdler* brush = BrushCursor()) {
          brush->Redraw();
          brush->window = nullptr;
        }
        job_.reset(StartRedrawJob(std::make_unique<ViewRedrawJob>(view_->GetKind(), false)));
        break;
      case kRedrawContinue:
        if (job_) job_->Continue();
        break;
      case kRedrawRestart:
        view_->GetShadeRec().Invalidate();
        if (job_) job_->Continue();
        break;
      default:
        job_.reset();
        break;
    }
  }

  void MapPainted(GroupMapEntry* map, bool updateDeformation) override {
    if (updateDeformation) StrengthMapRefresh(map);
  }
  void PostChange() override {
    Element_PostChange(1, palette_->map ? static_cast<Element*>(palette_->map->owner) : nullptr, kMapMask);
  }

 private:
  TWPaletteStrength* palette_;
  TWWindowView* view_;
  FWPoint last_;
  FrontLayerProc* original_ = nullptr;   // the view's overlay before the stroke
  FrontLayerProc* installed_ = nullptr;  // the stroke's, while it is in place
  Engine3D::TriD_Engine* engine_ = nullptr;
  int savedCull_ = 0;
  Engine3D::Fmat44 savedModel_;
  std::unique_ptr<ViewRedrawJob, JobFinisher> job_;
};

class Brush final : public ViewBrushServices {
 public:
  bool ViewBrush_Press(TWWindowView* view, const FWEvent& press) override {
    TWPaletteStrength* palette = GetStrengthPalette();
    if (!view || !StrengthPaletteActive(palette)) return false;
    ViewStroke stroke(palette, view, press.where);
    return StrengthBrushTrack(stroke, press);
  }
};

}  // namespace

void StrengthViewBrush_Install(bool on) {
  static Brush brush;
  ViewBrushes::Install(on ? &brush : nullptr);
}
