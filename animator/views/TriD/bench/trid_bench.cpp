// The z-buffer engine against Mesa's llvmpipe on one thread: the same mesh
// as arrays with an index list, orthographic, back faces culled, smooth and
// lit by one directional light.  Each case first checks that the two frames
// agree, then reports nanoseconds per covered pixel for both and their
// ratio (engine / llvmpipe).
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animator/display/raster/bench/bench_meshes.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "framework/draw/image_buffer.h"

namespace {

using namespace Engine3D;

// Sets up one scene twice, in EngineSide on an image buffer and in MesaSide on memory given to
// OSMesa, with the constants here shared by both. Run draws a frame on each side, compares them,
// and then times the two in turn within each iteration. The cases are registered by a static
// initialiser at the end, before main starts. The camera, light and winding of the two sides must
// be changed together, or the comparison fails and the case is skipped.
constexpr std::uint8_t kBackground[3] = {255, 0, 255};  // no mesh colour is magenta
constexpr float kColour[3] = {0.85f, 0.9f, 0.7f};
constexpr float kLightDirection[3] = {-0.4f, 0.5f, -0.77f};  // towards the light

// Flat arrays of a mesh.
struct Arrays {
  std::vector<float> positions, normals;
  std::vector<std::uint32_t> indices;
  // Vertices keep their order, so the triangle indices hold unchanged. The mesh must have a normal
  // for each position, as one index reads both.
  explicit Arrays(const BenchMesh& m) {
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
      positions.insert(positions.end(), m.positions[i].begin(), m.positions[i].end());
      normals.insert(normals.end(), m.normals[i].begin(), m.normals[i].end());
    }
    for (const auto& t : m.triangles) indices.insert(indices.end(), t.begin(), t.end());
  }
  int Count() const { return int(positions.size() / 3); }
  int Triangles() const { return int(indices.size() / 3); }
};

// The engine looking down +z from the origin: x appears mirrored, which the
// Mesa side does too.
class EngineSide {
 public:
  explicit EngineSide(int size) : image_(FWRect(0, 0, size, size), 32), port_(&image_), engine_(&port_) {
    TriD_CameraRecord c;
    c.position = {0, 0, 0};
    c.direction = {0, 0, 1};
    c.up = {0, 1, 0};
    c.perspective = 0;
    // A coordinate of 1 lands at 0.9 of the half size, as on the Mesa side: for 512 pixels, 230.4
    // from the centre.
    const float extent = 1.0f / 0.9f;
    c.SetFrustum(-extent, extent, -extent, extent, 0.5f, 4);
    engine_.SetCamera(c);
    engine_.SetClearColor({kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1});
    engine_.SetShadingMode(2);
    light_.type = 1;
    light_.position = {kLightDirection[0], kLightDirection[1], kLightDirection[2]};
    // The engine takes the way the light travels, hence the opposite sign; Mesa gets the vector
    // towards the light as it is.
    light_.direction = {-kLightDirection[0], -kLightDirection[1], -kLightDirection[2]};
    engine_.AddLight(&light_);
    TriD_MaterialRecord m(Fcolor{kColour[0], kColour[1], kColour[2], 1});
    engine_.SetMaterialEnabled(true);
    engine_.SetMaterial(m);
  }
  void Draw(const Arrays& a) {
    engine_.BeginSceneClear();
    engine_.BeginLightPasses();
    engine_.ResetArrays();
    engine_.SetVertexArrayC(a.Count(), a.positions.data());
    engine_.SetNormalArrayC(a.Count(), a.normals.data());
    engine_.DrawArrayPrimitives(3, a.Triangles(), a.indices.data());
    engine_.EndArrays(0);
    engine_.EndScene();
  }
  void Rgb(int x, int y, std::uint8_t out[3]) const {
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x00FF00FF reads as the
    // magenta background.
    const std::uint32_t p = image_.Row32(y)[x];
    out[0] = std::uint8_t(p >> 16), out[1] = std::uint8_t(p >> 8), out[2] = std::uint8_t(p);
  }

 private:
  // The order of these members matters: the port is built on the image and the engine on the port.
  ImageBuffer image_;
  TriD_OffscreenPort port_;
  TriD_ZDepth engine_;
  TriD_LightRecord light_;
};

