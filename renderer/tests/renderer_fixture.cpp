#include "renderer_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "renderer/Source/RayTracer/RayTracer.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"

namespace {

// The job record the status stage writes into while a test runs.
std::vector<unsigned char> gTestRecord(kHostRecordSize);

}  // namespace

bool FreeMemoryInfoUpdated() {
  bool updated = HostRecordGet32(StatusItemFlagOffset(155)) != 0;
  HostRecordSet32(StatusItemFlagOffset(155), 0);
  return updated;
}

namespace fs = std::filesystem;

void RendererTest::SetUp() {
  UEInitialize();
  InitMemory(256u << 20);
  UFInitialize();
  std::fill(gTestRecord.begin(), gTestRecord.end(), 0);
  SetHostRecord(gTestRecord.data());
  const char* tmp = std::getenv("TMPDIR");
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // A test run again in the process (a repeat) gets a folder of its own: a
  // plug-in an earlier run loaded from the old path stays loaded under it.
  static int runs = 0;
  fs::path base = fs::path(tmp && *tmp ? tmp : "/tmp") /
                  (std::string("renderer-") + info->test_suite_name() + "-" + info->name() + "-" +
                   std::to_string(getpid()) + "-" + std::to_string(++runs));
  fs::remove_all(base);
  fs::create_directories(base / "home");
  scratch_ = base.string() + "/";
  home_ = scratch_ + "home/";
  UFSetDefaultPath((home_ + "Rezaro_64").c_str());
}

void RendererTest::TearDown() {
  SetHostRecord(nullptr);
  // A test may set up a frame without finishing it: the ray tracer must not
  // keep blocks that the purge below frees.
  FinishRays();
  PurgeMemoryBlocks(nullptr);
  PurgeTempBlocks(nullptr);
  // The purge freed the groups and lights the scene still points at; a later
  // test that makes a group without setting up a frame would link it to them
  // (a job resets the scene in its set-up and every frame in InitFrame).
  gRenderScene = RenderScene{};
  std::error_code ignored;
  fs::remove_all(scratch_, ignored);
}

void RendererTest::WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> RendererTest::ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool RendererTest::Exists(const std::string& path) { return fs::exists(path); }

UEErrorRecord RendererTest::Error() {
  UEErrorRecord e;
  UEGetError(&e);
  return e;
}

std::string RendererTest::ErrorId() {
  UEErrorRecord e = Error();
  if (e.kind == 0) return "none";
  return Atlas::FourCCText(e.tag) + " " + std::to_string(e.code);
}

std::string RendererTest::ErrorText() {
  UEErrorRecord e = Error();
  return std::string(reinterpret_cast<const char*>(e.text + 1), e.text[0]);
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ByteWriter& ByteWriter::U8(std::uint8_t v) {
  bytes_.push_back(v);
  return *this;
}
ByteWriter& ByteWriter::BE16(std::uint16_t v) { return U8(std::uint8_t(v >> 8)).U8(std::uint8_t(v)); }
ByteWriter& ByteWriter::BE32(std::uint32_t v) { return BE16(std::uint16_t(v >> 16)).BE16(std::uint16_t(v)); }
ByteWriter& ByteWriter::BE64(std::uint64_t v) { return BE32(std::uint32_t(v >> 32)).BE32(std::uint32_t(v)); }
ByteWriter& ByteWriter::F32(float v) { return BE32(std::bit_cast<std::uint32_t>(v)); }
ByteWriter& ByteWriter::F64(double v) { return BE64(std::bit_cast<std::uint64_t>(v)); }
ByteWriter& ByteWriter::Append(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}
ByteWriter& ByteWriter::Text(const std::string& s) {
  bytes_.insert(bytes_.end(), s.begin(), s.end());
  return *this;
}
ByteWriter& ByteWriter::Zeros(std::size_t n) {
  bytes_.insert(bytes_.end(), n, 0);
  return *this;
}
