#pragma once
// Drawing targets of the display engines: a view inside a window, or an
// off-screen image.  A port knows the engine that draws into it, so 2-D
// drawing on the port goes through the engine.  The texel filter is the
// other small interface of the namespace.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fw_rect.h"
#include "framework/view.h"

class FWDrawContext;
class FWWindow;
class ImageBuffer;

namespace Engine3D {

class TriD_Engine;

class TriD_EnginePort {
 public:
  TriD_EnginePort() = default;
  // The engine drawing into the port forgets it.
  virtual ~TriD_EnginePort();
  TriD_EnginePort(const TriD_EnginePort&) = delete;
  TriD_EnginePort& operator=(const TriD_EnginePort&) = delete;

  // In the window's coordinates; an off-screen port's are the image's.
  FWRect GetBounds() const { return bounds_; }
  void SetBounds(const FWRect& bounds) { bounds_ = bounds; }
  TriD_Engine* GetEngine() const { return engine_; }
  // Set by the engine's constructor (and cleared by its destructor).
  void SetEngine(TriD_Engine* engine) { engine_ = engine; }

 private:
  FWRect bounds_;
  TriD_Engine* engine_ = nullptr;
};

class TriD_WindowPort : public TriD_EnginePort, public FWView {
 public:
  // Attaches the view to the window and takes its content rectangle.
  explicit TriD_WindowPort(FWWindow* window);
  ~TriD_WindowPort() override;
  // The port's bounds and the view's frame move together.
  void SetFrame(const FWRect& frame) override;
};

class TriD_OffscreenPort : public TriD_EnginePort {
 public:
  // The image stays the caller's and must outlive the port.
  explicit TriD_OffscreenPort(ImageBuffer* image);
  ImageBuffer* GetImage() const { return image_; }

 private:
  ImageBuffer* image_;
};

// A 2-D drawing context through the port's engine; null without one.  The
// caller deletes it.
FWDrawContext* GetPortDrawContext(TriD_EnginePort* port);

// One named setting of a texel filter.
struct TriD_FilterSetting {
  std::int32_t key = 0;
  double value = 0.0;
  bool operator==(const TriD_FilterSetting&) const = default;
};
using TriD_FilterSettings = std::vector<TriD_FilterSetting>;

// Converts texels while a texture prepares its pixels.
class TriD_TexelFilter {
 public:
  virtual ~TriD_TexelFilter() = default;
  // Channel mode 0: bytes red, green, blue, alpha; 1: alpha, red, green, blue.
  virtual std::uint32_t Filter(int channelMode, std::uint32_t texel) = 0;
  virtual TriD_FilterSettings GetSettings() = 0;
};

}  // namespace Engine3D
