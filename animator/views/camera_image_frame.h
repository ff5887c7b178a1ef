#pragma once
// The camera window's image frame: the region of its view area that shows the
// output image of the element looked through, the geometry that fits it,
// and the overlays drawn around and over it.  Empty until it is fitted.
#include <cstdint>

#include "animator/views/front_layer_proc.h"
#include "base/fw_rect.h"

class FWDrawContext;
class WShadeRec;

FWRect GetCameraImageFrame();
void SetCameraImageFrame(const FWRect& frame);

// The output image size of the view element: a camera's output settings
// (a quarter of the width for a four-quarter panorama), a shadow-mapped
// light's map size, 640 x 640 for other lights, 640 x 480 for anything else.
// Sizes below 1 count as 1, so every frame is finite.
void GetViewElementImageSize(std::int32_t* width, std::int32_t* height);
// The pixel aspect of a camera's output (1 for a panorama and for anything
// that is not a camera).
double GetViewPixelAspect();
// The program-wide switch that leaves the pixel aspect out of the frame.
bool& IgnorePixelAspect();
// Fits an image of the size into the area, 20 inside on the sides that
// limit it and centred on the others; false, with the frame unchanged, when
// neither fits.
bool FitImageFrame(double width, double height, const FWRect& area, FWRect* frame);
// The view element's lens and the image offsets of a camera's output.
void GetViewElementLensAndOffset(double* offsetX, double* offsetY, double* lens);
// Where the view element's background image lies in the image frame: the
// frame's share of each image pixel (vertical, horizontal) and the frame
// point of image pixel (0, 0).  A camera's background source (a rotoscope
// layer) places its image itself; anything else fills the frame.  Images
// below one pixel count as one pixel.
void GetViewElementImageScale(double* vertical, double* horizontal);
void GetViewElementImageOrigin(double* vertical, double* horizontal);
bool ViewElementHasRenderRegion();
// Darkens the area outside the frame: four bands at 120/255 towards black,
// the top and bottom ones between the frame's sides only.
void ShadeOutsideFrame(FWDrawContext* pen, const FWRect& area, const FWRect& frame);
// The output settings' render region, mapped into the frame, framed in black.
void DrawRenderRegion(FWDrawContext* pen, const FWRect& frame);
// A spot light's cone and its outer angle as two ellipses over the area.
void DrawSpotCone(FWDrawContext* pen, const FWRect& area);
// The tracking points of a match-moved camera at a source frame (0 for the
// first), each framed as a square in the record's colour with its name
// beside it when names are shown, filled when it is selected.  A point that
// holds no position for the frame is left out.
void DrawTrackedPoints(FWDrawContext* pen, const FWRect& frame, std::int32_t frameIndex);
// The camera window's footage for its track points: the source frame it
// shows (1 for the first) and window = image x scale + origin, as the
// points are drawn; false for another window or one without a picture.
class TWWindowView;
bool CameraViewTrackMapping(const TWWindowView* view, std::int32_t* frame, double scale[2], double origin[2]);
// The field chart over the frame, in the pen's lines.
void DrawFieldChart(FWDrawContext* pen, const FWRect& frame);
// Clips the destination to the bounds and moves the source's sides in
// proportion; false when nothing of the destination lies inside or it has
// no extent.
bool ClipImageRects(const FWRect& bounds, FWRect* destination, FWRect* source);

// The time of a preview frame under the image frame: the timecode in a box
// centred over the frame's bottom, the frame number in a box near its right
// edge, black on white (the pen's colours put back).  The boxes are as wide
// as the templates of 'STR#' 25113.  The GL form draws through the shading
// record's engine.
inline constexpr int kPreviewLabelList = 25113;
void DrawPreviewTimeLabels(FWDrawContext* pen, const FWRect& frame, double time);
void DrawPreviewTimeLabelsGL(WShadeRec& record, const FWRect& frame, double time);

// The camera window's overlay: the shade outside the frame, the render
// region, a spot light's cone, the field chart and, over the rotoscope's
// picture, the tracking points at its frame.
class ReblendFore : public FrontLayerProc {
 public:
  void Draw(FWDrawContext* pen, const FWRect& portRect) override;
};
ReblendFore& TheReblendFore();
