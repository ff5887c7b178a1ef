#pragma once
// The device half of a drawing context: where its pixels are (a window's
// surface, an image's memory, or nothing), how coordinates reach them, and
// the drawing state (colours, font, clip, pen).  Its owner, FWDrawContext,
// turns interface units into the device pixels this record addresses.
#include <cstdint>
#include <optional>

#include "base/fw_rect.h"
#include "framework/draw/font_spec.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/raster.h"
#include "framework/window_system.h"

class FWWindow;
class ImageBuffer;

class CWin32DCStuff {
 public:
  // How the device was obtained: from a window (drawing shows at once), made
  // for off-screen images, or handed in by a paint (shown when it ends).
  enum Kind : std::int32_t { kWindowDevice = 0, kMemoryDevice = 1, kCallerDevice = 2 };

  // No device.
  CWin32DCStuff();
  explicit CWin32DCStuff(FWWindow* window);
  // A paint's device: drawing is limited to the area being painted.
  CWin32DCStuff(FWWindow* window, const FWPixelRect& paintArea);
  explicit CWin32DCStuff(ImageBuffer* buffer);
  // A native window without a framework window of its own (the 3-D display
  // windows): coordinates are those of its parent's framework window.
  explicit CWin32DCStuff(FWNativeWindow handle);
  virtual ~CWin32DCStuff();
  CWin32DCStuff(const CWin32DCStuff&) = delete;
  CWin32DCStuff& operator=(const CWin32DCStuff&) = delete;

  // An image's pixels become the device for one operation.
  void SelectBuffer(ImageBuffer* buffer);
  void DeselectBuffer();

  bool HasDevice() const;
  // The device's pixels, clipped to the clip region and, during a paint, to
  // the painted area; invalid without a device.
  FWRaster Raster() const;
  // Marks device pixels of a window drawn outside a paint for showing.
  void Present(const FWPixelRect& area) const;
  // The framework window whose drawing origin and scale apply, or null.
  FWWindow* OriginWindow() const;

  FWColor foreColor = FWColor::RGB(0, 0, 0, 0);
  FWColor backColor;
  FWFontSpec font;
  FWRect clipRect;
  bool clipSet = false;
  std::optional<FWPixelRect> clipRegion;  // device pixels
  std::int16_t penV = 0;
  std::int16_t penH = 0;
  FWPenMode penMode = FWPenMode::kCopy;
  Kind kind = kWindowDevice;
  FWNativeWindow nativeWindow = 0;
  ImageBuffer* selected = nullptr;
  std::int32_t offsetH = 0;
  std::int32_t offsetV = 0;

 private:
  FWWindow* window_ = nullptr;
  std::optional<FWPixelRect> paintArea_;
};
