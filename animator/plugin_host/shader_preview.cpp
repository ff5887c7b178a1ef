#include "animator/plugin_host/shader_preview.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/plugin_host/shader_dialog_interface.h"
#include "base/files/resource_file.h"
#include "base/ticks.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"

namespace ss = shader_surface;

namespace {

// The engine whose sample is being shaded: the light callback carries no
// context, and the preview runs on the interface thread only.
thread_local const ShaderPreviewEngine* tShading = nullptr;

// Names the engine to the light callback for a slice of pixels.
class ShadingScope {
 public:
  explicit ShadingScope(const ShaderPreviewEngine* engine) : previous_(tShading) { tShading = engine; }
  ~ShadingScope() { tShading = previous_; }
  ShadingScope(const ShadingScope&) = delete;
  ShadingScope& operator=(const ShadingScope&) = delete;

 private:
  const ShaderPreviewEngine* previous_;
};

constexpr std::uint64_t kTickNanoseconds = 50000000 / 3;
// A slice reads the clock after more pixels while that many pixels take less
// than this, after fewer when they take more than twice as long; never after
// more than the most.  A slice overruns its time by one batch of pixels at
// worst: some microseconds, unless a shader turns from cheap to slow.
constexpr std::uint64_t kQuickBatchNanoseconds = 20000;
constexpr std::uint32_t kMostPixelsPerReading = 64;
// Larger pictures are lit afresh at every restart rather than remembered.
constexpr std::size_t kMostRememberedPixels = std::size_t(1) << 18;

void PreviewLight(void** cursor, std::int32_t* lit, std::int32_t* specular, float* value, float* x, float* y,
                  float* z, float* red, float* green, float* blue) {
  if (tShading) {
    tShading->NextLight(cursor, lit, specular, value, x, y, z, red, green, blue);
  } else {
    *cursor = nullptr;
    *lit = 0;
  }
}

// The preview's material: a white, slightly shiny surface.
void DefaultSurface(float* s) {
  std::fill(s, s + ss::kWords, 0.0f);
  for (int k = 0; k < 3; ++k) {
    s[ss::kColour + k] = 1;
    s[ss::kAmbient + k] = 1;
    s[ss::kSpecular + k] = 1;
    s[ss::kDiffuse + k] = 1;
  }
  s[ss::kAlpha] = 1;
  s[ss::kTransparency] = 1;
  s[ss::kKnee] = 1;
  s[ss::kSpecularExponent] = 300;
  s[ss::kDiffusePower] = 1;
  s[ss::kSpecularStrength] = 0.5f;
}

void Unit(float* m, int n) {
  std::fill(m, m + n * n, 0.0f);
  for (int i = 0; i < n; ++i) m[i * n + i] = 1;
}

// Whether n words are the same bits: no early exit, so the compiler makes
// it a few vector operations.
bool SameWords(const float* a, const float* b, int n) {
  std::uint32_t differ = 0;
  for (int i = 0; i < n; ++i) {
    std::uint32_t x, y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    differ |= x ^ y;
  }
  return differ == 0;
}

// 32 bytes as one value: a single register where the machine has vectors
// that wide, two halves elsewhere.  Only ever held in locals (a vector
// argument or result would change with the instructions chosen).
using Block = std::uint32_t __attribute__((vector_size(32)));
constexpr std::size_t kBlock = sizeof(Block);

// The blocks of n bytes (at least one block): whole ones from the start and
// one ending at the last byte, overlapping the one before it.
template <std::size_t N, typename F>
[[gnu::always_inline]] inline void ForEachBlock(F f) {
  static_assert(N >= kBlock);
  for (std::size_t at = 0; at + kBlock < N; at += kBlock) f(at);
  f(N - kBlock);
}

// Whether a block has a bit set, folded in halves (a lane at a time would
// take as many steps as lanes).
[[gnu::always_inline]] inline bool AnyBit(const Block& b) {
  using Half = std::uint32_t __attribute__((vector_size(16)));
  Half h[2];
  std::memcpy(h, &b, sizeof h);
  const Half half = h[0] | h[1];
  std::uint64_t w[2];
  std::memcpy(w, &half, sizeof w);
  return (w[0] | w[1]) != 0;
}

// Folds into a block the bits in which n bytes differ: a few wide loads
// and no early exit.
template <std::size_t N>
[[gnu::always_inline]] inline void FoldDifferences(const void* a, const void* b, Block& differ) {
  const auto* x = static_cast<const std::uint8_t*>(a);
  const auto* y = static_cast<const std::uint8_t*>(b);
  ForEachBlock<N>([&](std::size_t at) {
    Block u, v;
    std::memcpy(&u, x + at, kBlock);
    std::memcpy(&v, y + at, kBlock);
    differ |= u ^ v;
  });
}

// Folds into a block the bits set in n bytes.
template <std::size_t N>
[[gnu::always_inline]] inline void FoldBits(const void* a, Block& any) {
  const auto* x = static_cast<const std::uint8_t*>(a);
  ForEachBlock<N>([&](std::size_t at) {
    Block u;
    std::memcpy(&u, x + at, kBlock);
    any |= u;
  });
}

// A copy of n bytes between records that do not overlap, in a few wide
// loads and stores (the compiler's own copy of a known size of this order
// is a string move, slow to start).
template <std::size_t N>
[[gnu::always_inline]] inline void CopyBytes(void* to, const void* from) {
  auto* d = static_cast<std::uint8_t*>(to);
  const auto* f = static_cast<const std::uint8_t*>(from);
  ForEachBlock<N>([&](std::size_t at) {
    Block b;
    std::memcpy(&b, f + at, kBlock);
    std::memcpy(d + at, &b, kBlock);
  });
}

// The results every call starts from: opaque, no glow, full blend weight
// (of a blend colour of black), no normal offsets, no displacement.
constexpr ShaderCallRecord kFreshResults = [] {
  ShaderCallRecord r{};
  r.scalar = 1;
  r.mapCoverage = 1;
  return r;
}();
constexpr std::size_t kResultsFrom = offsetof(ShaderCallRecord, displacement);
constexpr std::size_t kResultsEnd = offsetof(ShaderCallRecord, spare116);

std::uint32_t Byte(float c) {
  const float v = c * 255.0f;
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint32_t>(v);
}

// The opaque pixel word of a colour.
std::uint32_t Pack(const float* c) { return 0xFF000000u | Byte(c[0]) << 16 | Byte(c[1]) << 8 | Byte(c[2]); }

// The light's direction to the sample, of unit length, and (answered) its
// cosine with the sample's normal.
float LightRay(const float* light, const ShaderPreviewSample& s, float* d) {
  for (int k = 0; k < 3; ++k) d[k] = static_cast<float>(s.position[k]) - light[k];
  const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (n > 0)
    for (int k = 0; k < 3; ++k) d[k] /= n;
  return d[0] * s.normal[0] + d[1] * s.normal[1] + d[2] * s.normal[2];
}

// One axis of the background checker: 1 away from a line, a soft ramp
// within half a sample of it.
double CheckerAxis(double c, double size) {
  const double t = std::fabs(c - std::nearbyint(c));
  const double e = size > 1 ? 0.5 : size * 0.5;
  return t >= e ? 1.0 : t * 0.5 / e + 0.5;
}

}  // namespace

