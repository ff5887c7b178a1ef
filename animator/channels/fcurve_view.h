#pragma once
// The function-curve view's state as the path window keeps it: the
// rectangle of the curve side, the list beside it, the splitter, the focus,
// the display options, both axes' scales and offsets, the grid and snap
// steps, the selections, the edited channel, the colours, the channels
// shown together and the off-screen images the graph is composed in.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/fcurve_set.h"
#include "base/fw_rect.h"
#include "framework/draw/fw_color.h"

struct Channel;
struct CurveBlock;
struct CurveKey;
class FWDrawContext;
class ImageBuffer;

enum FCurveAxis : std::int32_t { kCurveAxisValue = 1, kCurveAxisTime = 2, kCurveAxesBoth = 3 };
enum FCurveFocus : std::int32_t { kCurveFocusList = 1, kCurveFocusCurves = 2 };

// displayFlags bits: what the graph draws.
enum FCurveOption : std::uint32_t {
  kCurveGrid = 1u << 0,            // grid lines and the two axes
  kCurveRulers = 1u << 1,
  kCurveReference = 1u << 2,       // the reference curve
  kCurveVelocity = 1u << 3,        // first derivative of the edited curve
  kCurveAcceleration = 1u << 4,    // second derivative
  kCurveTimeBand = 1u << 5,        // the time selection
  kCurveValueBand = 1u << 6,       // the value selection
  kCurveTimeLines = 1u << 7,       // time markers and the current time
  kCurveOtherChannels = 1u << 8,   // the set's other shown channels
  kCurveSnapToGrid = 1u << 9,      // drags snap to the grid steps
};
constexpr std::uint32_t kCurveDefaultOptions = kCurveGrid | kCurveRulers | kCurveVelocity | kCurveAcceleration |
                                               kCurveTimeLines | kCurveOtherChannels | kCurveSnapToGrid;

// The colours by use, in the order the state keeps them.
enum FCurveColour : std::int32_t {
  kColourBackground, kColourGrid, kColourCurve, kColourFrameCurve, kColourLabels, kColourVelocity,
  kColourAcceleration, kColourReference, kColourHandles, kColourKeys, kColourCurrentTime, kColourTimeBand,
  kColourValueBand, kColourRulerInk, kColourRulerPaper, kCurveColourCount
};

struct FCurveView {
  FWRect rect;      // the whole curve side of the view
  FWRect listRect;  // the channel list
  FWRect curveRect; // the graph, its rulers included, in window coordinates
  std::int32_t focus = kCurveFocusList;
  std::int32_t splitter = 100;  // the list's right edge, from the view's left edge
  std::uint32_t displayFlags = kCurveDefaultOptions;
  // -1 the time ruler's default style, else the time marker whose style it takes.
  std::int32_t rulerMarker = -1;
  // Pixels per second and per value unit (values grow upward), and the
  // pixel offsets of time 0 and value 0 from the graph's left and bottom
  // edges.
  double timeScale = 100, valueScale = 100;
  double timeOffset = 0, valueOffset = 0;
  // Grid lines every step, drawn at least min pixels apart; snapping with
  // Caps Lock alone uses the snap steps.  Steps and divisions stay positive.
  double timeGridStep = 1.0 / 30, valueGridStep = 1.0 / 30;
  double timeGridMinPixels = 10, valueGridMinPixels = 10;
  double timeSnapStep = 1.0 / 30, valueSnapStep = 1.0 / 30;
  std::int32_t rulerDivisions = 10;  // minor divisions per labelled one of the value ruler
  std::int32_t rulerTickStyle = 2;
  // The time and value selections.
  double timeFrom = 0, timeTo = 9.96667;
  double valueFrom = 0, valueTo = 100;
  Channel* active = nullptr;  // the edited channel; nothing of it is drawn without one
  double channelScale = 1.0;  // its display scale, from its entry in the set
  // A snapshot of the edited curve drawn as a grey ghost: taken when the
  // channel is chosen and by the reference menu.
  std::shared_ptr<CurveBlock> reference;
  // What copy, cut and paste exchange; emptied when another channel is
  // edited.  Shared by copies of the state, as the images are.
  std::shared_ptr<CurveBlock> clipCurve;
  FWColor colors[kCurveColourCount] = {
      FWColor::RGB(160, 160, 160), FWColor::RGB(100, 100, 100), FWColor::RGB(220, 220, 220),
      FWColor::RGB(255, 255, 255), FWColor::RGB(0, 0, 0),       FWColor::RGB(255, 100, 100),
      FWColor::RGB(100, 100, 255), FWColor::RGB(60, 60, 60),    FWColor::RGB(0, 0, 255),
      FWColor::RGB(255, 0, 0),     FWColor::RGB(255, 0, 0),     FWColor::RGB(160, 140, 140),
      FWColor::RGB(140, 140, 160), FWColor::RGB(70, 70, 70),    FWColor::RGB(220, 220, 220)};
  FCurveSet curveSet;
  std::int32_t dragMarker = -1;
  bool buffersBuilt = false;  // the off-screen images exist
  // The background layers and the composed graph, the size of curveRect.
  // Copies of the state share them: they are caches of what it draws.
  std::shared_ptr<ImageBuffer> background, image;
};

