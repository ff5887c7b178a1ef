/*
 * Shades a ball showing a material into a 32-bit image, row by row within a budget of ticks, and
 * copies it to a window. A restart clears the image, renders what fits and draws; later steps go
 * on from the row where the last one stopped. Each rendering call first reduces the material to
 * integers and flag bits, from which the row shader decides the steps a pixel needs. The ball's
 * geometry comes from tables shared by all icons, built on first use and kept until they are
 * freed.
 */
#include "animator/materials/shade_icon.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "animator/materials/shade_tables/shade_tables_encoder.h"
#include "base/files/resource_file.h"
#include "base/ticks.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

// The ball's tables, entry x·64 + y; usable only when all four resources
// were there at their full size.
struct ShadeTables {
  // Concerns the four resource tables only; the diffuse table is computed and filled in either
  // case.
  bool valid = false;
  std::uint8_t coverage[kShadeTableEntries] = {};
  std::uint8_t mirror[kShadeTableEntries] = {};
  std::uint16_t edge[kShadeTableEntries] = {};
  std::uint16_t highlight[kShadeTableEntries] = {};
  std::int16_t diffuse[kShadeTableEntries] = {};
};

std::unique_ptr<ShadeTables>& TablesSlot() {
  static std::unique_ptr<ShadeTables> tables;
  return tables;
}

// A resource's bytes when it holds exactly `size` of them.
const std::uint8_t* ResourceOfSize(Atlas::FourCC type, std::uint32_t size, Handle& handle) {
  // The handle goes back to the caller even when the size is wrong and null is returned, so it can
  // still be released. The bytes returned belong to the handle and last no longer than it does.
  handle = GetResource(type, 0);
  if (!handle) return nullptr;
  if (GetHandleSize(handle) != size || !handle->data) return nullptr;
  return handle->data;
}

// Lights a sphere of radius 28 (784 is its square) from the direction (-1, -1, 1). The centre
// faces the viewer and gets 255 / sqrt(3), floored to 147. The side turned away goes negative, -82
// at u = v = 16, and RenderRow uses that sign to tell back from front.
void FillDiffuse(ShadeTables& t) {
  for (int u = -31; u <= 32; ++u)
    for (int v = -31; v <= 32; ++v) {
      const std::size_t k = std::size_t(u + 31) * kShadeTableSide + std::size_t(v + 31);
      const double r = std::sqrt(double(u * u + v * v));
      if (r > 28) {
        t.diffuse[k] = -1;
        continue;
      }
      const double zz = 784.0 - u * u - v * v;
      const double z = zz > 0 ? std::sqrt(zz) : 0;
      const double len = std::sqrt(u * u + v * v + z * z);
      const double nx = len > 0 ? u / len : 0, ny = len > 0 ? v / len : 0, nz = len > 0 ? z / len : 1;
      t.diffuse[k] = std::int16_t(std::floor(255 * (-nx - ny + nz) / std::sqrt(3.0)));
    }
}

const ShadeTables* Tables() {
  std::unique_ptr<ShadeTables>& slot = TablesSlot();
  // A set whose resources failed stays in the slot too, so they are not asked for again on every
  // row. Only a failed allocation leaves the slot empty and is tried again.
  if (slot) return slot.get();
  slot.reset(new (std::nothrow) ShadeTables);
  if (!slot) return nullptr;
  ShadeTables& t = *slot;
  FillDiffuse(t);
  Handle handles[4] = {};
  const std::uint8_t* coverage = ResourceOfSize(kShadeCoverageType, kShadeTableEntries, handles[0]);
  const std::uint8_t* mirror = ResourceOfSize(kShadeMirrorType, kShadeTableEntries, handles[1]);
  const std::uint8_t* edge = ResourceOfSize(kShadeEdgeType, 2 * kShadeTableEntries, handles[2]);
  const std::uint8_t* highlight = ResourceOfSize(kShadeHighlightType, 2 * kShadeTableEntries, handles[3]);
  // A table missing or of another size is never read: the ball then shows
  // its background only.
  t.valid = coverage && mirror && edge && highlight;
  if (t.valid) {
    std::copy(coverage, coverage + kShadeTableEntries, t.coverage);
    std::copy(mirror, mirror + kShadeTableEntries, t.mirror);
    for (int k = 0; k < kShadeTableEntries; ++k) {
      // High byte first: the bytes 0x40, 0x00 make 16384, which the edge table counts as 1.
      t.edge[k] = std::uint16_t(edge[2 * k] << 8 | edge[2 * k + 1]);
      t.highlight[k] = std::uint16_t(highlight[2 * k] << 8 | highlight[2 * k + 1]);
    }
  }
  // Released only after the copies, because the four pointers lead into these handles. Handles of
  // the wrong size are released here as well.
  for (Handle h : handles)
    if (h) ReleaseResource(h);
  return slot.get();
}

