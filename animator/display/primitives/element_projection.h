#pragma once
// Where an element's position and its rotation vector stand in a view's
// window: the inverse of the views' window-to-world mapping, for the camera
// and light dialogs.
struct Element;
struct ViewRecord;

// The window point of the element's position (channel 1010) taken through
// its fifth cached matrix (M5).  False without the channel, and in a camera
// view for a point not farther than the near limit (GetViewMinimumValue).
bool Element_ProjectPosition(const ViewRecord& view, const Element* element, float* x, float* y);
// The same for the rotation vector (channel 1100) read as a point.
bool Element_ProjectRotationPoint(const ViewRecord& view, const Element* element, float* x, float* y);
