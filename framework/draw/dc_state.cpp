/*
 * Works out where a drawing context's pixels are and builds a clipped raster over them. The
 * constructors choose the kind of device, HasDevice tests it again at each use, and Raster and
 * Present do nothing useful until that test passes. A memory device needs an image selected first.
 */
#include "framework/draw/dc_state.h"

#include "framework/draw/image_buffer.h"
#include "framework/window.h"

CWin32DCStuff::CWin32DCStuff() : backColor(FWGetStandardColor(0).WithAlpha(0)) {}

CWin32DCStuff::CWin32DCStuff(FWWindow* window) : CWin32DCStuff() {
  window_ = window;
  nativeWindow = window ? window->GetNativeWindow() : 0;
}

CWin32DCStuff::CWin32DCStuff(FWWindow* window, const FWPixelRect& paintArea) : CWin32DCStuff(window) {
  kind = kCallerDevice;
  paintArea_ = paintArea;
}

// Only the offsets are taken from the buffer here; HasDevice stays false until SelectBuffer is
// called.
CWin32DCStuff::CWin32DCStuff(ImageBuffer* buffer) : CWin32DCStuff() {
  kind = kMemoryDevice;
  if (buffer) {
    offsetH = -buffer->GetRect().left;
    offsetV = -buffer->GetRect().top;
  }
}

CWin32DCStuff::CWin32DCStuff(FWNativeWindow handle) : CWin32DCStuff() {
  nativeWindow = handle;
  if (!FWHasWindowSystem() || !handle) return;
  FWWindowSystem& ws = FWGetWindowSystem();
  // This is the parent's origin seen from the child: for a child 30 pixels from its parent's left
  // edge, corner.x is -30, which turns parent coordinates into the child's pixels.
  const FWPixelPoint corner = ws.MapPoint(ws.ParentOf(handle), handle, {0, 0});
  offsetH = corner.x;
  offsetV = corner.y;
}

CWin32DCStuff::~CWin32DCStuff() { DeselectBuffer(); }

void CWin32DCStuff::SelectBuffer(ImageBuffer* buffer) {
  if (!buffer) return;
  selected = buffer;
  offsetH = -buffer->GetRect().left;
  offsetV = -buffer->GetRect().top;
}

void CWin32DCStuff::DeselectBuffer() { selected = nullptr; }

bool CWin32DCStuff::HasDevice() const {
  if (kind == kMemoryDevice) return selected && selected->HasPixels();
  // The native window can be destroyed while this record still holds its handle, so its existence
  // is asked for each time.
  return nativeWindow != 0 && FWHasWindowSystem() && FWGetWindowSystem().WindowExists(nativeWindow);
}

FWRaster CWin32DCStuff::Raster() const {
  FWRaster raster;
  if (!HasDevice()) return raster;
  if (kind == kMemoryDevice) {
    raster = selected->Raster();
  } else {
    const FWSurface s = FWGetWindowSystem().GetSurface(nativeWindow);
    raster = FWRaster(s.pixels, s.width, s.height, s.rowBytes);
  }
  if (clipRegion) raster.ClipTo(*clipRegion);
  if (paintArea_) raster.ClipTo(*paintArea_);
  return raster;
}

void CWin32DCStuff::Present(const FWPixelRect& area) const {
  // A paint's drawing is shown once, by the window system when the paint ends.
  if (kind == kWindowDevice && !area.IsEmpty() && HasDevice()) FWGetWindowSystem().PresentSurface(nativeWindow, area);
}

// For a bare native handle the parent supplies the origin, matching the offsets its constructor
// measured from that same parent.
FWWindow* CWin32DCStuff::OriginWindow() const {
  if (window_) return window_;
  if (kind == kMemoryDevice || !nativeWindow || !FWHasWindowSystem()) return nullptr;
  return FWFindWindow(FWGetWindowSystem().ParentOf(nativeWindow));
}
