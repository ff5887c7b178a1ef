// The software rasteriser against Mesa's llvmpipe on one thread: the same
// triangles, orthographic, back faces culled, nearer wins, drawn flat and
// unlit or smooth and lit by one directional light.  Each case first checks
// that the two frames agree, then reports nanoseconds per covered pixel for
// both and their ratio (raster / llvmpipe).
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "animator/display/raster/zraster.h"
#include "animator/scene/material_attributes.h"
#include "bench_meshes.h"

namespace {

constexpr std::uint8_t kBackground[3] = {255, 0, 255};  // no mesh colour is magenta
constexpr float kFlatColour[3] = {200 / 255.0f, 180 / 255.0f, 60 / 255.0f};
constexpr float kSmoothColour[3] = {0.85f, 0.9f, 0.7f};
// Practically unit length (the squares add up to 1.003). Both renderers take it from here, so a
// change reaches both.
constexpr float kLightDirection[3] = {-0.4f, 0.5f, -0.77f};  // towards the light; the viewer is at -z

// The mesh is borrowed and must outlive the registered benchmarks; Torus and Bunny hand out
// function statics for that.
struct Case {
  const BenchMesh* mesh;
  int size;
  bool smooth;
};

// The rasteriser with its colour image.
class RasterSide {
 public:
  RasterSide(int size, bool smooth) : size_(size), pixels_(std::size_t(size) * size * 4) {
    IntRect port;
    port.Set(0, 0, size, size);
    // Draw passes no image, so this buffer is the one it fills and At reads. The stride is four
    // bytes per pixel, and pixels_ must not be resized afterwards.
    c_ = ZRasterCreate(port, pixels_.data(), size * 4);
    const float half = float(size) / 2;
    // The factor 0.9 leaves a margin: at size 512, x = 1 lands at 256 + 230.4 = 486.4. MesaSide
    // builds its matrix from the same scale and centre; change both together or the frames stop
    // matching.
    ZRasterSetProjection(c_, 0.0f, 0.0f, half * 0.9f, half, half, 1.0f, -1.0f);
    // Seen with y up, faces towards the viewer run anticlockwise (as GL's
    // front faces do); on the rasteriser's screen, y down, that is side 0.
    ZRasterSetCulling(c_, 1, 0);
    if (smooth) {
      ZRasterSetShading(c_, 0, 1, 0, 0);
      ZRasterSetInterpolation(c_, 1, 0);
      MaterialAttributes material;
      InitMaterialAttributes(&material);
      material.colour3 = Atlas::ColorARGB{255, 0, 0, 0};  // no highlight
      ZRasterSetMaterial(c_, &material);
      light_ = TriD_ZLight{};
      light_.flags = kZLightDirectional;
      light_.colour = Atlas::ColorARGB{255, 255, 255, 255};
      light_.intensity = 1.0f;
      // For a directional light, position holds the direction towards the light.
      for (int k = 0; k < 3; ++k) light_.position[k] = kLightDirection[k];
      ZRasterSetLights(c_, 1, &light_);
    }
    colour_ = smooth ? kSmoothColour : kFlatColour;
  }
  ~RasterSide() { ZRasterDestroy(c_); }

  void Draw(const BenchMesh& mesh) {
    // Infinite depth lets the first surface at a pixel win. The colour word has alpha in its
    // lowest byte, then red, green and blue, here 0xFF00FFFF, which is not the byte order that Rgb
    // reads back.
    ZRasterClearDepthAndColour(c_, HUGE_VALF,
                               std::uint32_t(255) | kBackground[0] << 8 | kBackground[1] << 16 | kBackground[2] << 24);
    ZRasterResetRowLocks(c_);
    polygon_.vertexCount = 3;
    // Filling the polygon from the indexed mesh is part of each timed frame, whereas MesaSide
    // unpacks its triangles once, in its constructor.
    for (const auto& t : mesh.triangles) {
      polygon_.vertexCount = 3;
      std::memcpy(polygon_.colour, colour_, sizeof(float) * 3);
      polygon_.colour[3] = 1.0f;
      for (int k = 0; k < 3; ++k) {
        TriD_ZVertex& v = polygon_.vertices[k];
        std::memcpy(v.eye, mesh.positions[t[k]].data(), sizeof v.eye);
        std::memcpy(v.normal, mesh.normals[t[k]].data(), sizeof v.normal);
      }
      ZRasterDrawPolygon(c_, &polygon_);
    }
  }
  // Red, green, blue of pixel (x, y), row 0 at the top.
  const std::uint8_t* At(int x, int y) const { return &pixels_[(std::size_t(y) * size_ + x) * 4]; }
  // The image stores blue first; the swap gives CompareFrames red, green, blue, the order in which
  // Mesa's buffer already lies.
  void Rgb(int x, int y, std::uint8_t out[3]) const {
    out[0] = At(x, y)[2], out[1] = At(x, y)[1], out[2] = At(x, y)[0];
  }

