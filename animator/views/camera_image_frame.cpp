/*
 * Fits the output image of the element looked through into the camera window, maps background
 * image pixels into that frame and draws the overlays around and over it. One file-wide rectangle
 * holds the frame. FitImageFrame writes only to its caller's rectangle, so the result has to be
 * stored with SetCameraImageFrame before the background mapping or ReblendFore reads it. The image
 * size, pixel aspect, lens and background are worked out from the current view element at each
 * call, so nothing about the element is kept here.
 */
#include "animator/views/camera_image_frame.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animator/channels/channel_reads.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/handoff/light_render_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/camera_region.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/camera_background_services.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "base/field_chart.h"
#include "base/fw_string.h"
#include "base/time_text.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"

namespace {

FWRect gFrame(0, 0, 0, 0);
bool gIgnorePixelAspect = false;

constexpr double kShade = 120.0 / 255.0;
constexpr int kInset = 20;
constexpr std::int32_t kQuarterPanorama = 1;
// The match-move record's two switches.
constexpr int kShowPoints = 0, kShowNames = 1;

// Floors rather than truncates, so -0.5 becomes -1 and positions step evenly across zero. The
// limits keep the result inside a 16-bit coordinate. A value that is not a number passes through
// std::clamp unchanged, so it has to be ruled out beforehand.
int ClampFloor(double v) { return int(std::clamp(std::floor(v), -32760.0, 32760.0)); }

// Doubles as the test for a camera: on false, `out` is left as it was and the callers keep their
// own defaults.
bool CameraOutput(Element* camera, ImageOutputSpec* out) {
  CameraLightServices* cameras = CameraLights::Get();
  if (!camera || camera->kind != kKindCamera || !cameras) return false;
  cameras->CameraGetImageOutputSpec(camera, out);
  return true;
}

double ValueAtZero(Element* e, std::int32_t id) { return ChannelList_DoubleAt(Element_GetChannels(e), id, 0.0); }

// Without the render service the answer is no, so a light then gets the fixed square size and a
// radial light is not treated as a cone.
bool UsesShadowMap(const Element* light) {
  LightRenderServices* render = LightRender::Get();
  return render && render->LightUsesShadowMap(light);
}

}  // namespace

FWRect GetCameraImageFrame() { return gFrame; }
void SetCameraImageFrame(const FWRect& frame) { gFrame = frame; }
// Hands out the switch itself, so a caller sets it by assigning to the result. A stored frame does
// not change until it is fitted again.
bool& IgnorePixelAspect() { return gIgnorePixelAspect; }

void GetViewElementImageSize(std::int32_t* width, std::int32_t* height) {
  Element* e = GetViewElement();
  double w = 640, h = 480;
  ImageOutputSpec settings;
  if (CameraOutput(e, &settings)) {
    // Only the width is divided: a panorama 2048 wide and 512 high gives a view of 512 x 512.
    w = settings.layoutMode == kQuarterPanorama ? settings.width / 4 : settings.width;
    h = settings.height;
  } else if (e && e->kind == kKindLight) {
    w = h = 640;
    if (UsesShadowMap(e)) w = std::floor(ValueAtZero(e, 4010)), h = std::floor(ValueAtZero(e, 4020));
  }
  // A camera output 3 pixels wide as a panorama, or a damaged project,
  // would otherwise give an empty or infinite frame.
  *width = std::int32_t(std::clamp(std::isfinite(w) ? w : 1.0, 1.0, 1e9));
  *height = std::int32_t(std::clamp(std::isfinite(h) ? h : 1.0, 1.0, 1e9));
}

// An aspect that is zero, negative or not finite counts as 1, so FitImageFrame can multiply and
// divide by the widened width.
double GetViewPixelAspect() {
  ImageOutputSpec settings;
  if (!CameraOutput(GetViewElement(), &settings) || settings.layoutMode == kQuarterPanorama) return 1;
  return std::isfinite(settings.pixelAspect) && settings.pixelAspect > 0 ? settings.pixelAspect : 1;
}

