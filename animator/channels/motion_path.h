#pragma once
// The motion paths of an element as the views show them: the bounding box of
// a path (fit to view and framing include the whole path) and picking a key
// of a path, or a tangent handle of the current key.
//
// Path 1 is the position (mode bits 0-3: channel 1010, or 1030, 1040, 1050),
// path 2 the rotation (bits 4-7: 1100, or 1240, 1250, 1260); the second
// point (bits 8-11: 1020, or 1060, 1070, 1080) is added to every point.  A
// missing curve counts as 0.  Matrices are row-vector transforms.
#include <cstdint>

struct CurveBlock;
struct CurveKey;
struct Element;
struct ViewRecord;
namespace Atlas {
struct Matrix4;
}

// The box of a path; false when the element has no such path or no frame of
// it lies in the project.
bool MotionPath_Bounds(Element* element, int path, const Atlas::Matrix4* matrix, double min[3], double max[3]);
// The frames to sample: the curves' key range, extended to the project's ends
// on a side that does not hold, and their frame tables; last is one past the
// last frame.  False when no frame lies in the project.
bool MotionPath_FrameRange(const CurveBlock* x, const CurveBlock* y, const CurveBlock* z, const CurveBlock* sx,
                           const CurveBlock* sy, const CurveBlock* sz, int32_t* first, int32_t* last);
bool MotionPath_SampledBounds(CurveBlock* x, CurveBlock* y, CurveBlock* z, CurveBlock* sx, CurveBlock* sy,
                              CurveBlock* sz, const Atlas::Matrix4* matrix, double min[3], double max[3]);
// The box of the current key and its two tangent handles.
bool MotionPath_HandleBounds(CurveBlock* x, CurveBlock* y, CurveBlock* z, CurveBlock* sx, CurveBlock* sy,
                             CurveBlock* sz, const Atlas::Matrix4* matrix, double min[3], double max[3]);
// 1 with the key's 1-based index when a key lies within 3 pixels of the pick
// point on both axes, else 0.
int32_t MotionPath_HitKeys(CurveBlock* x, CurveBlock* y, CurveBlock* z, CurveBlock* sx, CurveBlock* sy,
                           CurveBlock* sz, ViewRecord* view, double px, double py, const Atlas::Matrix4* matrix,
                           int32_t* index);
int32_t MotionPath_HitKey(CurveKey* kx, CurveKey* ky, CurveKey* kz, CurveBlock* sx, CurveBlock* sy, CurveBlock* sz,
                          const Atlas::Matrix4* matrix, ViewRecord* view, double px, double py);
// 2 for the out handle, 3 for the in handle of the current key, 0 for none;
// the current key's 1-based index on a hit.
int32_t MotionPath_HitCurrentKeyHandles(CurveBlock* x, CurveBlock* y, CurveBlock* z, CurveBlock* sx,
                                        CurveBlock* sy, CurveBlock* sz, ViewRecord* view, double px, double py,
                                        const Atlas::Matrix4* matrix, int32_t* index);
int32_t MotionPath_HitKeyHandles(CurveKey* kx, CurveKey* ky, CurveKey* kz, CurveBlock* sx, CurveBlock* sy,
                                 CurveBlock* sz, const Atlas::Matrix4* matrix, ViewRecord* view, double px,
                                 double py);
// The untransformed point of the keys: their values (0 for a missing key)
// plus the second point at the x key's frame.
void MotionPath_KeyPoint(const CurveKey* kx, const CurveKey* ky, const CurveKey* kz, CurveBlock* sx, CurveBlock* sy,
                         CurveBlock* sz, double p[3]);
// The out handle (point + out tangents / 3) or the in handle (point - in
// tangents / 3) of the keys, walking past flat keys; false when the x key
// found has no neighbour on that side, or the handle lies beyond a float's
// range or is no number.
bool MotionPath_KeyHandle(CurveKey* kx, CurveKey* ky, CurveKey* kz, const double point[3], bool out,
                          double handle[3]);
// Whether b - a, cut to a whole number toward zero, is at most the tolerance
// in size.
bool PickWithin(float a, float b, float tolerance);
