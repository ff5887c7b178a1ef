#include "override_fixture.h"

#include <algorithm>
#include <cstring>

#include "base/extended_real.h"

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/CustomControls/CustomShaderData.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/BufferedFile.h"

ByteWriter& Double(ByteWriter& w, double v) { return w.BE64(std::bit_cast<std::uint64_t>(v)); }
ByteWriter& Real(ByteWriter& w, float v) { return w.BE32(std::bit_cast<std::uint32_t>(v)); }
ByteWriter& Name(ByteWriter& w, const std::string& s) {
  w.U8(static_cast<std::uint8_t>(s.size())).Text(s);
  return w.Zeros(31 - s.size());
}

namespace {
void Matrix(ByteWriter& w, const Matrix4& m) {
  for (const auto& row : m.m)
    for (double v : row) Double(w, v);
}
}  // namespace

std::vector<std::uint8_t> GIMNBody(const Matrix4& m, std::uint32_t infoFlags, const float extents[6]) {
  ByteWriter w;
  Matrix(w, m);
  for (int k = 0; k < 6; ++k) Real(w, extents ? extents[k] : 0.0f);
  w.BE32(infoFlags);
  Name(w, "group");
  w.BE32(0).BE32(0);
  return w.Bytes();
}

std::vector<std::uint8_t> GBMNBody(std::uint32_t flags, float parameter, const Matrix4& m) {
  ByteWriter w;
  w.BE32(flags);
  Real(w, parameter);
  w.BE32(0);
  Matrix(w, m);
  return w.Bytes();
}

std::vector<std::uint8_t> TMMNBody(const MapFields& f) {
  ByteWriter w;
  w.BE16(f.flags).BE16(f.mode).BE16(static_cast<std::uint16_t>(f.projection));
  Matrix(w, f.matrix);
  for (std::int16_t v : f.rect) w.BE16(static_cast<std::uint16_t>(v));
  for (float v : f.centre) Real(w, v);
  for (float v : f.scale) Real(w, v);
  w.BE32(static_cast<std::uint32_t>(f.fileIndex));
  Real(w, f.value);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Double(w, f.matrix.m[i][j]);
  w.BE32(static_cast<std::uint32_t>(f.frameIndex));
  Real(w, f.minBlur);
  w.BE16(f.blurSamples);
  return w.Bytes();
}

namespace {
void Extended(ByteWriter& w, double v) {
  std::uint8_t bytes[12];
  DoubleToExtended96(v, bytes);
  std::reverse(bytes, bytes + 12);  // stored most significant first
  for (std::uint8_t b : bytes) w.U8(b);
}
}  // namespace

std::vector<std::uint8_t> TMAPBody(const MapFields& f) {
  ByteWriter w;
  w.BE16(f.flags).BE16(f.mode);
  Name(w, "");
  w.BE16(static_cast<std::uint16_t>(f.projection));
  Name(w, "");
  for (const auto& row : f.matrix.m)
    for (double v : row) Extended(w, v);
  Name(w, "");
  for (std::int16_t v : f.rect) w.BE16(static_cast<std::uint16_t>(v));
  for (float v : f.centre) Extended(w, v);
  for (float v : f.scale) Extended(w, v);
  w.BE32(static_cast<std::uint32_t>(f.fileIndex));
  Name(w, "");
  Extended(w, f.value);
  for (int i = 0; i < 16; ++i) Extended(w, i % 5 == 0 ? 1.0 : 0.0);
  w.BE32(static_cast<std::uint32_t>(f.frameIndex)).BE32(0);
  Real(w, f.minBlur);
  w.BE16(f.blurSamples);
  for (int i = 0; i < 30; ++i) Extended(w, (i / 3) % 2);
  return w.Bytes();
}

void Inline(ByteWriter& w, const char (&tag)[5], const std::vector<std::uint8_t>& body) {
  w.Text(std::string(tag, 4)).BE32(static_cast<std::uint32_t>(body.size()));
  for (std::uint8_t b : body) w.U8(b);
}

void OverrideTest::SetUp() {
  GeometryTest::SetUp();
  ShaderInitialize();
  gRenderScene.camera.frameNumber = 0;
  RendererPreferences().rtReflection = RendererPreferences().rtRefraction = true;
  RendererPreferences().cullGroups = false;
  HostRecordSet32(kHRThreadCount, 2);
}

void OverrideTest::TearDown() {
  ShaderFinish();
  ReleaseShaderCustomData();
  Close();
  gJob.header = ControlHeaderSettings{};
  GeometryTest::TearDown();
}

std::int32_t OverrideTest::Shared(const std::vector<std::uint8_t>& body) {
  // After the block's spare first word.
  const auto offset = static_cast<std::int32_t>(frameData_.Bytes().size()) + 4;
  frameData_.BE32(static_cast<std::uint32_t>(body.size()));
  for (std::uint8_t b : body) frameData_.U8(b);
  return -offset;
}

std::int32_t OverrideTest::SharedRaw(const std::vector<std::uint8_t>& bytes) {
  const auto offset = static_cast<std::int32_t>(frameData_.Bytes().size()) + 4;
  for (std::uint8_t b : bytes) frameData_.U8(b);
  return -offset;
}

void OverrideTest::Close() {
  if (gControlFile) {
    CloseInFile(gControlFile);
    UFReleaseFile(gControlFile);
    gControlFile = nullptr;
  }
  gJob.frameData = nullptr;
}

std::int32_t OverrideTest::File(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  WriteBytes(Scratch() + name, bytes);
  files_.push_back(Scratch() + name);
  return static_cast<std::int32_t>(files_.size());  // entries count from 1
}

void OverrideTest::Open(const ByteWriter& records, bool endMarker) {
  ControlJobFile file;
  file.table.push_back(PathEntry(Scratch(), true));  // entry 0: the job's folder
  for (const std::string& f : files_) file.table.push_back(PathEntry(f));
  // The frame-data block sits right after the header; an offset of 0 is
  // never a reference, so it starts with a spare word.
  std::vector<std::uint8_t> data(4, 0);
  data.insert(data.end(), frameData_.Bytes().begin(), frameData_.Bytes().end());
  file.afterHeader = data;
  ByteWriter stream = records;
  if (endMarker) stream.BE32(0);
  file.commands = stream;
  std::vector<std::uint8_t> bytes = file.Bytes();
  const std::string path = Scratch() + "job.ccn";
  WriteBytes(path, bytes);
  ASSERT_TRUE(UFGetPathFile(path.c_str(), &gControlFile));
  ASSERT_TRUE(UFSetupControlFile(gControlFile));
  ASSERT_TRUE(OpenInFile(gControlFile));
  const std::uint32_t tableLength = static_cast<std::uint32_t>(BuildTable(file.table).size());
  SetInFilePos(gControlFile, 56 + data.size() + tableLength);
  gJob.header.frameDataLength = static_cast<std::uint32_t>(data.size());
  gJob.header.frameDataOffset = 56;
  if (frameDataInMemory_) {
    gJob.frameData = static_cast<unsigned char*>(AllocateMemoryBlock(data.size()));
    std::memcpy(gJob.frameData, data.data(), data.size());
  }
}
