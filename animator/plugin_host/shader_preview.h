#pragma once
// The live picture of a shader plug-in in its settings dialog: the program
// loads the library itself and shades a small lit square pixel by pixel, in
// slices of a few ticks from the dialog's idle time.  The shade entry gets
// the same ABI records the renderer hands it; the preview's own sample (the
// record behind ShaderCallRecord::sample) stays opaque to the shader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/plugin_host/shader_libraries.h"
#include "base/files/fs_locator.h"
#include "base/fw_rect.h"
#include "plugins/abi/plugin_records.h"

class ImageBuffer;
class ShadePreviewInterface;

// Word indices of the surface attributes (ShaderCallRecord::surface) the
// preview sets and reads.
namespace shader_surface {
inline constexpr int kColour = 0, kAmbient = 3, kSpecular = 6, kFilter = 9, kGlow = 18, kDiffuse = 21, kBack = 24,
                     kAlpha = 30, kTransparency = 31, kKnee = 33, kMix = 34, kSpecularExponent = 36,
                     kDiffusePower = 38, kSpecularStrength = 39, kFlags = 55, kWords = 98;
// In the flags word: the highlight is tinted by the surface colour.
inline constexpr std::uint32_t kTintedHighlight = 0x4;
}  // namespace shader_surface

// What the preview keeps of one sample besides the call record.
struct ShaderPreviewSample {
  double position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 1};
  float view[3] = {0, 0, 1};
  float ambient[3] = {0, 0, 0};  // the scene's: none in the preview
  float resultColour[3] = {0, 0, 0};
  float resultAlpha = 1;
  std::int32_t column = 0, row = 0;
};

// What the one white light gives a sample before the surface's colours and
// factors are applied: the diffuse and the highlight sums.
struct ShaderPreviewLightSums {
  float diffuse[3] = {0, 0, 0};
  float specular[3] = {0, 0, 0};
};

class ShaderPreviewEngine {
 public:
  explicit ShaderPreviewEngine(const Atlas::FS_Locator& shaderFile);
  ~ShaderPreviewEngine();
  ShaderPreviewEngine(const ShaderPreviewEngine&) = delete;
  ShaderPreviewEngine& operator=(const ShaderPreviewEngine&) = delete;

  // 32-bit pixels (FWColor words), not owned.
  void SetImage(std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::ptrdiff_t rowBytes);
  void SetParameterBlockSize(std::int32_t size);
  std::uint8_t* ParameterBlock() { return block_.empty() ? nullptr : block_.data(); }
  std::int32_t ParameterBlockSize() const { return static_cast<std::int32_t>(block_.size()); }
  // Null callbacks keep the host's own.
  void SetCallbacks(ShaderHostMallocProc allocate, ShaderHostFreeProc free, ShaderDialogCallbackProc dialog);

  // Binds and initialises: 0, or the bind or information error.  After a
  // failure the engine calls no entry: it neither restarts nor renders.
  std::int32_t Start();
  void Restart();
  void RenderSlice();
  void SetLightFromPixel(std::int32_t column, std::int32_t row);
  // Moves the shaded surface under the picture by preview pixels (right
  // and down positive) and starts the picture again.
  void Pan(std::int32_t dh, std::int32_t dv);
  bool HasShadeEntry() const { return started_ && binding_.shade != nullptr; }
  bool Failed() const { return failed_; }
  void SetupInterface(void* dialog);

  std::int32_t SliceStartRow() const { return sliceStartRow_; }
  std::int32_t RowsShown() const { return rowsShown_; }
  double PixelStep() const { return step_; }
  double StartX() const { return startX_; }
  double TopY() const { return topY_; }
  void SetTimeSlice(std::uint32_t ticks) { timeSlice_ = ticks; }

  // The light callback's view of the sample being shaded.
  void NextLight(void** cursor, std::int32_t* lit, std::int32_t* specular, float* cosine, float* x, float* y,
                 float* z, float* red, float* green, float* blue) const;