// Example with square pixels: 640 x 480 in an area of 640 x 340 at (0, 0) needs 453 of the width
// at full height, so the height limits it. Top and bottom become 20 and 320, half the width is 300
// / 480 * 640 / 2 = 200, and the sides are 120 and 520.
bool FitImageFrame(double width, double height, const FWRect& area, FWRect* frame) {
  width = std::max(width, 1.0), height = std::max(height, 1.0);
  const Element* e = GetViewElement();
  // The aspect stretches the width only, and only for a camera: 720 pixels at an aspect of 0.9 are
  // fitted as 648.
  const double effective = e && e->kind == kKindCamera && !gIgnorePixelAspect ? width * GetViewPixelAspect() : width;
  const double W = area.Width(), H = area.Height();
  // An area with no extent holds no frame; one narrower than the two insets
  // gets smaller ones, so the frame (and the view's scale) never inverts.
  if (!(W > 0 && H > 0)) return false;
  // An extent of 41 or more gets the full 20; an extent of 30 gets 14, which leaves 2 pixels for
  // the frame.
  const auto inset = [](double extent) { return std::min(kInset, int(extent - 1) / 2); };
  if (effective * H / height <= W) {
    const int top = area.top + inset(H), bottom = area.bottom - inset(H);
    const double half = double(bottom - top) / height * effective / 2;
    frame->Set(ClampFloor(area.left + W / 2 - half), top, ClampFloor(area.left + W / 2 + half), bottom);
    return true;
  }
  // Here the width limits the image. In an area of 440 x 340, 640 x 480 gets the sides 20 and 420,
  // half the height is 400 / 640 * 480 / 2 = 150, and the frame runs from 20 to 320 down.
  if (H >= height * W / effective) {
    const int left = area.left + inset(W), right = area.right - inset(W);
    const double half = double(right - left) / effective * height / 2;
    frame->Set(left, ClampFloor(area.top + H / 2 - half), right, ClampFloor(area.top + H / 2 + half));
    return true;
  }
  // A width or height that is not a number passes std::max unchanged, fails both tests and ends
  // here.
  return false;
}

namespace {

// A lens of no number (a damaged project, a cone angle of no number) would
// leave the camera window's view empty: the default stands in.
double FiniteLens(double lens) { return std::isfinite(lens) ? lens : 2; }

}  // namespace

// The defaults are written first, so every early return leaves a complete result: no offset and a
// lens of 2.
void GetViewElementLensAndOffset(double* offsetX, double* offsetY, double* lens) {
  *offsetX = *offsetY = 0, *lens = 2;
  Element* e = GetViewElement();
  if (e && e->kind == kKindLight) {
    const LightElement* light = Light_Record(e);
    LightRenderServices* render = LightRender::Get();
    const bool cone = light && (light->type == kLightSpot || light->type == kLightInfinite ||
                                (light->type == kLightRadial && UsesShadowMap(e)));
    // A light with a cone takes its lens from the cone angle and keeps zero offsets, since the
    // shifts belong to a camera's output.
    if (cone) {
      if (render) *lens = FiniteLens(render->LightConeToLens(ValueAtZero(e, 2010)));
      return;
    }
    // A light without a cone borrows the lens and shifts of a camera; if there is none,
    // CameraOutput refuses and the defaults stand.
    e = Element_FirstOfKind(kKindCamera);
  }
  ImageOutputSpec settings;
  if (!CameraOutput(e, &settings)) return;
  *lens = FiniteLens(ValueAtZero(e, 2000));
  *offsetX = settings.shiftX, *offsetY = settings.shiftY;
}

namespace {

// `image` is in the source's own pixels and `placed` is where that rectangle lies in the window.
// Together they define the linear mapping that the scale and origin functions return.
struct BackgroundRects {
  std::int32_t kind = 0;
  FWRect image, placed;
};

// Without a background source the image fills the frame.
BackgroundRects ViewElementBackground() {
  const FWRect frame = GetCameraImageFrame();
  BackgroundRects r;
  // With the frame's own size as the image, the scale comes out as 1 and the origin as the frame's
  // top left corner.
  r.image = FWRect(0, 0, frame.Width(), frame.Height());
  r.placed = frame;
  Element* e = GetViewElement();
  CameraBackgroundServices* backgrounds = CameraBackgrounds::Get();
  // A camera without a source leaves both rectangles untouched, so they must already hold the
  // defaults.
  if (e && e->kind == kKindCamera && backgrounds)
    r.kind = backgrounds->CameraBackgroundRects(e, gProjectTime.currentTime, frame, &r.image, &r.placed);
  return r;
}

// A damaged project can hold an empty image rectangle; a zero size would
// make every mapped point infinite.
double Share(int placed, int image) { return double(placed) / std::max(image, 1); }

}  // namespace