 private:
  int size_;
  std::vector<std::uint8_t> pixels_;
  TriD_ZRaster* c_ = nullptr;
  TriD_ZLight light_{};
  TriD_ZPolygon polygon_{};
  const float* colour_;
};

// llvmpipe through OSMesa, rendering on the calling thread.
class MesaSide {
 public:
  // Any early return leaves ready_ false, so Ready must be checked before Draw.
  MesaSide(const BenchMesh& mesh, int size, bool smooth) : size_(size), pixels_(std::size_t(size) * size * 4) {
    // Mesa reads these variables while it sets up its driver, so they must precede the context.
    // Zero threads keeps the work on the caller, and the final 1 overrides values already in the
    // environment.
    setenv("LP_NUM_THREADS", "0", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context_ || !OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, size, size)) return;
    // Puts row 0 at the top, as in RasterSide, so both At methods address pixels alike. It acts on
    // the current context and so follows OSMesaMakeCurrent.
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    glViewport(0, 0, size, size);
    // Pixel (x, y) samples the window point the rasteriser samples at the
    // integer position (x, y): half a pixel of offset, y flipped.
    const float half = float(size) / 2, s = half * 0.9f, n = float(size);
    // Stored column by column, with the offsets in the last four entries. At size 512 the eye's x
    // = 0 maps to window x 256.5, the centre of pixel 256, where the rasteriser has it at exactly
    // 256.
    const float projection[16] = {
        2 * s / n, 0, 0, 0, 0, 2 * s / n, 0, 0, 0, 0, 1, 0, 2 * (half + 0.5f) / n - 1, 2 * (n - 0.5f - half) / n - 1,
        -2,        1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);  // eye z 1..3 to depth -1..1
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f);
    const float* colour = smooth ? kSmoothColour : kFlatColour;
    if (smooth) {
      glShadeModel(GL_SMOOTH);
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      // GL starts with some ambient light and a white specular for light 0. Zeroing ambient,
      // specular and emission leaves only the diffuse term, matching the rasteriser's material
      // without highlight.
      const float zero[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, diffuse[4] = {colour[0], colour[1], colour[2], 1};
      const float direction[4] = {kLightDirection[0], kLightDirection[1], kLightDirection[2], 0};
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
      glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
      glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
      glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
      // GL transforms a light's position by the modelview matrix current at this call, so the
      // identity must be loaded before it.
      glLightfv(GL_LIGHT0, GL_POSITION, direction);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
      // With lighting on, glColor3f has no effect, so the surface colour goes in through the
      // material.
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
      glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
    } else {
      glShadeModel(GL_FLAT);
      glColor3f(colour[0], colour[1], colour[2]);
    }
    // Three separate vertices per triangle, without an index buffer, as RasterSide submits them:
    // the torus's 20000 triangles become 60000 vertices.
    for (const auto& t : mesh.triangles)
      for (std::uint32_t i : t) {
        positions_.insert(positions_.end(), mesh.positions[i].begin(), mesh.positions[i].end());
        normals_.insert(normals_.end(), mesh.normals[i].begin(), mesh.normals[i].end());
      }
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL keeps only the address and reads the array at each draw, so positions_ and normals_ must
    // be complete by now and not grow later.
    glVertexPointer(3, GL_FLOAT, 0, positions_.data());
    if (smooth) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glNormalPointer(GL_FLOAT, 0, normals_.data());
    }
    ready_ = true;
  }
  ~MesaSide() {
    if (context_) OSMesaDestroyContext(context_);
  }
  bool Ready() const { return ready_; }
  void MakeCurrent() { OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, size_, size_); }
  void Draw() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(positions_.size() / 3));
    // Waits until the frame is really finished; otherwise the clock could stop with work still
    // queued.
    glFinish();
  }
  const std::uint8_t* At(int x, int y) const { return &pixels_[(std::size_t(y) * size_ + x) * 4]; }

 private:
  int size_;
  std::vector<std::uint8_t> pixels_;
  std::vector<float> positions_, normals_;
  OSMesaContext context_ = nullptr;
  bool ready_ = false;
};