 private:
  void ResetRaster();
  void CallInit(TWShaderInitializeProc entry, void* instance);
  void Initialize();
  void Finish();
  void ShadePixel(std::int32_t column, std::int32_t row, double x, double y, std::uint32_t& pixel);
  ShaderPreviewLightSums LightSums() const;
  void Light(const ShaderPreviewLightSums& sums);
  struct FlatPixel;
  void LightFlat(FlatPixel& f, bool pristine);
  void Background();
  void ForgetLighting();

  Atlas::FS_Locator file_;
  std::vector<std::uint8_t> block_;
  ShaderHostMallocProc allocate_ = ShaderAllocate;
  ShaderHostFreeProc free_ = ShaderFree;
  ShaderDialogCallbackProc dialog_ = ShaderDialogCallback;
  bool initialised_ = false;
  bool ready_ = false;  // the last initialize or reinitialize succeeded
  std::int32_t width_ = 0, height_ = 0;
  std::uint32_t timeSlice_ = 10;
  std::uint32_t* pixels_ = nullptr;
  std::ptrdiff_t rowBytes_ = 0;
  std::int32_t sliceStartRow_ = 0, rowsShown_ = 0;
  ShaderPlugInBinding binding_;
  float baseSurface_[shader_surface::kWords] = {};
  float surface_[shader_surface::kWords] = {};
  // Every word the lighting and the background read but the flags.
  static constexpr int kReadWords = shader_surface::kSpecularStrength + 1;
  static_assert(shader_surface::kFlags >= kReadWords);
  ShaderPreviewSample sample_;
  ShaderCallRecord record_{};
  // The record's words before the results as every call starts with them.
  alignas(32) std::uint8_t freshHead_[offsetof(ShaderCallRecord, displacement)] = {};
  void* instance_ = nullptr;
  std::uint32_t needs_ = 0, flags_ = 0;
  float light_[3] = {-0.25f, 0.25f, -1};
  // The lighting of the untilted normal, pixel by pixel, for the light where
  // it is: a restart (a changed parameter) draws the same square under the
  // same light again.  The sums hold where the shader left the normal and
  // the sums' surface words alone, the lit pixel where it left every word
  // the lighting reads.
  struct FlatPixel {
    ShaderPreviewLightSums sums;
    std::uint32_t pixel = 0;  // lit
    // The light generations the sums and the lit pixel are of.
    std::uint32_t sumsOf = 0, litOf = 0;
  };
  std::vector<FlatPixel> flat_;
  std::uint32_t lightGeneration_ = 1;
  bool litIsFlat_ = false;  // the lit colour owes nothing to the shader's
  // Pixels between readings of the clock: more while pixels are quick, so a
  // cheap shader does not spend its time reading the clock.
  std::uint32_t clockStride_ = 1;
  std::int32_t row_ = 0, column_ = 0;
  double step_ = 0, startX_ = 0, topY_ = 0.5, x_ = 0, y_ = 0.5;
  std::int64_t panH_ = 0, panV_ = 0;  // kept across restarts
  bool bound_ = false;
  bool started_ = false;  // Start succeeded
  bool failed_ = false;
};

// The engine with its image, fed from a preview interface.
class ShaderPreviewPanel {
 public:
  // With refill the parameter block is taken from the interface again at
  // every restart; without, once now.
  ShaderPreviewPanel(const ShadePreviewInterface* preview, const FWRect& rect, bool refill);
  ~ShaderPreviewPanel();

  bool EnsureStarted();
  void Restart();
  void Step();
  void RenderAll();
  bool IsDone() const;
  void SetLightFromPixel(std::int32_t column, std::int32_t row);
  void Pan(std::int32_t dh, std::int32_t dv);
  bool HasShadeEntry() const { return engine_ && engine_->HasShadeEntry(); }
  void GetShaderFile(Atlas::FS_Locator& out) const;
  FWRect Bounds() const;
  void SetupInterface(void* dialog);
  const ImageBuffer& Image() const { return *image_; }
  ShaderPreviewEngine* Engine() const { return engine_.get(); }

 private:
  void Fill();

  const ShadePreviewInterface* preview_;
  bool refill_;
  std::unique_ptr<ImageBuffer> image_;
  std::unique_ptr<ShaderPreviewEngine> engine_;
  bool startPending_ = true;
};
