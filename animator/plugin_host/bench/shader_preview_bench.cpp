// One full 128 x 128 preview of the checker test shader through the engine's
// slices against the same number of direct calls of its shade entry with a
// prepared record.  The engine's own work per pixel (sample set-up, built-in
// lighting, pixel store) should keep the preview within twice the direct
// calls.  A restart under the same light (a changed value) and the first
// picture under a moved light are measured apart.
#include <benchmark/benchmark.h>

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

void BM_DirectShadeCalls(benchmark::State& state) {
  ShaderPlugInBinding binding;
  if (ShaderPlugInBind(Checker(), binding) != 0) {
    state.SkipWithError("checker.shd did not bind");
    return;
  }
  ProbeParameters p = Parameters();
  ShaderInitBlock init{};
  init.hostMalloc = ShaderAllocate;
  init.hostFree = ShaderFree;
  init.dataSize = sizeof p;
  init.data = &p;
  binding.initialize(&init);
  float surface[shader_surface::kWords] = {};
  ShaderPreviewSample sample;
  ShaderCallRecord r{};
  r.instanceData = init.instanceData;
  r.sample = &sample;
  r.surface = surface;
  for (auto _ : state) {
    for (int row = 0; row < kSide; ++row)
      for (int column = 0; column < kSide; ++column) {
        r.point[0] = static_cast<float>(column) / kSide, r.point[1] = static_cast<float>(row) / kSide;
        binding.shade(&r);
        benchmark::DoNotOptimize(r.colour[0]);
      }
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  ShaderFinishBlock finish{init.instanceData, ShaderAllocate, ShaderFree};
  binding.finish(&finish);
  ShaderPlugInUnbind(binding);
}
BENCHMARK(BM_DirectShadeCalls)->Unit(benchmark::kMillisecond);

}  // namespace
