#include "plugins/grains/tests/grains_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "animator/media/vid_engine.h"
#include "animator/media/vid_engine_img.h"
#include "animator/plugin_host/api/plugin_home.h"
#include "base/byte_order.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

namespace grains_test {

namespace {

GrainsHost* gHost = nullptr;

std::int32_t HostCallback(std::uint32_t code, std::uint32_t size, void* block) {
  return gHost ? gHost->Answer(code, size, block) : 3;
}

std::uint32_t ExpectedSize(std::uint32_t code) {
  switch (code) {
    case kHost_ALOC: return sizeof(HostAllocBlock);
    case kHost_ADDV: return sizeof(HostAddVertexBlock);
    case kHost_ADDF: return sizeof(HostAddFaceBlock);
    case kHost_RSET: return sizeof(HostResetBlock);
    case kHost_STAT: return sizeof(HostStatusBlock);
    case kHost_GETG: return sizeof(HostGroupBlock);
    case kHost_GETV: return sizeof(HostVertexBlock);
    case kHost_GETF: return sizeof(HostFaceBlock);
    default: return 0;
  }
}

constexpr PlugInObjectId kChildGroup = 0x5151;

// The program's pieces the plug-in reaches through the host API: a
// headless window system for its dialogs, the registries its files use and
// a home folder of the test's own.
class HostProgram : public ::testing::Environment {
 public:
  void SetUp() override {
    resources_ = OpenResourceFileByName(fs::read_symlink("/proc/self/exe").string() + ".rsrc");
    ASSERT_NE(resources_, 0);
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
    new FWApp;
    Atlas::FS_CreateFileTypeRegistry();
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterStandardFolders();
  }
  void TearDown() override {
    PluginHostSetHomeDirectory(Atlas::FS_Locator());
    FWDeleteApp();
    FWSetWindowSystem(nullptr);
    Atlas::FS_ClearFileTypes();
    Atlas::FS_ClearFolderRegistry();
    CloseResourceFile(resources_);
    std::error_code ignored;
    fs::remove_all(Home().parent_path(), ignored);
  }

 private:
  int resources_ = 0;
};
[[maybe_unused]] ::testing::Environment* const gProgram = ::testing::AddGlobalTestEnvironment(new HostProgram);

}  // namespace

const fs::path& Home() {
  static const fs::path home = [] {
    const fs::path p = fs::temp_directory_path() / ("grains-home-" + std::to_string(::getpid())) / "plugins";
    fs::create_directories(p);
    PluginHostSetHomeDirectory(Atlas::FS_Locator(p.c_str()));
    return p;
  }();
  return home;
}

GrainsHost::GrainsHost(const char* plugin) {
  for (const auto& entry : fs::directory_iterator(Home())) fs::remove_all(entry.path());
  library_ = dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library_, nullptr) << dlerror();
  if (library_) main_ = reinterpret_cast<PlugInEntryProc>(dlsym(library_, "Main"));
  EXPECT_NE(main_, nullptr);
  gHost = this;
}

GrainsHost::~GrainsHost() { gHost = nullptr; }

void GrainsHost::FillHeader(void* record) {
  auto* h = static_cast<PlugInCallHeader*>(record);
  h->data = dataPresent ? data.data() : nullptr;
  h->dataSize = dataPresent ? std::int32_t(data.size()) : 0;
  h->dataSizeHigh = 0;
  h->secondData = secondPresent ? second.data() : nullptr;
  h->secondSize = secondPresent ? std::int32_t(second.size()) : 0;
  h->secondSizeHigh = 0;
  h->callback = HostCallback;
  h->refcon = this;
}

std::int32_t GrainsHost::Call(std::uint32_t selector, void* record, std::uint32_t size) {
  gHost = this;
  return main_ ? main_(selector, size, record) : -1;
}

std::int32_t GrainsHost::Init() {
  PlugInPlainRecord init{};
  return Call(kPlugIn_INIT, init);
}

std::int32_t GrainsHost::SetModel(std::int32_t frame, const double (*matrices)[16]) {
  PlugInSetModelRecord setm{};
  setm.frame = frame;
  setm.time = frame / 30.0;
  setm.frameDuration = 1 / 30.0;
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 16; ++i) setm.matrix[k][i] = matrices ? matrices[k][i] : i % 5 == 0 ? 1.0 : 0.0;
  return Call(kPlugIn_SETM, setm);
}

std::int32_t GrainsHost::Generate(std::int32_t groups, std::uint32_t flags) {
  vertices.clear();
  faces.clear();
  PlugInGenerateModelRecord genm{};
  genm.groupCount = groups;
  genm.flags = flags;
  return Call(kPlugIn_GENM, genm);
}

int GrainsHost::VertexOf(std::int32_t number) const {
  if (vertexStep <= 0 || number <= 0 || number % vertexStep != 0) return -1;
  const std::int32_t at = number / vertexStep - 1;
  return at < std::int32_t(vertices.size()) ? at : -1;
}

int GrainsHost::Count(std::uint32_t code) const { return int(std::count(codes.begin(), codes.end(), code)); }