// RenderSome sets these bits from the material, and RenderRow leaves out the steps whose bit is
// clear.
enum : std::uint32_t {
  kLightFilter = 1,
  kTintLimit = 2,
  kSpecular = 4,
  kAdditive = 8,
  kSelfBlend = 0x10,
  kMirror = 0x20,
  kAmbient = 0x40,
  kFilter = 0x80,
  kBack = 0x100,
  kMirrorEdge = 0x4000,
  kEdgeFilter = 0x8000,
  kSurfaceAlpha = 0x20000,
  kDiffusePower = 0x40000,
  kHighlightLevel = 0x80000,
  kMirrorEdgePower = 0x100000,
  kEdgeWeights = 0x200000,
  kEdgeAdditive = 0x40000000,
  kEdgeTransparency = 0x80000000,
};

int Rgb(const Atlas::ColorARGB& c, int i) { return i == 0 ? c.red : i == 1 ? c.green : c.blue; }
bool AnyRgb(const Atlas::ColorARGB& c) { return c.red || c.green || c.blue; }
// The record's reals reach the fixed-point sums as integers: NaN gives 0
// and a value is held where its products with two channels still fit an int.
constexpr double kIntegerLimit = 1 << 22;
double Held(double v) { return std::isnan(v) ? 0 : std::clamp(v, -kIntegerLimit, kIntegerLimit); }
// Halves go away from zero, so -2.5 gives -3 here and -2 in Truncate.
int Round(double v) { return int(std::lround(Held(v))); }
int Truncate(double v) { return int(Held(v)); }
// Weights count 16384 as 1, so they stay just under 2 either way. The largest, times the mirror
// colour's limit of -65535, still fits an int.
int Weight(double v) { return std::clamp(Round(v), -32767, 32767); }

}  // namespace

struct MShadeIcon::Cache {
  float values[kShadeTableEntries] = {};
  float exponent = 0;
  bool valid = false;
  bool written = false;
  // The entry when it was computed for this exponent and completed.
  bool Has(float e) const { return valid && exponent == e; }
};

// The material's settings as the shading takes them.
struct MShadeIcon::Prepared {
  std::uint32_t flags = 0;
  int ambientTint[3] = {}, mirror[3] = {}, specular[3] = {}, additive[3] = {};
  Atlas::ColorARGB surface, filter, edgeFilter, lightFilter, back;
  int tintLimit = 0, selfBlend = 0, mirrorAmount = 0;
  float highlightExponent = 0, diffuseExponent = 0, edgeExponent = 0;
  double highlightLevel = 1, edgeMix = 1, mirrorEdgeAmount = 1, mirrorEdgeExponent = 0;
};

// The next row rendered by any icon builds the tables again.
void MShadeIcon_FreeTables() { TablesSlot().reset(); }

MShadeIcon::MShadeIcon(FWWindow* window, const FWRect& rect, bool caches) : window_(window), rect_(rect) {
  InitMaterialAttributes(&material_);
  try {
    image_ = std::make_unique<ImageBuffer>(FWRect(0, 0, kSize, kSize), 32);
    image_->Allocate();
    if (!image_->HasPixels()) image_.reset();
    if (caches) {
      // Without caches the pointers stay null and each power is computed anew for every pixel.
      highlightCache_ = std::make_unique<Cache>();
      diffuseCache_ = std::make_unique<Cache>();
      edgeCache_ = std::make_unique<Cache>();
    }
  } catch (const std::bad_alloc&) {
    // A failure while making the caches drops the image as well. Clearing, rendering and drawing
    // all check for the image and then do nothing.
    image_.reset();
  }
  Restart();
}

MShadeIcon::~MShadeIcon() = default;