// An image 1440 wide placed over 720 of the window gives a horizontal scale of 0.5.
void GetViewElementImageScale(double* vertical, double* horizontal) {
  const BackgroundRects r = ViewElementBackground();
  *vertical = Share(r.placed.Height(), r.image.Height());
  *horizontal = Share(r.placed.Width(), r.image.Width());
}

// The image rectangle need not start at pixel 0, so its start is scaled and taken off. With
// `placed` at 100, the image's left at 10 and a scale of 0.5 the origin is 95, and pixel 10 lands
// on 95 + 5 = 100 again.
void GetViewElementImageOrigin(double* vertical, double* horizontal) {
  const BackgroundRects r = ViewElementBackground();
  *vertical = r.placed.top - r.image.top * Share(r.placed.Height(), r.image.Height());
  *horizontal = r.placed.left - r.image.left * Share(r.placed.Width(), r.image.Width());
}

bool ViewElementHasRenderRegion() { return Camera_RegionEnabled(GetViewElement()); }

void ShadeOutsideFrame(FWDrawContext* pen, const FWRect& area, const FWRect& frame) {
  // The side bands take the full height and the other two stop at the frame's sides. Overlapping
  // bands would tint the corners twice and make them darker.
  const FWRect bands[4] = {FWRect(area.left, area.top, frame.left, area.bottom),
                           FWRect(frame.right, area.top, area.right, area.bottom),
                           FWRect(frame.left, area.top, frame.right, frame.top),
                           FWRect(frame.left, frame.bottom, frame.right, area.bottom)};
  for (const FWRect& band : bands)
    if (!band.IsEmpty()) pen->TintRect(band, kShade, kFWBlack);
}

void DrawRenderRegion(FWDrawContext* pen, const FWRect& frame) {
  ImageOutputSpec settings;
  // kOutputRegion is a bit number in the flags, not a mask.
  if (!CameraOutput(GetViewElement(), &settings) || !(settings.outputFlags >> kOutputRegion & 1u)) return;
  FWRect region;
  RegionToPixels(settings, frame, &region);
  const FWColor saved = pen->SetForeColor(kFWBlack);
  pen->FrameRect(region);
  pen->SetForeColor(saved);
}

void DrawSpotCone(FWDrawContext* pen, const FWRect& area) {
  Element* e = GetViewElement();
  const LightElement* light = Light_Record(e);
  if (!light || light->type != kLightSpot) return;
  double a = ValueAtZero(e, 2000), b = ValueAtZero(e, 2010);
  // In range mode the first value is a distance inward from the outer angle: 10 with an outer
  // angle of 50 gives an inner angle of 40.
  if (light->flags[kLightRangeMode]) a = b - a;
  // Written as a negation so that an outer angle that is not a number is turned away too, before
  // the pen's colour is changed.
  if (!(b > 0)) return;
  const FWColor saved = pen->SetForeColor(kFWBlack);
  // Two infinite angles (or an infinite one in range mode) give no ratio.
  const double share = a / b;
  if (a > 0 && !std::isnan(share)) {
    FWRect inner = area;
    // The inset is worked out from the width: a share of 0.8 over 400 pixels gives 40. Capping the
    // share at 1 keeps the inner oval from growing past the outer one.
    inner.Inflate(-int((1 - std::min(share, 1.0)) * area.Width() / 2));
    if (!inner.IsEmpty()) pen->FrameOval(inner);
  }
  pen->FrameOval(area);
  pen->SetForeColor(saved);
}

