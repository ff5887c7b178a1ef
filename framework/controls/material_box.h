#pragma once
// The material box: a 63 x 63 shaded ball of a surface inside a black frame,
// drawn a few rows at a time while its window is idle so that editing stays
// responsive; a new swatch restarts the rendering from the top row.  Drops
// onto the box go to the handler its owner gives it.
#include <cstdint>
#include <memory>

#include "framework/drop_areas.h"
#include "framework/view.h"

class FWDrawContext;
class FWDragBundle;
class FWWindow;
class ImageBuffer;

// What the ball shows of a surface, in the framework's own terms (colour
// components 0..1): the owner converts its material into it.
struct FWSwatchShading {
  float diffuse[3] = {0.8f, 0.8f, 0.8f};
  float diffuseAmount = 1;
  float ambient[3] = {0, 0, 0};
  float ambientAmount = 0;
  float specular[3] = {1, 1, 1};
  float specularAmount = 0;
  float shininess = 20;
  float luminance[3] = {0, 0, 0};
  float luminanceAmount = 0;
  // 0 opaque, 1 clear: the background shows through.
  float transparency = 0;
};

class FWMaterialBoxDrop {
 public:
  virtual ~FWMaterialBoxDrop() = default;
  virtual bool CanAccept(FWDragBundle* bundle) = 0;
  virtual bool Drop(FWDragBundle* bundle, FWView* box) = 0;
};

// The clock the box measures its idle budget on, in nanoseconds.
using FWMaterialBoxClock = std::uint64_t (*)();

constexpr int kMaterialBoxSize = 63;

struct FWSwatchTerms;

class FWMaterialBox : public FWView, public FWDragReceiver {
 public:
  FWMaterialBox(FWWindow* window, const FWRect& frame);
  ~FWMaterialBox() override;

  void Draw(FWDrawContext* context) override;
  bool DoMouseDown(FWEvent* event) override;
  void Drop(FWDragBundle* bundle) override;

  void SetDropHandler(FWMaterialBoxDrop* handler) { drop_ = handler; }
  FWMaterialBoxDrop* DropHandler() const { return drop_; }
  // The surface and the background colour (0xAARRGGBB); the ball is
  // rendered again from its first row.
  void SetSwatch(const FWSwatchShading& shading, std::uint32_t background);
  // Renders rows until done or until the budget (milliseconds) is spent;
  // true while rows are left.  Rows rendered are drawn into the window.
  bool RenderSlice(std::int32_t milliseconds);
  bool IsComplete() const { return nextRow_ >= kMaterialBoxSize; }
  // The display option of the box's menu and its background colour.
  void SetDisplayOption(std::int32_t option, std::uint32_t background);
  std::int32_t DisplayOption() const { return option_; }
  std::uint32_t Background() const { return background_; }
  // The rendered image (rows not rendered yet hold the background), null
  // when it could not be made.
  const ImageBuffer* GetSwatchImage() const { return image_.get(); }

  // Tests drive the budget's clock; null gives the monotonic one back.
  static void SetClock(FWMaterialBoxClock clock);

 private:
  void RenderRow(int y);
  void DrawImage(FWDrawContext* context);

  std::unique_ptr<ImageBuffer> image_;
  std::unique_ptr<FWSwatchTerms> terms_;
  FWSwatchShading shading_;
  std::uint32_t background_ = 0xff808080u;
  std::int32_t option_ = 1;
  int nextRow_ = kMaterialBoxSize;
  FWMaterialBoxDrop* drop_ = nullptr;
};

// Made with the frame of the placeholder view as its last sub-view, with the
// item id; null without such a view.
FWMaterialBox* CreateMaterialBoxIn(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId);

// One pixel of the shaded ball (0xAARRGGBB) at column x, row y of the 63 x 63
// square; the background outside the disc.
std::uint32_t MaterialBoxPixel(const FWSwatchShading& shading, std::uint32_t background, int x, int y);