ShaderPreviewEngine::ShaderPreviewEngine(const Atlas::FS_Locator& shaderFile) : file_(shaderFile) {}

ShaderPreviewEngine::~ShaderPreviewEngine() {
  Finish();
  if (bound_) ShaderPlugInUnbind(binding_);
}

void ShaderPreviewEngine::SetImage(std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                   std::ptrdiff_t rowBytes) {
  pixels_ = pixels, width_ = width, height_ = height, rowBytes_ = rowBytes;
  ForgetLighting();
}

void ShaderPreviewEngine::ForgetLighting() {
  const std::size_t n = width_ > 0 && height_ > 0 ? std::size_t(width_) * std::size_t(height_) : 0;
  if (n > kMostRememberedPixels) {
    flat_ = {};
    return;
  }
  // A new light makes every pixel's lighting unknown at once.
  if (flat_.size() != n || ++lightGeneration_ == 0) {
    flat_.assign(n, FlatPixel{});
    lightGeneration_ = 1;
  }
}

void ShaderPreviewEngine::SetParameterBlockSize(std::int32_t size) {
  block_.assign(static_cast<std::size_t>(std::max(size, 0)), 0);
}

void ShaderPreviewEngine::SetCallbacks(ShaderHostMallocProc allocate, ShaderHostFreeProc free,
                                       ShaderDialogCallbackProc dialog) {
  allocate_ = allocate ? allocate : ShaderAllocate;
  free_ = free ? free : ShaderFree;
  dialog_ = dialog ? dialog : ShaderDialogCallback;
}