void MShadeIcon::Restart() {
  nextRow_ = 0;
  // Rows that the first 90 ticks do not reach show this fill until later steps render them.
  Clear();
  RenderSome(90);
  Draw();
  // A finished image goes back to its last row, so the next Step renders that row again and draws
  // once more before steps begin to return false.
  nextRow_ = std::min(nextRow_, kSize - 1);
}

void MShadeIcon::SetMaterial(const MaterialAttributes& material, const Atlas::ColorARGB& ambientLight) {
  material_ = material;
  ambientLight_ = ambientLight;
  Restart();
}

void MShadeIcon::SetBackground(std::int32_t kind, const Atlas::ColorARGB& colour) {
  backgroundKind_ = kind;
  if (kind == 5) backgroundColour_ = colour;
  // Only rewinds: the old picture stays, on screen and in the image, until later steps render over
  // it from the top.
  nextRow_ = 0;
}

std::uint32_t MShadeIcon::Background(int x, int y) const {
  // Squares of 9 pixels: (0, 0) and (9, 9) are even, (9, 0) is odd.
  const bool even = (x / 9 + y / 9) % 2 == 0;
  switch (backgroundKind_) {
    case 1: return even ? 0xFF000000u : 0xFFFFFFFFu;
    case 2: return even ? 0xFF323232u : 0xFFC8C8C8u;
    case 3: return 0xFF000000u;
    case 4: return 0xFFFFFFFFu;
    case 5: {
      const Atlas::ColorARGB& c = backgroundColour_;
      return std::uint32_t(c.alpha) << 24 | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
    }
    default: return 0xFF000000u;
  }
}

void MShadeIcon::Clear() {
  if (image_) image_->Fill(FWGetStandardColor(0).WithAlpha(255));
}

bool MShadeIcon::RenderSome(std::uint32_t ticks) {
  if (!image_ || nextRow_ > kSize - 1) return false;
  const MaterialAttributes& m = material_;
  Prepared p;
  p.surface = m.colour1;
  p.filter = m.colour18;
  p.edgeFilter = m.colour42;
  p.lightFilter = m.colour46;
  p.back = m.colour80;
  const std::uint16_t options = m.flags2;
  auto option = [&](int bit) { return (options >> bit) & 1; };
  for (int i = 0; i < 3; ++i) {
    const int s = Rgb(m.colour1, i);
    // The shading multiplies channels this way throughout: adding 1 to one factor makes 255 a
    // whole, so 200 by 255 stays 200, and 255 by 127 gives 127.
    p.ambientTint[i] = Rgb(ambientLight_, i) * (Rgb(m.colour2, i) + 1) >> 8;
    // Its product with the mirror edge weight (2^15) must fit an int too.
    p.mirror[i] = std::clamp(Truncate(Rgb(m.colour26, i) * double(m.real22)), -65535, 255);
    if (option(1)) p.mirror[i] = p.mirror[i] * s / 255;
    // Options 1, 2 and 6 tint the mirror, specular and additive colours with the surface colour:
    // 200 on a surface channel of 128 becomes 100.
    p.specular[i] = option(2) ? Rgb(m.colour3, i) * s / 255 : Rgb(m.colour3, i);
    p.additive[i] = option(6) ? Rgb(m.colour30, i) * s / 255 : Rgb(m.colour30, i);
  }
  p.tintLimit = m.colour3.alpha;
  p.selfBlend = m.colour30.alpha;
  p.mirrorAmount = m.colour26.alpha;
  p.highlightExponent = m.real14;
  p.diffuseExponent = m.reals50[0];
  p.highlightLevel = m.reals50[1];
  p.mirrorEdgeAmount = m.reals50[2];
  p.edgeMix = m.reals50[3];
  p.edgeExponent = m.real34;
  p.mirrorEdgeExponent = m.reals92[0];
  std::uint32_t f = 0;
  if (m.colour46.red < 255 || m.colour46.green < 255 || m.colour46.blue < 255) f |= kLightFilter;
  if (m.colour3.alpha != 255) f |= kTintLimit;
  if (AnyRgb(m.colour3)) f |= kSpecular;
  if (AnyRgb(m.colour30)) f |= kAdditive;
  if (m.colour30.alpha != 0) f |= kSelfBlend;
  if (p.mirror[0] || p.mirror[1] || p.mirror[2]) f |= kMirror;
  if (AnyRgb(m.colour2)) f |= kAmbient;
  // Under option 4 the filter colour is weighed by 256 less its alpha, next to nothing at 255, so
  // there the colour alone does not switch the step on.
  if (m.colour18.alpha != 255 || (!option(4) && AnyRgb(m.colour18))) f |= kFilter;
  if (AnyRgb(m.colour80)) f |= kBack;
  if (p.mirrorEdgeAmount > 0) f |= kMirrorEdge;
  if (p.edgeExponent != 0) f |= kEdgeFilter | kEdgeWeights;
  if (m.colour1.alpha != 255) f |= kSurfaceAlpha;
  if (p.diffuseExponent != 0 && p.diffuseExponent != 1) f |= kDiffusePower;
  // A level of 0 counts as 1 and leaves the highlight at full strength; a diffuse exponent of 0
  // likewise means no power at all.
  if (p.highlightLevel != 0 && p.highlightLevel != 1) f |= kHighlightLevel;
  if (p.mirrorEdgeExponent != 0) f |= kMirrorEdgePower;
  if (option(4)) f |= kEdgeTransparency | (option(5) ? kEdgeAdditive : 0u);
  p.flags = f;

  const std::uint32_t start = FWTickCount();
  bool rendered = false;
  // The budget is checked between rows, so a row once begun is always finished.
  while (nextRow_ <= kSize - 1 && FWTickCount() - start <= ticks) {
    RenderRow(nextRow_, p);
    ++nextRow_;
    rendered = true;
  }
  // Not before the last row: until then the rows below have no values computed for this exponent.
  if (nextRow_ > kSize - 1) {
    const float exponents[3] = {p.highlightExponent, p.diffuseExponent, p.edgeExponent};
    Cache* caches[3] = {highlightCache_.get(), diffuseCache_.get(), edgeCache_.get()};
    for (int i = 0; i < 3; ++i)
      if (caches[i] && caches[i]->written) {
        caches[i]->valid = true;
        caches[i]->exponent = exponents[i];
        caches[i]->written = false;
      }
  }
  return rendered;
}