void Run(benchmark::State& state, Case c) {
  RasterSide raster(c.size, c.smooth);
  MesaSide mesa(*c.mesh, c.size, c.smooth);
  if (!mesa.Ready()) {
    state.SkipWithError("no OSMesa context");
    return;
  }
  // One untimed frame from each side feeds the comparison, so a case whose pictures disagree
  // reports an error rather than a time.
  raster.Draw(*c.mesh);
  mesa.Draw();
  long covered = 0;
  const std::string fault = CompareFrames([&](int x, int y, std::uint8_t out[3]) { raster.Rgb(x, y, out); },
                                           [&](int x, int y, std::uint8_t out[3]) { std::memcpy(out, mesa.At(x, y), 3); },
                                           kBackground, c.size, covered);
  if (!fault.empty()) {
    state.SkipWithError(fault.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  double rasterSeconds = 0, mesaSeconds = 0;
  // Both sides draw in every iteration, back to back, so a change in the machine's speed tends to
  // touch both and disturb the ratio less.
  for (auto _ : state) {
    auto start = Clock::now();
    raster.Draw(*c.mesh);
    const double r = std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    mesa.Draw();
    const double m = std::chrono::duration<double>(Clock::now() - start).count();
    rasterSeconds += r, mesaSeconds += m;
    // Only the rasteriser's time is the benchmark's own and steers the iteration count; Mesa's
    // shows up in the counters alone.
    state.SetIterationTime(r);
  }
  // This is the total of covered pixels over the run. With 100 iterations of 200000 pixels, 0.04
  // seconds comes to 2 ns per pixel.
  const double frames = double(state.iterations()) * double(covered);
  state.counters["covered"] = double(covered);
  state.counters["raster_ns_px"] = rasterSeconds * 1e9 / frames;
  state.counters["llvmpipe_ns_px"] = mesaSeconds * 1e9 / frames;
  // Below 1 the rasteriser is the faster one.
  state.counters["ratio"] = rasterSeconds / mesaSeconds;
}

const BenchMesh& Torus() {
  // Built on the first call and kept, so the address stored in each Case stays valid.
  static const BenchMesh mesh = [] {
    BenchMesh m = TorusMesh(100, 100);
    FitToView(m);
    return m;
  }();
  return mesh;
}

// The bunny when the script fetched it.
const BenchMesh* Bunny() {
  // A failed load is remembered as null too, so the file is tried and the message printed just
  // once.
  static std::unique_ptr<BenchMesh> mesh = [] {
    auto m = std::make_unique<BenchMesh>();
    std::string error;
    if (!ReadMeshFile(BUNNY_MESH, *m, error)) {
      std::fprintf(stderr, "raster_bench: no bunny (%s; build the raster_bunny target): the generated mesh only\n",
                   error.c_str());
      return std::unique_ptr<BenchMesh>();
    }
    FitToView(*m);
    return m;
  }();
  return mesh.get();
}

// The initialiser does the registering, before main runs. Each mesh gets two sizes times two
// shadings, four cases with names like Raster/torus/512/smooth_lit; a missing bunny is skipped.
const int kRegistered = [] {
  struct Named {
    const char* name;
    const BenchMesh* mesh;
  } meshes[] = {{"torus", &Torus()}, {"bunny", Bunny()}};
  for (const Named& m : meshes) {
    if (!m.mesh) continue;
    for (int size : {512, 1024})
      for (bool smooth : {false, true}) {
        const std::string name =
            std::string("Raster/") + m.name + "/" + std::to_string(size) + (smooth ? "/smooth_lit" : "/flat_unlit");
        // UseManualTime makes the library take the value from SetIterationTime; without it Mesa's
        // drawing would count as well.
        benchmark::RegisterBenchmark(name.c_str(), Run, Case{m.mesh, size, smooth})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
  }
  return 0;
}();

}  // namespace