std::int32_t ShaderPreviewEngine::Start() {
  started_ = false;
  failed_ = true;
  light_[0] = -0.25f, light_[1] = 0.25f, light_[2] = -1;
  sliceStartRow_ = rowsShown_ = row_ = column_ = 0;
  step_ = height_ > 0 ? 1.0 / height_ : 0;
  startX_ = (height_ - width_) * step_ / 2 - 0.5 - double(panH_) * step_;
  topY_ = 0.5 + double(panV_) * step_;
  x_ = startX_, y_ = topY_;

  ForgetLighting();
  Finish();
  if (!bound_) {
    if (const std::int32_t e = ShaderPlugInBind(file_, binding_)) {
      ShaderPlugInUnbind(binding_);
      return e;
    }
    bound_ = true;
  }
  // Bind accepts a library without the entries every start needs; such a
  // library is treated as one that failed to bind.
  if (!binding_.information || !binding_.initialize || !binding_.finish) return -1;
  ShaderInfoBlock info{};
  info.dataSize = ParameterBlockSize();
  info.data = ParameterBlock();
  info.version = kShaderHostInterface;
  if (const std::int32_t e = binding_.information(&info)) return e;
  needs_ = info.needs, flags_ = info.resultFlags;
  started_ = true;
  failed_ = false;
  Initialize();

  DefaultSurface(baseSurface_);
  for (int w : {ss::kDiffusePower, ss::kSpecularStrength}) baseSurface_[w] = std::fabs(baseSurface_[w]);
  // Without the mix the lighting does not read the shader's colour.
  litIsFlat_ = !(baseSurface_[ss::kMix] > 0);
  sample_ = ShaderPreviewSample{};
  record_ = ShaderCallRecord{};
  std::memcpy(surface_, baseSurface_, sizeof surface_);
  Unit(record_.placement, 4);
  Unit(record_.combined, 4);
  Unit(record_.bumpAxes, 3);
  for (float& f : record_.footprint) f = static_cast<float>(step_);
  if (pixels_)
    for (std::int32_t r = 0; r < height_; ++r)
      std::memset(reinterpret_cast<std::uint8_t*>(pixels_) + r * rowBytes_, 0, std::size_t(width_) * 4);
  // The instance was made from this very block a moment ago.
  ResetRaster();
  return 0;
}

// Initialize and Reinitialize share their record; the entry may replace the
// instance it was given.
void ShaderPreviewEngine::CallInit(TWShaderInitializeProc entry, void* instance) {
  ShaderInitBlock b{};
  b.instanceData = instance;
  b.hostMalloc = allocate_;
  b.hostFree = free_;
  b.dataSize = ParameterBlockSize();
  b.data = ParameterBlock();
  initialised_ = true;
  ready_ = entry(&b) == 0;
  if (ready_) {
    instance_ = b.instanceData;
  } else if (!instance) {
    // As in the render: a shader that failed to start is neither shaded
    // nor finished.  A failed reinitialize keeps the instance it had to
    // finish, unshaded until a restart succeeds.
    initialised_ = false;
    instance_ = nullptr;
  }
}

void ShaderPreviewEngine::Initialize() {
  if (started_ && binding_.initialize) CallInit(binding_.initialize, nullptr);
}

void ShaderPreviewEngine::Finish() {
  if (!initialised_ || !binding_.finish) return;
  ShaderFinishBlock f{instance_, allocate_, free_};
  binding_.finish(&f);
  initialised_ = false;
  instance_ = nullptr;
}

void ShaderPreviewEngine::ResetRaster() {
  x_ = startX_, y_ = topY_;
  sliceStartRow_ = 0, row_ = column_ = 0;
  // Without a start nothing will be drawn: the picture is as complete as it gets.
  rowsShown_ = started_ && ready_ ? 1 : 0;
}