// Points are stored in image pixels and go through the same scale and origin as the background, so
// they stay on the footage when the frame is fitted anew.
void DrawTrackedPoints(FWDrawContext* pen, const FWRect&, std::int32_t frameIndex) {
  Element* e = GetViewElement();
  CameraBackgroundServices* backgrounds = CameraBackgrounds::Get();
  if (!pen || !e || e->kind != kKindCamera || !backgrounds) return;
  const MatchMoveRecord* record = backgrounds->CameraMatchMove(e);
  if (!record || !record->booleans[kShowPoints] || frameIndex < 0) return;
  double sv = 1, sh = 1, ov = 0, oh = 0;
  GetViewElementImageScale(&sv, &sh);
  GetViewElementImageOrigin(&ov, &oh);
  // A negative size would turn the marker's rectangle inside out.
  const int size = std::clamp(record->size, 0, 1000);
  const FWColor saved = pen->SetForeColorRGB(record->colour[1], record->colour[2], record->colour[3]);
  for (const TrackingTarget& target : record->targets) {
    // A point tracked over fewer frames holds no position for later ones.
    if (std::size_t(frameIndex) >= target.points.size()) continue;
    const float* at = target.points[std::size_t(frameIndex)].values;
    const double x = oh + at[0] * sh, y = ov + at[1] * sv;
    // Has to come before ClampFloor, which cannot bring a value that is not a number into range.
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    const int h = ClampFloor(x), v = ClampFloor(y);
    const FWRect marker(h - size, v - size, h + size, v + size);
    if (target.selected)
      pen->PaintRect(&marker);
    else
      pen->FrameRect(marker);
    if (record->booleans[kShowNames] && target.name.Length()) {
      pen->MoveTo(h + size + 3, v + size + 3);
      pen->DrawString(std::string_view(target.name.CString(), target.name.Length()));
    }
  }
  pen->SetForeColor(saved);
}

bool CameraViewTrackMapping(const TWWindowView* view, std::int32_t* frame, double scale[2], double origin[2]) {
  if (!view || view->GetKind() != kCameraView || !view->RotoscopeHasPicture()) return false;
  *frame = view->GetRotoscopeFrame();
  // The helpers give the vertical value first, while index 0 of both arrays is horizontal; hence
  // the swapped addresses here and for the origin.
  GetViewElementImageScale(&scale[1], &scale[0]);
  GetViewElementImageOrigin(&origin[1], &origin[0]);
  return true;
}