class MesaSide {
 public:
  // GL keeps pointers into the position and normal arrays, so they must outlive this object and
  // not be resized. On an early return ready_ stays false, and the destructor still frees a
  // context that was made.
  MesaSide(const Arrays& a, int size) : size_(size), pixels_(std::size_t(size) * size * 4) {
    // Set before the context is created, because the driver reads its settings at start-up. 0
    // threads makes it rasterise on the calling thread.
    setenv("LP_NUM_THREADS", "0", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context_ || !OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, size, size)) return;
    // Row 0 becomes the top row, so At can use the same x and y as the engine's image.
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    glViewport(0, 0, size, size);
    // Pixel (x, y) samples the window point the rasteriser samples at the
    // integer position (x, y); x mirrored as the engine sees it.
    const float half = float(size) / 2, s = half * 0.9f, n = float(size);
    // Stored by columns. For size 512 the origin lands at window x 256.5 and, counted from the
    // top, y 256.5, the centre of pixel (256, 256). Depth is z - 2, so z from 1 to 3 fills the
    // clip range.
    const float projection[16] = {-2 * s / n, 0, 0, 0, 0, 2 * s / n, 0, 0, 0, 0, 1, 0,
                                  2 * (half + 0.5f) / n - 1, 2 * (n - 0.5f - half) / n - 1, -2, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // the engines' rule: clockwise on the screen is the front
    glCullFace(GL_BACK);
    glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float zero[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, diffuse[4] = {kColour[0], kColour[1], kColour[2], 1};
    const float direction[4] = {kLightDirection[0], kLightDirection[1], kLightDirection[2], 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
    glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
    // GL transforms this by the current modelview matrix, which is the identity here, so the
    // direction arrives unchanged; w = 0 makes the light directional.
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, a.positions.data());
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, a.normals.data());
    ready_ = true;
  }
  ~MesaSide() {
    if (context_) OSMesaDestroyContext(context_);
  }
  bool Ready() const { return ready_; }
  // Takes only the indices from its argument; vertices come from the arrays given to the
  // constructor, so both must be the same mesh.
  void Draw(const Arrays& a) {
    OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, size_, size_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, GLsizei(a.indices.size()), GL_UNSIGNED_INT, a.indices.data());
    // Waits until the frame is complete, or the timing would miss work still queued.
    glFinish();
  }
  const std::uint8_t* At(int x, int y) const { return &pixels_[(std::size_t(y) * size_ + x) * 4]; }

 private:
  int size_;
  // Mesa draws straight into this memory, so it must keep its address while the context is in use.
  std::vector<std::uint8_t> pixels_;
  OSMesaContext context_ = nullptr;
  bool ready_ = false;
};

struct Case {
  const BenchMesh* mesh;
  int size;
};

void Run(benchmark::State& state, Case c) {
  const Arrays arrays(*c.mesh);
  EngineSide engine(c.size);
  MesaSide mesa(arrays, c.size);
  if (!mesa.Ready()) {
    state.SkipWithError("no OSMesa context");
    return;
  }
  // These first frames serve the comparison and also keep first-use costs out of the timed loop.
  engine.Draw(arrays);
  mesa.Draw(arrays);
  long covered = 0;
  const std::string fault = CompareFrames([&](int x, int y, std::uint8_t out[3]) { engine.Rgb(x, y, out); },
                                           [&](int x, int y, std::uint8_t out[3]) { std::memcpy(out, mesa.At(x, y), 3); },
                                           kBackground, c.size, covered);
  // An empty string means the frames agree; covered has then been filled in as the pixel count
  // used below.
  if (!fault.empty()) {
    state.SkipWithError(fault.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  double engineSeconds = 0, mesaSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    engine.Draw(arrays);
    const double e = std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    mesa.Draw(arrays);
    const double m = std::chrono::duration<double>(Clock::now() - start).count();
    engineSeconds += e, mesaSeconds += m;
    // Only the engine's time is reported as the iteration time, so it alone steers how many
    // iterations run; Mesa's time shows up in the counters.
    state.SetIterationTime(e);
  }
  // Pixels drawn over the whole run: 100 iterations of 200000 covered pixels in 0.1 s come to 5 ns
  // per pixel. A ratio below 1 means the engine was faster.
  const double frames = double(state.iterations()) * double(covered);
  state.counters["covered"] = double(covered);
  state.counters["engine_ns_px"] = engineSeconds * 1e9 / frames;
  state.counters["llvmpipe_ns_px"] = mesaSeconds * 1e9 / frames;
  state.counters["ratio"] = engineSeconds / mesaSeconds;
}

// Built on first use and kept until the program ends, so the pointers held by the registered cases
// stay valid.
const BenchMesh& Torus() {
  static const BenchMesh mesh = [] {
    BenchMesh m = TorusMesh(100, 100);
    FitToView(m);
    return m;
  }();
  return mesh;
}

// Null when the mesh file cannot be read; the attempt is made once and the registration below
// leaves the mesh out.
const BenchMesh* Bunny() {
  static std::unique_ptr<BenchMesh> mesh = [] {
    auto m = std::make_unique<BenchMesh>();
    std::string error;
    if (!ReadMeshFile(BUNNY_MESH, *m, error)) {
      std::fprintf(stderr, "trid_bench: no bunny (%s; build the raster_bunny target): the generated mesh only\n",
                   error.c_str());
      return std::unique_ptr<BenchMesh>();
    }
    FitToView(*m);
    return m;
  }();
  return mesh.get();
}

// Runs during static initialisation, so the meshes come from functions with local statics, which
// are built on demand whatever the initialisation order.
const int kRegistered = [] {
  struct Named {
    const char* name;
    const BenchMesh* mesh;
  } meshes[] = {{"torus", &Torus()}, {"bunny", Bunny()}};
  for (const Named& m : meshes) {
    if (!m.mesh) continue;
    for (int size : {512, 1024}) {
      // Gives names such as ZDepth/torus/512/smooth_lit.
      const std::string name = std::string("ZDepth/") + m.name + "/" + std::to_string(size) + "/smooth_lit";
      benchmark::RegisterBenchmark(name.c_str(), Run, Case{m.mesh, size})
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return 0;
}();

}  // namespace
