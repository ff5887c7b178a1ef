/*
 * Renders a lit ball into an offscreen image, some rows per call, and copies that image into the
 * window. SetSwatch stores the surface, discards the precomputed terms and sets the row counter
 * back to the top. After that the owner calls RenderSlice until it returns false. Draw may come in
 * between, since rows still to be rendered hold the background colour.
 */
#include "framework/controls/material_box.h"

#include <algorithm>
#include <cmath>

#include "base/ticks.h"
#include "framework/controls/control_support.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

// One clock for all boxes; null selects the framework's own.
FWMaterialBoxClock theClock = nullptr;

std::uint64_t Now() { return theClock ? theClock() : FWNowNanoseconds(); }

// The light comes from the upper left, in front of the ball.
constexpr double kLight[3] = {-0.5345, -0.5345, 0.6547};

// A NaN term (a colour read from a damaged record) gives black, never an undefined conversion.
std::uint8_t Byte(double v) { return !(v > 0) ? 0 : std::uint8_t((v > 1 ? 1 : v) * 255 + 0.5); }

// Guards window drawing only; a hidden box still renders into its image.
bool DrawsNow(const FWView* view) { return view->IsVisible() && view->IsShown() && view->GetWindow(); }

}  // namespace

// What a swatch's pixels share, worked out once per swatch: the highlight's
// power comes from a table, as a pow per pixel would cost more than the ball.
struct FWSwatchTerms {
  explicit FWSwatchTerms(const FWSwatchShading& s, std::uint32_t background) {
    // The half vector between the light and a viewer looking straight along z, (0, 0, 1), scaled
    // to length one for the highlight.
    const double hz = kLight[2] + 1;
    const double hl = std::sqrt(kLight[0] * kLight[0] + kLight[1] * kLight[1] + hz * hz);
    half[0] = kLight[0] / hl, half[1] = kLight[1] / hl, half[2] = hz / hl;
    clear = std::clamp(double(s.transparency), 0.0, 1.0);
    const double back[3] = {(background >> 16 & 0xff) / 255.0, (background >> 8 & 0xff) / 255.0,
                            (background & 0xff) / 255.0};
    for (int i = 0; i < 3; ++i) {
      // Splits the colour into a part scaled by the light's angle, a constant part and a highlight
      // part. With transparency 0.25 the surface terms weigh 0.75 and the background 0.25.
      diffuse[i] = s.diffuse[i] * s.diffuseAmount * (1 - clear);
      constant[i] = (s.ambient[i] * s.ambientAmount + s.luminance[i] * s.luminanceAmount) * (1 - clear) + back[i] * clear;
      specular[i] = s.specular[i] * s.specularAmount * (1 - clear);
    }
    const double power = std::max(1.0f, s.shininess);
    // Holds kSteps + 1 entries, so that Pixel can read entry k + 1 even at the top.
    for (int k = 0; k <= kSteps; ++k) highlight[k] = std::pow(double(k) / kSteps, power);
    this->background = background;
  }
  std::uint32_t Pixel(int x, int y) const {
    const double r = kMaterialBoxSize / 2.0;
    // Samples pixel centres, so column 31 maps to exactly 0 and column 0 to about -0.98.
    const double nx = (x + 0.5 - r) / r, ny = (y + 0.5 - r) / r;
    const double d2 = nx * nx + ny * ny;
    // Outside the disc, as at corner (0, 0) where d2 is about 1.94; the square root below would
    // get a negative number.
    if (d2 > 1) return background;
    const double nz = std::sqrt(1 - d2);
    const double lambert = std::max(0.0, nx * kLight[0] + ny * kLight[1] + nz * kLight[2]);
    double shine = 0;
    // Parts turned away from the light get no highlight.
    if (lambert > 0) {
      const double t = std::max(0.0, nx * half[0] + ny * half[1] + nz * half[2]) * kSteps;
      // Interpolates between entries: t = 100.25 takes entry 100 plus a quarter of the step to
      // 101. At t = 256, k is held at 255 and the fraction becomes 1.
      const int k = std::min(int(t), kSteps - 1);
      shine = highlight[k] + (highlight[k + 1] - highlight[k]) * (t - k);
    }
    std::uint8_t out[3];
    for (int i = 0; i < 3; ++i) out[i] = Byte(diffuse[i] * lambert + constant[i] + specular[i] * shine);
    return FWColor::RGB(out[0], out[1], out[2]).Word();
  }
  static constexpr int kSteps = 256;
  double half[3], diffuse[3], constant[3], specular[3], clear;
  double highlight[kSteps + 1];
  std::uint32_t background;
};