namespace {

// Lets the field chart, which draws through a ViewPen, draw into a drawing context. The context is
// borrowed and must outlive this object.
class ContextPen final : public ViewPen {
 public:
  explicit ContextPen(FWDrawContext* pen) : pen_(pen) {}
  void SetColor(double r, double g, double b) override {
    // Components from 0 to 1 become bytes, rounded to the nearest: 0.5 gives 128. Values outside
    // the range are held at its ends.
    auto byte = [](double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    pen_->SetForeColorRGB(byte(r), byte(g), byte(b));
  }
  void MoveTo(int x, int y) override { pen_->MoveTo(x, y); }
  void LineTo(int x, int y) override { pen_->LineTo(x, y); }

 private:
  FWDrawContext* pen_;
};

}  // namespace

void DrawFieldChart(FWDrawContext* pen, const FWRect& frame) {
  if (!pen) return;
  const FWColor saved = pen->SetForeColor(kFWBlack);
  ContextPen lines(pen);
  FieldChart_Draw(lines, frame);
  pen->SetForeColor(saved);
}

bool ClipImageRects(const FWRect& bounds, FWRect* destination, FWRect* source) {
  // Works on copies, so a false result leaves both of the caller's rectangles as they were.
  FWRect d = *destination, s = *source;
  const double dw = d.Width(), dh = d.Height();
  if (dw <= 0 || dh <= 0 || !d.Intersects(bounds)) return false;
  // The extents are taken before any side moves. The later cuts would otherwise use an already
  // shortened rectangle and lose the proportion.
  const double sw = s.Width(), sh = s.Height();
  // With bounds 0 to 100, a destination from -50 to 150 and a source from 0 to 400, this moves the
  // source's left by 400 * 50 / 200 = 100. The next line brings its right to 300, so the scale
  // stays 2.
  if (d.left < bounds.left) s.left = std::int16_t(s.left + std::lround(sw * (bounds.left - d.left) / dw)), d.left = bounds.left;
  if (d.right > bounds.right) s.right = std::int16_t(s.right - std::lround(sw * (d.right - bounds.right) / dw)), d.right = bounds.right;
  if (d.top < bounds.top) s.top = std::int16_t(s.top + std::lround(sh * (bounds.top - d.top) / dh)), d.top = bounds.top;
  if (d.bottom > bounds.bottom) s.bottom = std::int16_t(s.bottom - std::lround(sh * (d.bottom - bounds.bottom) / dh)), d.bottom = bounds.bottom;
  *destination = d, *source = s;
  return true;
}

namespace {

struct LabelBox {
  FWRect box;
  FWDynamicString text;
};

std::int32_t TextWidth(const FWFontSpec& font, const FWString& text) {
  return FWGetTextWidth(font, text.CString(), std::int32_t(text.Length()));
}

// Erases first so that the text is readable over the picture. Text wider than its box sticks out
// about equally on both sides.
void DrawLabel(FWDrawContext* pen, const FWFontSpec& font, const LabelBox& label) {
  pen->EraseRect(&label.box);
  pen->FrameRect(label.box);
  const int h = label.box.left + (label.box.Width() - TextWidth(font, label.text)) / 2;
  pen->MoveTo(h, label.box.bottom - 2);
  pen->DrawString(std::string_view(label.text.CString(), label.text.Length()));
}

}  // namespace

void DrawPreviewTimeLabels(FWDrawContext* pen, const FWRect& frame, double time) {
  if (!pen) return;
  const FWColor fore = pen->SetForeColorRGB(0, 0, 0);
  const FWColor back = pen->SetBackColorRGB(255, 255, 255);
  const FWFontSpec font = pen->GetFont();
  std::int32_t ascent = 0, descent = 0, leading = 0;
  FWGetFontMetrics(font, ascent, descent, leading);
  // One pixel more than the text's height above and below.
  const int height = ascent + descent + 2;
  FWDynamicString timeTemplate, frameTemplate;
  timeTemplate.SetFromStringList(kPreviewLabelList, 1);
  frameTemplate.SetFromStringList(kPreviewLabelList, 2);
  const ProjectTime& t = gProjectTime;
  const int bottom = frame.bottom - 2;

  LabelBox left;
  // Measured on the template, not on the text drawn, so the box keeps its width while the time
  // runs.
  const int leftWidth = TextWidth(font, timeTemplate) + 3;
  const int leftStart = frame.left + (frame.Width() - leftWidth) / 2;
  left.box = FWRect(leftStart, bottom - height, leftStart + leftWidth, bottom);
  FormatTimecode(left.text, time, t.framesPerSecond, t.fields != 0);

  LabelBox right;
  const int frameWidth = TextWidth(font, frameTemplate);
  // The box is 3 wider than its template and starts 8 further in, so its right edge lies 5 inside
  // the frame's.
  const int rightStart = frame.right - (frameWidth + 8);
  right.box = FWRect(rightStart, bottom - height, rightStart + frameWidth + 3, bottom);
  // The frame number counts from the project's start time, while the timecode above is given the
  // time as it stands.
  FormatFrameFWStr(right.text, time - t.startTime, t.framesPerSecond, t.fields != 0, t.frameNumberOffset + 1);

  DrawLabel(pen, font, left);
  DrawLabel(pen, font, right);
  pen->SetForeColor(fore);
  pen->SetBackColor(back);
}

void DrawPreviewTimeLabelsGL(WShadeRec& record, const FWRect& frame, double time) {
  Engine3D::TriD_Engine* engine = record.GetEngine();
  if (!engine || !record.GetWindowPort()) return;
  // The context is owned here and freed on return; if none is made, the labels are skipped by the
  // null check in DrawPreviewTimeLabels.
  std::unique_ptr<FWDrawContext> pen(engine->NewDrawContext(record.GetWindowPort()));
  DrawPreviewTimeLabels(pen.get(), frame, time);
}

// The shade goes first so that it does not darken the lines drawn after it. With an empty frame
// nothing is drawn, not even the shade.
void ReblendFore::Draw(FWDrawContext* pen, const FWRect& portRect) {
  if (!pen) return;
  const FWRect frame = GetCameraImageFrame();
  if (frame.IsEmpty()) return;
  ShadeOutsideFrame(pen, portRect, frame);
  DrawRenderRegion(pen, frame);
  DrawSpotCone(pen, frame);
  DrawFieldChart(pen, frame);
  const TWWindowView* camera = FindTWWindowViewByKind(kCameraView);
  // The window counts footage frames from 1 and the tracked points from 0, so frame 1 reads index
  // 0.
  if (camera && camera->RotoscopeHasPicture()) DrawTrackedPoints(pen, frame, camera->GetRotoscopeFrame() - 1);
}

// Built on the first call and shared by every caller after that.
ReblendFore& TheReblendFore() {
  static ReblendFore instance;
  return instance;
}