void ShaderPreviewEngine::Restart() {
  ResetRaster();
  if (!started_) return;
  if (instance_ && binding_.reinitialize) {
    CallInit(binding_.reinitialize, instance_);
  } else {
    Finish();
    Initialize();
  }
  ResetRaster();
}

// The one routine every pixel goes through, built twice: with the machine's
// wide vectors where it has them (the surface and record copies and
// comparisons take half the instructions), and without for the others.
[[gnu::target_clones("avx2", "default")]] void ShaderPreviewEngine::RenderSlice() {
  if (!HasShadeEntry() || !ready_ || !pixels_) return;
  std::uint64_t lastReading = FWNowNanoseconds();
  const std::uint64_t deadline = lastReading + timeSlice_ * kTickNanoseconds;
  sliceStartRow_ = row_;
  ShadingScope shading(this);
  // The raster position in locals: the members, stored word by word, would
  // be read back whole for the next pixel before the stores are done.
  std::int32_t row = row_, column = column_;
  double x = x_, y = y_;
  bool shadedAny = false;
  // The pointers, needs and flags every call starts from, set here and put
  // back after a call that changed them, and the normal, untilted between
  // pixels: the usual pixel spends nothing on them.
  ShaderCallRecord& r = record_;
  r.instanceData = instance_;
  r.hostLight = PreviewLight;
  r.sample = &sample_;
  r.surface = surface_;
  r.matrix = r.placement;
  r.needs = needs_;
  r.resultFlags = flags_;
  std::memcpy(freshHead_, &r, sizeof freshHead_);
  sample_.normal[0] = sample_.normal[1] = 0, sample_.normal[2] = 1;
  while (row < height_) {
    const std::uint64_t now = FWNowNanoseconds();
    // Every slice shades a pixel at least, so that the picture is finished
    // however short the slice.
    if (now >= deadline && shadedAny) {
      row_ = row, column_ = column, x_ = x, y_ = y;
      rowsShown_ = row + 1;
      return;
    }
    if (shadedAny) {
      const std::uint64_t took = now - lastReading;
      if (took < kQuickBatchNanoseconds)
        clockStride_ = std::min(clockStride_ * 2, kMostPixelsPerReading);
      else if (took > 2 * kQuickBatchNanoseconds)
        clockStride_ = std::max(clockStride_ / 2, 1u);
    }
    lastReading = now;
    // A batch of pixels between two readings of the clock, within the row.
    const std::int32_t end = column + static_cast<std::int32_t>(std::min<std::int64_t>(clockStride_, width_ - column));
    auto* line = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels_) + row * rowBytes_);
    for (; column < end; ++column, x += step_) {
      ShadePixel(column, row, x, y, line[column]);
      shadedAny = true;
    }
    if (column >= width_) {
      x = startX_, column = 0;
      y -= step_;
      ++row;
    }
  }
  row_ = row, column_ = column, x_ = x, y_ = y;
  rowsShown_ = height_;
}

