/*
 * Builds the inputs of the grains tests and gives them a scratch folder to live in. Home makes
 * that folder on first use, and each GrainsHost empties it. Image files then come either from the
 * program's own writer (WriteImage) or byte by byte from HandFile, whose headers may disagree with
 * their data.
 */
#include "plugins/grains/tests/grains_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "animator/media/vid_engine.h"
#include "animator/media/vid_engine_img.h"
#include "base/byte_order.h"
#include "base/files/fs_locator.h"
#include "plugins/kit/tests/program/plugin_test_program.h"

namespace grains_test {

namespace {

// The variable exists for its initialiser, which registers the environment before main runs;
// googletest then owns and deletes the object.
[[maybe_unused]] ::testing::Environment* const gProgram =
    ::testing::AddGlobalTestEnvironment(new plugin_test::HostProgram(&Home));

}  // namespace

const fs::path& Home() {
  static const fs::path home = plugin_test::MakePlugInHome("grains-home");
  return home;
}

// Files have to be written after the last host of a test is constructed, since a second host wipes
// what was put there for the first.
GrainsHost::GrainsHost(const char* plugin) : PlugInTestHost(plugin) {
  for (const auto& entry : fs::directory_iterator(Home())) fs::remove_all(entry.path());
}

ImageFrame Uniform(std::int32_t width, std::int32_t height, std::uint32_t argb, std::int32_t depth) {
  return {width, height, depth, std::vector<std::uint32_t>(std::size_t(width * height), argb)};
}

void WriteImage(const std::string& name, const std::vector<ImageFrame>& frames) {
  VideoImage::Vid_EngineIMG writer(Atlas::FS_Locator((Home() / name).c_str()), VideoImage::kVid_Write);
  for (const ImageFrame& f : frames) {
    writer.BeginWrite(f.width, f.height, f.depth, 0.0f);
    // The step is in bytes: a row 4 pixels wide takes 4 bytes at depth 8, but 16 at depth 24 as
    // well as 32, because those pixels stay whole words.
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
  // High byte first, so put(5, 2) appends 0 and then 5.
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
    // A dataSize of 0 or more is written as it stands: with 10 given and 3 bytes of data, the
    // field says 10 and 3 bytes follow.
    put(std::uint32_t(f.dataSize < 0 ? std::int64_t(f.data.size()) : f.dataSize), 4);
    put(1, 2);  // one colour entry
    put(0, 2);
    put(0, 3);
    out.insert(out.end(), f.data.begin(), f.data.end());
  }
  return out;
}

}  // namespace grains_test
