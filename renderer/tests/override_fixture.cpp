/*
 * Writes a small control file around a test's records and leaves the global stream standing at the
 * first of them. Shared, SharedRaw and File collect frame data and table entries, so they must run
 * before Open, which puts everything into the file. Close allows another Open in the same test,
 * but keeps the collected data and files.
 */
#include "override_fixture.h"

#include <algorithm>
#include <cstring>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/CustomControls/CustomShaderData.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/BufferedFile.h"

void OverrideTest::SetUp() {
  GeometryTest::SetUp();
  ShaderInitialize();
  gRenderScene.camera.frameNumber = 0;
  RendererPreferences().rtReflection = RendererPreferences().rtRefraction = true;
  RendererPreferences().cullGroups = false;
  HostRecordSet32(kHRThreadCount, 2);
}

// The shaders are finished before their custom data and the stream go, and the base class comes
// last.
void OverrideTest::TearDown() {
  ShaderFinish();
  ReleaseShaderCustomData();
  Close();
  gJob.header = ControlHeaderSettings{};
  GeometryTest::TearDown();
}

// By-reference bodies are named by their negated offset. In an empty block a 2-byte body gets -4;
// with its length word it takes 6 bytes, so the next one gets -10.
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

// Does nothing to the stream when none is open, so TearDown can call it after a test already has.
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
  // A failed ASSERT leaves Open but not the calling test, which carries on without a usable
  // stream.
  ASSERT_TRUE(UFGetPathFile(path.c_str(), &gControlFile));
  ASSERT_TRUE(UFSetupControlFile(gControlFile));
  ASSERT_TRUE(OpenInFile(gControlFile));
  const std::uint32_t tableLength = static_cast<std::uint32_t>(BuildTable(file.table).size());
  // Skips the 56-byte header, the frame data and the table. With no shared bodies the data is just
  // the spare word, so the records start at 60 plus the table's length.
  SetInFilePos(gControlFile, 56 + data.size() + tableLength);
  gJob.header.frameDataLength = static_cast<std::uint32_t>(data.size());
  gJob.header.frameDataOffset = 56;
  // Otherwise frameData stays null and by-reference bodies have to be read from the file.
  if (frameDataInMemory_) {
    gJob.frameData = static_cast<unsigned char*>(AllocateMemoryBlock(data.size()));
    std::memcpy(gJob.frameData, data.data(), data.size());
  }
}