std::int32_t GrainsHost::Answer(std::uint32_t code, std::uint32_t size, void* block) {
  EXPECT_EQ(size, ExpectedSize(code)) << "block size of " << std::hex << code;
  void* refcon;
  std::memcpy(&refcon, block, sizeof refcon);
  EXPECT_EQ(refcon, this);
  codes.push_back(code);
  const int nth = Count(code);
  for (const Refusal& r : refusals)
    if (r.code == code && (r.nth == 0 || r.nth == nth)) return r.answer;
  switch (code) {
    case kHost_ALOC: {
      auto* b = static_cast<HostAllocBlock*>(block);
      if (!dataPresent || b->dataSize != std::int32_t(data.size())) {
        data.assign(std::size_t(b->dataSize), 0);
        dataPresent = true;
        b->data = data.data();
      }
      if (!secondPresent || b->secondSize != std::int32_t(second.size())) {
        second.assign(std::size_t(b->secondSize), 0);
        secondPresent = true;
        b->secondData = second.data();
      }
      return 0;
    }
    case kHost_ADDV: {
      auto* b = static_cast<HostAddVertexBlock*>(block);
      Vertex v{};
      std::memcpy(v.position, b->position, sizeof v.position);
      std::memcpy(v.normal, b->normal, sizeof v.normal);
      std::memcpy(v.positionAgain, b->positionAgain, sizeof v.positionAgain);
      std::memcpy(v.texture, b->texture, sizeof v.texture);
      std::memcpy(v.colour, b->colour, 4);
      vertices.push_back(v);
      b->index = vertexStep * std::int32_t(vertices.size());
      vertices.back().number = b->index;
      return 0;
    }
    case kHost_ADDF: {
      auto* b = static_cast<HostAddFaceBlock*>(block);
      if (b->vertexCount < 1 || b->vertexCount > 4) return 3;
      Face f{};
      f.count = b->vertexCount;
      std::memcpy(f.index, b->index, sizeof f.index);
      std::memcpy(f.colour, b->colour, 4);
      for (int i = 0; i < f.count; ++i)
        if (VertexOf(f.index[i]) < 0) return 3;
      faces.push_back(f);
      return 0;
    }
    case kHost_GETG: {
      auto* b = static_cast<HostGroupBlock*>(block);
      if (b->selector != 1 || childMissing) return 3;
      b->group = kChildGroup;
      b->vertexCount = std::int32_t(childVertices.size());
      b->faceCount = std::int32_t(childFaces.size());
      return 0;
    }
    case kHost_GETV: {
      auto* b = static_cast<HostVertexBlock*>(block);
      if (b->group != kChildGroup || b->number < 1 || b->number > std::int32_t(childVertices.size())) return 3;
      const ChildVertex& v = childVertices[std::size_t(b->number - 1)];
      std::memcpy(b->position, v.position, sizeof b->position);
      std::memcpy(b->normal, v.normal, sizeof b->normal);
      std::memcpy(b->colour, v.colour, 4);
      return 0;
    }
    case kHost_GETF: {
      auto* b = static_cast<HostFaceBlock*>(block);
      if (b->group != kChildGroup || b->number < 1 || b->number > std::int32_t(childFaces.size())) return 3;
      const ChildFace& f = childFaces[std::size_t(b->number - 1)];
      b->vertexCount = f.count;
      std::memcpy(b->index, f.index, sizeof b->index);
      std::memcpy(b->colour, f.colour, 4);
      return 0;
    }
    default: return 0;
  }
}

ImageFrame Uniform(std::int32_t width, std::int32_t height, std::uint32_t argb, std::int32_t depth) {
  return {width, height, depth, std::vector<std::uint32_t>(std::size_t(width * height), argb)};
}

void WriteImage(const std::string& name, const std::vector<ImageFrame>& frames) {
  VideoImage::Vid_EngineIMG writer(Atlas::FS_Locator((Home() / name).c_str()), VideoImage::kVid_Write);
  for (const ImageFrame& f : frames) {
    writer.BeginWrite(f.width, f.height, f.depth, 0.0f);
    const std::ptrdiff_t step = f.depth <= 8 ? f.width : std::ptrdiff_t(f.width) * 4;
    writer.WriteRows(f.pixels.data(), f.height, step);
    writer.EndWrite();
  }
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> HandFile(const std::vector<HandFrame>& frames) {
  std::vector<std::uint8_t> out;
  auto put = [&](std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(v >> (8 * i)));
  };
  put(5, 2);
  put(frames.size(), 4);
  for (const HandFrame& f : frames) {
    put(0, 4);  // time
    for (std::int16_t v : {std::int16_t(0), std::int16_t(0), f.height, f.width}) put(std::uint16_t(v), 2);
    out.push_back(f.bits);
    out.push_back(0);
    for (std::int16_t v : {std::int16_t(0), std::int16_t(0), f.height, f.width}) put(std::uint16_t(v), 2);
    out.push_back(f.runLength);
    out.push_back(f.alphaBits);
    put(std::uint32_t(f.dataSize < 0 ? std::int64_t(f.data.size()) : f.dataSize), 4);
    put(1, 2);  // one colour entry
    put(0, 2);
    put(0, 3);
    out.insert(out.end(), f.data.begin(), f.data.end());
  }
  return out;
}

}  // namespace grains_test
