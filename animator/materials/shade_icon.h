#pragma once
// A small preview ball of a surface material: a sphere shaded with the
// material's colours, highlight, mirror, transparency and edge settings over
// a chosen background, from five 64 x 64 tables of the ball's shape (four
// resources, shade_tables_encoder.h, and the lighting computed here) and a
// fixed-point shading of the material's settings.  It is built a few rows
// at a time; the three powers per pixel can be cached between renderings
// while their exponents stay the same.
//
// The material attribute record's fields it reads: surface colour1, ambient
// colour2, specular colour3 (alpha: the tint limit), highlight exponent
// real14, filter colour18 (alpha: the opacity), mirror brightness real22,
// mirror colour26 (alpha: the amount), additive colour30 (alpha: the
// self-blend), edge exponent real34, edge filter colour42, light filter
// colour46, diffuse exponent reals50[0], highlight level reals50[1], mirror
// edge amount reals50[2], edge mix reals50[3], option bits flags2, back
// colour80, mirror edge exponent reals92[0].
#include <cstdint>
#include <memory>

#include "animator/scene/material_attributes.h"
#include "base/color.h"
#include "base/fw_rect.h"

class FWWindow;
class ImageBuffer;

class MShadeIcon {
 public:
  static constexpr int kSize = 63;
  using PixelHook = void (*)(void* context, int x, int y);

  // Renders for up to 90 ticks and draws; never throws (no image when
  // memory is short).
  MShadeIcon(FWWindow* window, const FWRect& rect, bool caches);
  virtual ~MShadeIcon();
  MShadeIcon(const MShadeIcon&) = delete;
  MShadeIcon& operator=(const MShadeIcon&) = delete;

  void SetMaterial(const MaterialAttributes& material, const Atlas::ColorARGB& ambientLight);
  // Kinds 1 black and white checks, 2 grey checks, 3 black, 4 white, 5 the colour.
  void SetBackground(std::int32_t kind, const Atlas::ColorARGB& colour);
  void SetPixelHook(PixelHook hook, void* context) { hook_ = hook, hookContext_ = context; }
  // Renders rows until the budget has passed or the ball is done; false
  // without an image or with nothing left.
  bool RenderSome(std::uint32_t ticks);
  // RenderSome, and a draw when it rendered.
  bool Step(std::uint32_t ticks);
  void Draw();
  void DrawAt(const FWRect& rect);
  void Clear();

  ImageBuffer* Image() const { return image_.get(); }
  std::int32_t NextRow() const { return nextRow_; }
  // The background pixel (0xAARRGGBB) of (x, y) for the current kind.
  std::uint32_t Background(int x, int y) const;

 private:
  struct Cache;
  struct Prepared;
  void Restart();
  void RenderRow(int y, const Prepared& p);

  FWWindow* window_;
  FWRect rect_;
  std::unique_ptr<ImageBuffer> image_;
  MaterialAttributes material_;
  Atlas::ColorARGB ambientLight_{255, 0, 0, 0};
  std::int32_t nextRow_ = 0;
  std::int32_t backgroundKind_ = 1;
  Atlas::ColorARGB backgroundColour_{255, 0, 0, 0};
  PixelHook hook_ = nullptr;
  void* hookContext_ = nullptr;
  std::unique_ptr<Cache> highlightCache_, diffuseCache_, edgeCache_;
};

// The shared tables are read on first use; this frees them (at exit, and for
// a reading from another resource file).
void MShadeIcon_FreeTables();
