// One full 128 x 128 preview of the checker test shader through the engine's
// slices against the same number of direct calls of its shade entry with a
// prepared record.  The engine's own work per pixel (sample set-up, built-in
// lighting, pixel store) should stay within twice the direct calls;
// BM_PreviewAgainstDirectCalls takes the two in turn and reports both
// measures.  A restart under the same light (a changed value) and the first
// picture under a moved light are measured apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "animator/plugin_host/shader_dialog_interface.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/plugin_host/shader_preview.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "renderer/tests/shaders/probe_shader.h"

namespace {

constexpr int kSide = 128;

Atlas::FS_Locator Checker() { return Atlas::FS_Locator((std::string(PLUGIN_HOST_SHADER_DIR) + "/checker.shd").c_str()); }

// Opaque, lit by the preview; no probe record, so the shader does not wait.
ProbeParameters Parameters() {
  ProbeParameters p;
  p.scalar = 1;
  p.colour[0] = 0.5f;
  return p;
}

class Preview final : public ShadePreviewInterface {
 public:
  void GetShaderFile(Atlas::FS_Locator& out) const override { out = Checker(); }
  bool GetParameterBlockSize(std::uint32_t& size) const override {
    size = sizeof parameters;
    return true;
  }
  void GetParameterBlock(std::uint8_t* destination) const override {
    std::memcpy(destination, &parameters, sizeof parameters);
  }
  ProbeParameters parameters = Parameters();
};

bool Started(ShaderPreviewPanel& panel, benchmark::State& state) {
  if (panel.EnsureStarted() && panel.HasShadeEntry()) return true;
  state.SkipWithError("checker.shd did not start");
  return false;
}

void BM_PreviewThroughSlices(benchmark::State& state) {
  FWInitStandardColors();
  Preview preview;
  ShaderPreviewPanel panel(&preview, FWRect(0, 0, kSide, kSide), false);
  if (!Started(panel, state)) return;
  for (auto _ : state) {
    panel.Restart();
    panel.RenderAll();
    benchmark::DoNotOptimize(panel.Image().GetPixels()[0]);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PreviewThroughSlices)->Unit(benchmark::kMillisecond);

// The first picture under a light just moved (a drag): nothing of the last
// picture's lighting holds.
void BM_PreviewUnderAMovedLight(benchmark::State& state) {
  FWInitStandardColors();
  Preview preview;
  ShaderPreviewPanel panel(&preview, FWRect(0, 0, kSide, kSide), false);
  if (!Started(panel, state)) return;
  int column = 30;
  for (auto _ : state) {
    column = column == 30 ? 31 : 30;
    panel.SetLightFromPixel(column, 40);
    panel.RenderAll();
    benchmark::DoNotOptimize(panel.Image().GetPixels()[0]);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PreviewUnderAMovedLight)->Unit(benchmark::kMillisecond);

// The anchor: the checker's shade entry called directly, once per pixel of
// the preview, with a record prepared once.
class DirectCalls {
 public:
  DirectCalls() {
    if (ShaderPlugInBind(Checker(), binding_) != 0) return;
    init_.hostMalloc = ShaderAllocate;
    init_.hostFree = ShaderFree;
    init_.dataSize = sizeof parameters_;
    init_.data = &parameters_;
    if (binding_.initialize(&init_) != 0) return;
    record_.instanceData = init_.instanceData;
    record_.sample = &sample_;
    record_.surface = surface_;
    ready_ = true;
  }
  ~DirectCalls() {
    if (ready_) {
      ShaderFinishBlock finish{init_.instanceData, ShaderAllocate, ShaderFree};
      binding_.finish(&finish);
    }
    ShaderPlugInUnbind(binding_);
  }
  DirectCalls(const DirectCalls&) = delete;
  DirectCalls& operator=(const DirectCalls&) = delete;
  bool Ready() const { return ready_; }
  void Picture() {
    for (int row = 0; row < kSide; ++row)
      for (int column = 0; column < kSide; ++column) {
        record_.point[0] = static_cast<float>(column) / kSide, record_.point[1] = static_cast<float>(row) / kSide;
        binding_.shade(&record_);
        benchmark::DoNotOptimize(record_.colour[0]);
      }
  }

 private:
  ShaderPlugInBinding binding_;
  ProbeParameters parameters_ = Parameters();
  ShaderInitBlock init_{};
  float surface_[shader_surface::kWords] = {};
  ShaderPreviewSample sample_;
  ShaderCallRecord record_{};
  bool ready_ = false;
};

void BM_DirectShadeCalls(benchmark::State& state) {
  DirectCalls direct;
  if (!direct.Ready()) {
    state.SkipWithError("checker.shd did not start");
    return;
  }
  for (auto _ : state) direct.Picture();
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_DirectShadeCalls)->Unit(benchmark::kMillisecond);

// A preview through the slices and the anchor's calls taken in turn, so
// that both see the same load.  "ratio" is the whole preview's time over the
// anchor's: it counts the shader's own calls on both sides.  "engine" is the
// engine's own work over the anchor, (preview - direct) / direct: the
// preview's time less that of the shader's calls, taken as the anchor's.
// The shader's calls inside the preview may cost more than the anchor's
// (fresh records each time, another state of the caches); the subtraction
// counts any such extra as the engine's, so "engine" errs high, never low.
void BM_PreviewAgainstDirectCalls(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  FWInitStandardColors();
  Preview preview;
  ShaderPreviewPanel panel(&preview, FWRect(0, 0, kSide, kSide), false);
  DirectCalls direct;
  if (!Started(panel, state)) return;
  if (!direct.Ready()) {
    state.SkipWithError("checker.shd did not start");
    return;
  }
  Clock::duration previewTime{}, directTime{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    panel.Restart();
    panel.RenderAll();
    benchmark::DoNotOptimize(panel.Image().GetPixels()[0]);
    const Clock::time_point t1 = Clock::now();
    direct.Picture();
    const Clock::time_point t2 = Clock::now();
    previewTime += t1 - t0;
    directTime += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["preview_ms"] = std::chrono::duration<double, std::milli>(previewTime).count() / n;
  state.counters["direct_ms"] = std::chrono::duration<double, std::milli>(directTime).count() / n;
  const double anchor = static_cast<double>(directTime.count());
  const double whole = static_cast<double>(previewTime.count());
  state.counters["ratio"] = anchor > 0 ? whole / anchor : 0;
  state.counters["engine"] = anchor > 0 ? (whole - anchor) / anchor : 0;
}
BENCHMARK(BM_PreviewAgainstDirectCalls)->Unit(benchmark::kMillisecond);

}  // namespace
