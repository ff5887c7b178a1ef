#pragma once
// View record geometry: the mappings between window pixels and the world
// in every view kind, fitting, zooming, snapping, and the view handed to a
// display engine as its camera.  The record's own operations are declared
// with it (animator/display/drawing/view_record.h) and defined here.
#include <cstdint>

#include "animator/channels/view_projection_services.h"
#include "animator/display/drawing/display_services.h"
#include "animator/display/drawing/view_record.h"
#include "animator/views/TriD/trid_engine.h"

// The view values the mappings read, as separate values.
struct ViewMapParameters {
  double originX = 0, originY = 0;          // plane x at the left edge, y at the bottom
  double visibleWidth = 0, visibleHeight = 0;
  double scale = 1, aspect = 1;
  double offsetVertical = 0, offsetHorizontal = 0;  // in pixels
  std::int32_t kind = 3;
};

ViewMapParameters ViewMapParametersOf(const ViewRecord& view);
// Window to plane, each result rounded to the roundest decimal within half a
// pixel.
void MapWindowToPlane(const ViewMapParameters& p, double px, double py, double* a, double* b);
void MapPlaneToWindow(const ViewMapParameters& p, double a, double b, double* px, double* py);
// Camera views: the point is in camera coordinates.
void MapWindowToPoint(const ViewMapParameters& p, double px, double py, double point[3]);
void MapPointToWindow(const ViewMapParameters& p, const double point[3], double* px, double* py);

// Snaps the coordinates the view kind shows (kinds 1 to 7), halves up; an
// axis whose spacing is not positive and finite is left as it is.
void SnapPointToGrid(const ViewRecord& view, const double origin[3], const double spacing[3], double point[3]);
// Lowers the minima and raises the maxima of a box (min x, y, max x, y).
void Box2DAddPoint(float box[4], float x, float y);

// The engine's camera set from the view; near and far are left as they were.
void SetEngineCameraFromView(const ViewRecord& view, Engine3D::TriD_Engine* engine);

// The program-wide minimum camera distance: the near distance of camera
// views (0.1 by default).
double GetViewMinimumValue();
void SetViewMinimumValue(double value);

// The views' point projection for the layers that only know the record.
class ViewRecordProjection : public ViewProjectionServices {
 public:
  bool View_ProjectPoint(ViewRecord* view, const double point[3], double* h, double* v) override;
};

// The render hand-off's question about the minimum camera distance.
class ViewMinimumRenderServices : public DisplayRenderServices {
 public:
  double GetViewMinimumValue() override;
};