// Inlined into each build of the slice loop.
[[gnu::always_inline]] inline void ShaderPreviewEngine::ShadePixel(std::int32_t column, std::int32_t row, double atX,
                                                                   double atY, std::uint32_t& pixel) {
  ShaderPreviewSample& s = sample_;
  ShaderCallRecord& r = record_;
  s.column = column, s.row = row;
  s.position[0] = atX, s.position[1] = atY, s.position[2] = 0;
  const float x = static_cast<float>(atX), y = static_cast<float>(atY), step = static_cast<float>(step_);
  r.point[0] = x, r.point[1] = y, r.point[2] = 0;
  r.neighbourX[0] = x + step, r.neighbourX[1] = y, r.neighbourX[2] = 0;
  r.neighbourY[0] = x, r.neighbourY[1] = y - step, r.neighbourY[2] = 0;

  // The results every call starts from, in a few wide stores.
  CopyBytes<kResultsEnd - kResultsFrom>(&r.displacement, &kFreshResults.displacement);

  binding_.shade(&r);

  if (flags_ & kShaderMapResult)
    for (int k = 0; k < 3; ++k)
      surface_[ss::kColour + k] += (r.mapColour[k] - surface_[ss::kColour + k]) * r.mapCoverage;
  if ((flags_ & kShaderBumpResult) && (r.bump[0] != 0 || r.bump[1] != 0)) {
    s.normal[0] += r.bump[0], s.normal[1] += r.bump[1];
    const float n = std::sqrt(s.normal[0] * s.normal[0] + s.normal[1] * s.normal[1] + s.normal[2] * s.normal[2]);
    if (n > 0)
      for (float& c : s.normal) c /= n;
  }

  // The surface stays the base one between pixels, put back only where a
  // pixel changed it: the words the preview reads are compared with the
  // base ones, the others (zero in the base surface) are checked for zero.
  // The record's head and the surface are checked together here (the
  // lighting below writes neither), so that the usual call, which changed
  // none of them, costs one test.
  constexpr std::size_t kRead = kReadWords * sizeof(float), kRest = sizeof surface_ - kRead;
  Block headDiffers{}, readDiffers{}, restSet{};
  FoldDifferences<kResultsFrom>(&r, freshHead_, headDiffers);
  FoldDifferences<kRead>(surface_, baseSurface_, readDiffers);
  FoldBits<kRest>(&surface_[kReadWords], restSet);
  bool pristine = true, restClean = true;
  if (AnyBit(headDiffers | readDiffers | restSet)) {
    // Put back whole: a shader's load of part of a wide store waits for it
    // to land, but a shader that writes these words is rare.
    if (AnyBit(headDiffers)) CopyBytes<kResultsFrom>(&r, freshHead_);
    pristine = !AnyBit(readDiffers) && SameWords(&surface_[ss::kFlags], &baseSurface_[ss::kFlags], 1);
    restClean = !AnyBit(restSet);
  }
  const bool background = r.scalar < 1 || r.addedColour[0] + r.addedColour[1] + r.addedColour[2] > 0;
  FlatPixel* flat = nullptr;
  const bool untilted = s.normal[0] == 0 && s.normal[1] == 0 && s.normal[2] == 1;
  if (!(flags_ & kShaderUsesLighting) && !flat_.empty() && untilted)
    flat = &flat_[std::size_t(row) * std::size_t(width_) + std::size_t(column)];
  if (flat && pristine && !background && flat->litOf == lightGeneration_) {
    // Lit as in the last picture, and nothing over it: the sample's result
    // is read by nothing but the lighting and the background.
    pixel = flat->pixel;
  } else {
    for (int k = 0; k < 3; ++k) s.resultColour[k] = r.colour[k];
    if (flat)
      LightFlat(*flat, pristine);
    else if (!(flags_ & kShaderUsesLighting))
      Light(LightSums());
    if (background) {
      Background();
      pristine = false;
    }
    pixel = Pack(s.resultColour);
  }
  if (!pristine) CopyBytes<kRead>(surface_, baseSurface_);
  if (!restClean) CopyBytes<kRest>(&surface_[kReadWords], &baseSurface_[kReadWords]);
  if (!untilted) s.normal[0] = s.normal[1] = 0, s.normal[2] = 1;
}

void ShaderPreviewEngine::NextLight(void** cursor, std::int32_t* lit, std::int32_t* specular, float* cosine,
                                    float* x, float* y, float* z, float* red, float* green, float* blue) const {
  *cursor = nullptr;
  *lit = 1;
  *specular = 1;
  float d[3];
  *cosine = LightRay(light_, sample_, d);
  *x = d[0], *y = d[1], *z = d[2];
  *red = *green = *blue = 1;
}

ShaderPreviewLightSums ShaderPreviewEngine::LightSums() const {
  const float* S = surface_;
  const float* n = sample_.normal;
  const float* v = sample_.view;
  ShaderPreviewLightSums sums;
  float* diffuse = sums.diffuse;
  float* specularSum = sums.specular;
  // The one light the light callback gives: lit, highlights allowed, white.
  float d[3];
  float cosine = LightRay(light_, sample_, d);
  const float c[3] = {1, 1, 1};
  if (cosine > 0) {
    float h = 0;
    for (int k = 0; k < 3; ++k) h += (2 * cosine * n[k] - d[k]) * v[k];
    if (h > 0) {
      const float s = std::min(std::pow(h, S[ss::kSpecularExponent]) * S[ss::kSpecularStrength], 1.0f);
      for (int k = 0; k < 3; ++k)
        if (c[k] > 0) specularSum[k] += s * c[k];
    }
    if (S[ss::kDiffusePower] != 1) cosine = std::pow(cosine, S[ss::kDiffusePower]);
    for (int k = 0; k < 3; ++k) diffuse[k] += cosine * c[k];
  } else if (S[ss::kBack] > 0 || S[ss::kBack + 1] > 0 || S[ss::kBack + 2] > 0) {
    cosine = std::pow(std::fabs(cosine), S[ss::kDiffusePower]);
    for (int k = 0; k < 3; ++k) diffuse[k] += cosine * c[k] * S[ss::kBack + k];
  }
  return sums;
}