void MShadeIcon::RenderRow(int y, const Prepared& p) {
  const ShadeTables* t = Tables();
  std::uint32_t* out = image_->Row32(y);
  const std::uint32_t f = p.flags;
  for (int x = 0; x < kSize; ++x) {
    // The tables run down columns, x first, while the image is filled along rows.
    const std::size_t k = std::size_t(x) * kShadeTableSide + std::size_t(y);
    const std::uint32_t bg = Background(x, y);
    const int c = t && t->valid ? t->coverage[k] : 0;
    if (c == 0) {
      out[x] = bg;
      continue;
    }
    // Runs for covered pixels only, before their shading.
    if (hook_) hook_(hookContext_, x, y);
    const int d = t->diffuse[k];
    const int bgc[3] = {int(bg >> 16 & 0xFF), int(bg >> 8 & 0xFF), int(bg & 0xFF)};

    // 1. Highlight.
    double h = 0;
    const bool highlightOn = (f & kSpecular) && t->highlight[k] != 0;
    if (highlightOn) {
      if (highlightCache_ && highlightCache_->Has(p.highlightExponent)) {
        h = highlightCache_->values[k];
      } else {
        // The exponent's sign is ignored. A table value of 32766 comes to about 1; larger ones go
        // above it and are capped when the intensity is limited to 255.
        h = std::pow(std::max(0.0, t->highlight[k] * 0.00003051944), std::fabs(double(p.highlightExponent)));
        if (highlightCache_) highlightCache_->values[k] = float(h), highlightCache_->written = true;
      }
    }
    const int intensity = std::min(255, Round(h * 255 * ((f & kHighlightLevel) ? p.highlightLevel : 1)));
    // 2. Diffuse.
    double D = std::abs(d);
    if (f & kDiffusePower) {
      if (diffuseCache_ && diffuseCache_->Has(p.diffuseExponent)) {
        D = diffuseCache_->values[k];
      } else {
        // Scaled to 0..1 for the power and back: 147 with exponent 2 gives about 84.7.
        D = std::pow(D * 0.003921569, double(p.diffuseExponent)) * 255;
        if (diffuseCache_) diffuseCache_->values[k] = float(D), diffuseCache_->written = true;
      }
    }
    // 3. Edge weights.
    const double e = t->edge[k] * 0.00006103516;
    // In 16384ths: wq weighs the material's own filter and wn is the remainder, so the two add up
    // to 16384. Both stay 0 without an edge exponent, and the transparency step then sees no edge.
    int wq = 0, wn = 0;
    if (f & kEdgeWeights) {
      double q16;
      if (edgeCache_ && edgeCache_->Has(p.edgeExponent)) {
        q16 = edgeCache_->values[k];
      } else {
        const double L = p.edgeMix, M = 1 - L, P = p.edgeExponent;
        double q;
        // With a mix of 1, e = 0.5 and P = 2, the transparent form gives 0.5^4 = 0.0625, a weight
        // of 1024, and the plain form 0.25, a weight of 4096. An e of 0 is answered first because
        // P / e would divide by zero.
        if (f & kEdgeTransparency)
          q = e == 0 ? 0 : P >= 0 ? M + L * std::pow(e, P / e) : (1 - std::pow(1 - e, -(e / P))) * L + M;
        else
          q = P >= 0 ? M + L * std::pow(e, P) : M + L * std::pow(1 - e, -1 / P);
        q16 = q * 16384;
        if (edgeCache_) edgeCache_->values[k] = float(q16), edgeCache_->written = true;
      }
      wq = Weight(q16);
      wn = 16384 - wq;
    }
    // 4. Mirror edge.
    int wm = 0;
    if (f & kMirrorEdgePower) {
      const double A = p.mirrorEdgeAmount;
      // Kept at 1 or more because a wm of 0 later means that there is no weight. The constant
      // stands first so that a NaN power also ends as 1. An amount of 1, e = 0.5 and exponent 2
      // give 8192, half the mirror.
      const double w = std::max(1.0, (std::pow(1 - e, e * p.mirrorEdgeExponent) * A + 1 - A) * 16384);
      wm = Weight(w);
    }
    // 5 to 8. Lighting and surface.
    int ch[3];
    for (int i = 0; i < 3; ++i) {
      int v;
      // The back colour lights the side turned away: d = -82 with a back channel of 127 gives 41,
      // when no diffuse power is set.
      if (d >= 0)
        v = Round(D);
      else if (f & kBack)
        v = (Rgb(p.back, i) + 1) * Truncate(D) >> 8;
      else
        v = 0;
      // Ambient light is a floor under the diffuse value, not added to it.
      if (f & kAmbient) v = std::max(v, p.ambientTint[i]);
      if (f & kLightFilter) v = v * (Rgb(p.lightFilter, i) + 1) >> 8;
      const int s = Rgb(p.surface, i);
      // Only the part up to the limit takes the surface colour and the excess stays untinted. For
      // v = 150, a limit of 100 and a surface channel of 127 this gives 50 + 50 = 100, where full
      // tinting gives 75.
      if ((f & kTintLimit) && v > p.tintLimit)
        v = ((s + 1) * p.tintLimit >> 8) - p.tintLimit + v;
      else
        v = v * (s + 1) >> 8;
      // Moves the value towards the plain surface colour: from 100 towards 200 a blend of 128
      // gives 150, and 255 reaches 200.
      if (f & kSelfBlend) v += (s - v + 1) * p.selfBlend >> 8;
      ch[i] = v;
    }
    // 9. Transparency.
    if (f & (kFilter | kEdgeFilter)) {
      const bool edged = (f & kEdgeFilter) && wn != 0;
      if (f & kEdgeTransparency) {
        int F[3] = {p.filter.red, p.filter.green, p.filter.blue};
        int Fa = p.filter.alpha;
        const bool direct = edged && p.edgeExponent >= 0 && !(f & kEdgeAdditive);
        // As wq falls to 0 the filter turns white and the surface's share vanishes, so the edge
        // shows the bare background.
        if (direct) {
          const int a2 = p.filter.alpha * wq >> 14;
          const int fm = ((255 - p.filter.alpha) * wq >> 14) + 1;
          const int g = wn * 255 >> 14;
          for (int i = 0; i < 3; ++i) {
            const int F2 = (((F[i] * fm) >> 8) + g) & 0xFF;
            ch[i] = (bgc[i] * (F2 + 1) >> 8) + ((a2 + 1) * ch[i] >> 8);
          }
        } else {
          // With an exponent of 0 or more, colour and alpha both shrink with wq. A negative one
          // moves only the alpha, up to 255 at wq = 0, so the edge turns opaque instead of clear.
          if (edged && p.edgeExponent >= 0) {
            for (int& v : F) v = v * wq >> 14;
            Fa = Fa * wq >> 14;
          } else if (edged) {
            Fa = 255 - ((255 - Fa) * wq >> 14);
          }
          const int m = 256 - Fa;
          for (int i = 0; i < 3; ++i) {
            // For F = 255, an alpha of 127 and a background of 200, the additive form gives 128 +
            // 100 = 228 and the filtering one 100; about half of the surface is added to either.
            const int filtered = (f & kEdgeAdditive) ? (F[i] * m >> 8) + (bgc[i] * m >> 8)
                                                     : bgc[i] * ((F[i] * m >> 8) + 1) >> 8;
            ch[i] = filtered + (ch[i] * (Fa + 1) >> 8);
          }
        }
      } else {
        // Here the surface keeps its full strength and the filtered background is added on top: a
        // filter channel of 127 over 200 adds 100.
        for (int i = 0; i < 3; ++i) {
          int F = Rgb(p.filter, i);
          if (edged) F = (Rgb(p.edgeFilter, i) * wn + F * wq) >> 14;
          ch[i] += bgc[i] * (F + 1) >> 8;
        }
      }
      for (int& v : ch) v = std::min(v, 255);
    }
    // 10 and 11. Additive, highlight and mirror.
    for (int i = 0; i < 3; ++i) {
      if (f & kAdditive) ch[i] += p.additive[i];
      if (f & kSpecular) ch[i] += intensity * (p.specular[i] + 1) >> 8;
      if (f & kMirror) {
        int mc = (p.mirrorAmount + 1) * p.mirror[i] >> 8;
        if (wm != 0 && (f & kMirrorEdge)) mc = mc * wm >> 14;
        ch[i] += t->mirror[k] * (mc + 1) >> 8;
      }
    }
    // 12. Alpha.
    int alpha = c;
    // With edge transparency the background is already mixed into the colour, so the alpha stays
    // the coverage; otherwise the filter's alpha still has to thin it.
    if ((f & (kFilter | kEdgeFilter)) && !(f & kEdgeTransparency)) {
      int a0 = p.filter.alpha;
      if (f & kEdgeFilter) a0 = (p.edgeFilter.alpha * wn + p.filter.alpha * wq) >> 14;
      alpha = (a0 + 1) * c >> 8;
    }
    if (f & kSurfaceAlpha) alpha = alpha * (p.surface.alpha + 1) >> 8;
    // 13. Into the image.
    for (int& v : ch) v = std::clamp(v, 0, 255);
    if (alpha >= 255) {
      out[x] = 0xFF000000u | std::uint32_t(ch[0]) << 16 | std::uint32_t(ch[1]) << 8 | std::uint32_t(ch[2]);
    } else {
      // Weights outside 0 to 16384 can push the alpha below 0. In the blend, 200 over 100 at alpha
      // 51 gives 120, and the stored pixel is opaque.
      alpha = std::max(alpha, 0);
      std::uint32_t pixel = 0xFF000000u;
      for (int i = 0; i < 3; ++i)
        pixel |= std::uint32_t((ch[i] * alpha + bgc[i] * (255 - alpha)) / 255) << (16 - 8 * i);
      out[x] = pixel;
    }
  }
}

bool MShadeIcon::Step(std::uint32_t ticks) {
  // False means that no row was rendered, and nothing is drawn then.
  if (!RenderSome(ticks)) return false;
  Draw();
  return true;
}

void MShadeIcon::Draw() { DrawAt(rect_); }

void MShadeIcon::DrawAt(const FWRect& rect) {
  if (!image_ || !window_) return;
  FWDrawContext context(window_);
  // The rectangle only clips: the picture keeps its own size from the top left corner. The former
  // clip is kept to be put back after the copy.
  const FWRect clip = context.SetClipRect(&rect);
  context.CopyBits(image_.get(), image_->GetRect(), FWRect(rect.left, rect.top, rect.left + kSize, rect.top + kSize));
  context.SetClipRect(&clip);
}