// Every field to its first value; the rectangles, the splitter and the
// focus, which the window lays out, stay.
void FCurveView_Reset(FCurveView& view);
// Takes the graph rectangle and makes both images of its size anew.
void FCurveView_SetBounds(FCurveView& view, const FWRect& bounds);

// The mapping: image column of a time, image row of a value at a display
// scale, and a window point's time and value (the edited channel's scale).
// Inline: drawing maps a value for every column of every curve.
inline double FCurveView_TimeX(const FCurveView& view, double time) { return view.timeScale * time + view.timeOffset; }
inline double FCurveView_ValueY(const FCurveView& view, double value, double scale) {
  return view.curveRect.Height() - view.valueOffset - view.valueScale * scale * value;
}
double FCurveView_PointToTime(const FCurveView& view, FWPoint point);
double FCurveView_PointToValue(const FCurveView& view, FWPoint point);

// The value between frames as the animation plays it.
double FCurveView_FrameSampled(CurveBlock* curve, double t);
// From the key point to the end of a Bezier key's 30-pixel handle along an
// angle in degrees of value per second, toward later times (sign 1) or
// earlier ones (-1); false when the angle gives no direction.
bool FCurveView_BezierHandleEnd(const FCurveView& view, double degrees, int sign, double* dx, double* dy);
// From a speed key's point to the later end of its 30-pixel slope handle.
void FCurveView_SpeedHandle(const CurveKey* key, double* dx, double* dy);

// The pixel spacing of grid lines: |step x scale|, raised to a whole
// multiple of itself of at least `minPixels` (when that is 2 or more), and
// never below one pixel; 0 (no lines) when not a finite number.
double FCurveView_GridSpacing(double step, double scale, double minPixels);
// Where lines every `spacing` pixels from `origin` are counted from: the
// origin itself, or, when it lies so far out that the count of spacings to
// the pixels has no whole numbers left (adding one to it changes nothing),
// the origin moved by whole spacings to within one spacing of 0.
double FCurveView_GridOrigin(double origin, double spacing);

// The curve the view edits for a channel: the speed curve of a channel at
// constant speed, else its main value curve; null without one.
CurveBlock* Channel_EditCurve(Channel* channel);

// What the time lines show, handed in by the window that knows the markers.
struct FCurveTimeLines {
  double current = 0;
  std::vector<double> markers;  // drawn when shown
  bool markersShown = false;
};
// Draws the time ruler into a strip: start time at its left edge, pixels
// per second, the marker style (-1 the default).
using FCurveTimeRuler = std::function<void(FWDrawContext& context, const FWRect& strip, double start, double scale,
                                           std::int32_t marker)>;

// The background layers into the background image.
void FCurveView_RenderBackground(FCurveView& view);
// The graph into the image: the background, the edited channel's layers and
// the time lines; nothing without an image.
void FCurveView_Render(FCurveView& view, const FCurveTimeLines& lines);
// The rulers into the image (option bit 1), then the image into the context
// at curveRect.
void FCurveView_Blit(FWDrawContext& context, FCurveView& view, const FCurveTimeRuler& timeRuler);
void FCurveView_RenderAndBlit(FWDrawContext& context, FCurveView& view, const FCurveTimeLines& lines,
                              const FCurveTimeRuler& timeRuler);
// The extents of a curve's values: frame-sampled over the image's columns;
// of the edited curve and of a channel's, times a scale (0 and 0 without a
// channel).
void FCurveView_FrameValueExtent(const FCurveView& view, CurveBlock* curve, double* minimum, double* maximum);
void FCurveView_CurrentValueExtent(const FCurveView& view, double* minimum, double* maximum);
void FCurveView_ChannelValueExtent(const FCurveView& view, Channel* channel, double scale, double* minimum,
                                   double* maximum);

// The value ruler's pieces.
// Minor tick length by style, divisions and tick index.
std::int32_t Ruler_TickLength(std::int32_t style, std::int32_t divisions, std::int32_t index);
// A ruler number: k, M and G forms of string list 30008 above 1000.
std::string Ruler_FormatNumber(double x, std::int32_t precision);
// A horizontal ruler into the strip: ticks every step of `perUnit` pixels
// from the zero position, labelled without overlap.
void Ruler_Draw(FWDrawContext& context, std::int32_t tickStyle, std::int32_t divisions, const FWRect& strip,
                std::int32_t length, double perUnit, double zero, double step, double minSpacing);

// Zoom kind 0 multiplies the axes' scales by the factor about a point of
// the curve area (window coordinates), keeping the time and value under it
// in place; factors that are not positive and finite zoom nothing.  Kind 1
// is the drag zoom (FCurveView_DragZoomStep), 2 fits the curves of every
// listed channel, 3 those of the edited one.
void FCurveView_Zoom(FCurveView& view, std::int32_t kind, double factor, FWPoint point, std::int32_t axes);
// One step of a drag zoom: the scales at the press times |d| / 40 + 1 (its
// inverse for a negative distance), the graph's centre kept in place.
void FCurveView_DragZoomStep(FCurveView& view, double pressTimeScale, double pressValueScale, int dx, int dy,
                             std::int32_t axes);