// The lighting of an untilted normal: the sums and the lit pixel of the
// last picture where the surface words they read are the base ones.
void ShaderPreviewEngine::LightFlat(FlatPixel& f, bool pristine) {
  if (litIsFlat_ && pristine) {
    if (f.sumsOf != lightGeneration_) f.sums = LightSums();
    Light(f.sums);
    f.pixel = Pack(sample_.resultColour);
    f.sumsOf = f.litOf = lightGeneration_;
  } else if (SameWords(&surface_[ss::kBack], &baseSurface_[ss::kBack], 3) &&
             SameWords(&surface_[ss::kSpecularExponent], &baseSurface_[ss::kSpecularExponent], 4)) {
    if (f.sumsOf != lightGeneration_) {
      f.sums = LightSums();
      f.sumsOf = lightGeneration_;
    }
    Light(f.sums);
  } else {
    Light(LightSums());
  }
}

void ShaderPreviewEngine::Light(const ShaderPreviewLightSums& sums) {
  const float* S = surface_;
  const float* diffuse = sums.diffuse;
  const float* specularSum = sums.specular;
  const float* R = sample_.resultColour;
  const float w = S[ss::kKnee];
  const float a = S[ss::kMix];
  const float L = 0.3f * S[ss::kSpecular] + 0.59f * S[ss::kSpecular + 1] + 0.11f * S[ss::kSpecular + 2];
  // The flags word holds bits, not a number.
  std::uint32_t surfaceFlags = 0;
  std::memcpy(&surfaceFlags, &S[ss::kFlags], sizeof surfaceFlags);
  const bool tinted = (surfaceFlags & ss::kTintedHighlight) != 0;
  float out[3];
  for (int k = 0; k < 3; ++k) {
    float c = std::max(diffuse[k], sample_.ambient[k] * S[ss::kAmbient + k]);
    const float kk = S[ss::kDiffuse + k] * S[ss::kColour + k];
    c = c <= w ? c * kk : c + w * kk - w;
    if (a > 0) c += a * (R[k] - c);
    c += S[ss::kGlow + k];
    c += tinted ? specularSum[k] * L * S[ss::kColour + k] : specularSum[k] * S[ss::kSpecular + k];
    out[k] = std::clamp(c, 0.0f, 1.0f);
  }
  for (int k = 0; k < 3; ++k) sample_.resultColour[k] = out[k];
  sample_.resultAlpha = S[ss::kAlpha];
}

void ShaderPreviewEngine::Background() {
  const double size = record_.footprint[2] * 10.0;
  double g = 1;
  int odd = 0;
  for (int k = 0; k < 3; ++k) {
    const double c = record_.point[k] * 10.0;
    g = std::min(g, CheckerAxis(c, size));
    // The shader may have moved its point anywhere: no conversion to an
    // integer, which a huge or undefined coordinate would overflow.
    odd += std::fabs(std::fmod(std::floor(c), 2.0)) == 1;
  }
  for (int i = 0; i < odd; ++i) g = 1 - g;
  float* R = sample_.resultColour;
  const float o = surface_[ss::kTransparency] * record_.scalar;
  if (o < 1) {
    for (int k = 0; k < 3; ++k) {
      R[k] *= o;
      surface_[ss::kFilter + k] = (1 - o) + surface_[ss::kFilter + k] * o;
    }
  }
  for (int k = 0; k < 3; ++k)
    R[k] = static_cast<float>(
        std::min(R[k] + g * std::min(record_.addedColour[k] + surface_[ss::kFilter + k], 1.0f), 1.0));
}

void ShaderPreviewEngine::SetLightFromPixel(std::int32_t column, std::int32_t row) {
  const float x = static_cast<float>(column * step_ + startX_);
  const float y = static_cast<float>(topY_ - step_ * row);
  if (x == light_[0] && y == light_[1]) return;
  light_[0] = x, light_[1] = y;
  ForgetLighting();
  Restart();
}