std::uint32_t MaterialBoxPixel(const FWSwatchShading& s, std::uint32_t background, int x, int y) {
  // Builds the whole table for one pixel; RenderRow keeps the terms for the full swatch instead.
  return FWSwatchTerms(s, background).Pixel(x, y);
}

FWMaterialBox::FWMaterialBox(FWWindow* window, const FWRect& frame) {
  SetWindow(window);
  SetFrame(frame);
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, kMaterialBoxSize, kMaterialBoxSize), 32);
  // A buffer without pixels is dropped, and the other methods take a null image_ to mean there is
  // nothing to render. The box counts as complete until the first SetSwatch.
  if (image->GetPixels()) image_ = std::move(image);
  if (image_) image_->Fill(FWColor::FromWord(background_));
  if (window) FWRegisterDropArea(this, window, frame);
}

FWMaterialBox::~FWMaterialBox() { FWUnregisterDropArea(this); }

void FWMaterialBox::SetClock(FWMaterialBoxClock clock) { theClock = clock; }

void FWMaterialBox::SetSwatch(const FWSwatchShading& shading, std::uint32_t background) {
  shading_ = shading;
  background_ = background;
  // The terms were worked out from the old shading and background; RenderRow builds them again
  // when needed.
  terms_.reset();
  nextRow_ = 0;
  if (image_) image_->Fill(FWColor::FromWord(background_));
}

void FWMaterialBox::SetDisplayOption(std::int32_t option, std::uint32_t background) {
  option_ = option;
  // Goes through SetSwatch because the background is mixed into the terms, so the ball has to
  // start over.
  SetSwatch(shading_, background);
}

void FWMaterialBox::RenderRow(int y) {
  if (!image_) return;
  if (!terms_) terms_ = std::make_unique<FWSwatchTerms>(shading_, background_);
  std::uint32_t* row = image_->Row32(y);
  for (int x = 0; x < kMaterialBoxSize; ++x) row[x] = terms_->Pixel(x, y);
}

bool FWMaterialBox::RenderSlice(std::int32_t milliseconds) {
  // Without an image the work is marked as done, or the caller would go on asking for slices.
  if (!image_) nextRow_ = kMaterialBoxSize;
  if (IsComplete()) return false;
  const std::uint64_t start = Now();
  // Nanoseconds in 64 bits: 5000 ms is 5000000000, too large for 32. A negative budget counts as 0
  // and still gives one row.
  const std::uint64_t budget = std::uint64_t(std::max(0, milliseconds)) * 1000000u;
  // At least one row a pass, so a slow clock still finishes.
  do {
    RenderRow(nextRow_++);
  } while (!IsComplete() && Now() - start < budget);
  if (DrawsNow(this)) {
    FWDrawContext context(GetWindow());
    DrawImage(&context);
  }
  return !IsComplete();
}

void FWMaterialBox::DrawImage(FWDrawContext* c) {
  const FWRect f = GetFrame();
  // Leaves a pixel on each side for the frame. A 70 x 50 box gives side 48, placed 11 from the
  // left and 1 from the top; the image is cropped to that size, not scaled.
  const int side = std::min({kMaterialBoxSize, int(f.Width()) - 2, int(f.Height()) - 2});
  if (!image_ || side <= 0) return;
  const int left = f.left + (f.Width() - side) / 2, top = f.top + (f.Height() - side) / 2;
  c->CopyBits(image_.get(), FWRect(0, 0, std::int16_t(side), std::int16_t(side)),
              FWRect(std::int16_t(left), std::int16_t(top), std::int16_t(left + side), std::int16_t(top + side)));
}

void FWMaterialBox::Draw(FWDrawContext* c) {
  if (!DrawsNow(this)) return;
  const FWRect f = GetFrame();
  // The background goes first and the black frame last, so the ball cannot cover the border.
  c->PaintRectWithColor(&f, FWColor::FromWord(background_));
  DrawImage(c);
  FWForeColorSaver saver(c);
  c->SetForeColorRGB(0, 0, 0);
  c->FrameRect(f);
}

bool FWMaterialBox::DoMouseDown(FWEvent* event) {
  NotifyControlHit(this, event);
  return true;
}

void FWMaterialBox::Drop(FWDragBundle* bundle) {
  if (drop_ && drop_->CanAccept(bundle)) drop_->Drop(bundle, this);
}

FWMaterialBox* CreateMaterialBoxIn(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId) {
  // The window is checked to be live before its view manager is used.
  FWView* placeholder = window && FWIsLiveWindow(window) ? window->ViewMngr().FindViewById(placeholderId) : nullptr;
  if (!placeholder) return nullptr;
  auto* box = new FWMaterialBox(window, placeholder->GetFrame());
  box->SetItemId(itemId);
  placeholder->AddLastChild(box);
  return box;
}