void ShaderPreviewEngine::Pan(std::int32_t dh, std::int32_t dv) {
  if (dh == 0 && dv == 0) return;
  panH_ += dh, panV_ += dv;
  startX_ -= dh * step_;
  topY_ += dv * step_;
  // The lighting remembered per pixel belongs to the points shown before.
  ForgetLighting();
  Restart();
}

void ShaderPreviewEngine::SetupInterface(void* dialog) {
  if (!bound_ || !binding_.interfaceSetup) return;
  ShaderInterfaceSetupBlock b{dialog, CurrentResourceFile(), 0, dialog_};
  binding_.interfaceSetup(&b);
}

// ---------------------------------------------------------------- panel

ShaderPreviewPanel::ShaderPreviewPanel(const ShadePreviewInterface* preview, const FWRect& rect, bool refill)
    : preview_(preview), refill_(refill) {
  std::uint32_t size = 0;
  if (!preview_ || !preview_->GetParameterBlockSize(size)) size = 0;
  image_ = std::make_unique<ImageBuffer>(FWRect(0, 0, rect.Width(), rect.Height()), 32);
  image_->Allocate();
  image_->Fill(FWGetStandardColor(0));
  Atlas::FS_Locator file;
  if (preview_) preview_->GetShaderFile(file);
  engine_ = std::make_unique<ShaderPreviewEngine>(file);
  engine_->SetImage(reinterpret_cast<std::uint32_t*>(image_->GetPixels()), image_->Width(), image_->Height(),
                    image_->GetRowBytes());
  engine_->SetParameterBlockSize(static_cast<std::int32_t>(std::min<std::uint32_t>(size, 0x7FFFFFFF)));
  engine_->SetCallbacks(ShaderAllocate, ShaderFree, ShaderDialogCallback);
  if (!refill_) Fill();
}

ShaderPreviewPanel::~ShaderPreviewPanel() {
  image_.reset();
  engine_.reset();
}

void ShaderPreviewPanel::Fill() {
  if (preview_ && engine_->ParameterBlock()) preview_->GetParameterBlock(engine_->ParameterBlock());
}

bool ShaderPreviewPanel::EnsureStarted() {
  if (!engine_) return false;
  if (startPending_) {
    // The first picture already shows the interface's values.
    if (refill_) Fill();
    // A failed start leaves the grey field, and the engine calls nothing more.
    // Loading a large library takes a moment: the busy cursor says so.
    BusyCursorScope busy(20, 7000);
    engine_->Start();
    startPending_ = false;
  }
  return true;
}

void ShaderPreviewPanel::Restart() {
  const bool fresh = startPending_;
  if (!EnsureStarted()) return;
  if (refill_ && !fresh) Fill();
  engine_->Restart();
}

void ShaderPreviewPanel::Step() {
  if (EnsureStarted()) engine_->RenderSlice();
}

void ShaderPreviewPanel::RenderAll() {
  if (!EnsureStarted()) return;
  while (!IsDone()) engine_->RenderSlice();
}

bool ShaderPreviewPanel::IsDone() const {
  // Nothing is drawn without a shade entry (a failed start, a layer shader)
  // or without pixels (a layout's preview area too small or too large for
  // an image).
  if (!engine_ || !engine_->HasShadeEntry() || !image_->GetPixels()) return true;
  return engine_->SliceStartRow() >= engine_->RowsShown();
}

void ShaderPreviewPanel::SetLightFromPixel(std::int32_t column, std::int32_t row) {
  if (EnsureStarted()) engine_->SetLightFromPixel(column, row);
}

void ShaderPreviewPanel::Pan(std::int32_t dh, std::int32_t dv) {
  if (EnsureStarted()) engine_->Pan(dh, dv);
}

void ShaderPreviewPanel::GetShaderFile(Atlas::FS_Locator& out) const {
  if (preview_) preview_->GetShaderFile(out);
}

FWRect ShaderPreviewPanel::Bounds() const { return FWRect(0, 0, image_->Width(), image_->Height()); }

void ShaderPreviewPanel::SetupInterface(void* dialog) {
  if (engine_) engine_->SetupInterface(dialog);
}
