/*
 * Builds a host job record as raw bytes at fixed offsets and runs control files through CameraMain
 * with it. Each SetUp calls its base first, because SetPath needs record_ already sized. Results
 * come back in the same buffer, so JobError is meaningful only after RunJob.
 */
#include "job_record_fixture.h"

#include <cstdio>
#include <filesystem>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"

void JobRecordTest::SetUp() {
  RendererTest::SetUp();
  record_.assign(kHostRecordSize, 0);
  Atlas::StoreLE32(record_.data() + kHRVersion, 1);
  Atlas::StoreLE64(record_.data() + kHRMemoryLimit, 64u << 20);
  SetPath(kHRProgramPathBuffer, Home() + "Radeda");
}

void JobRecordTest::TearDown() {
  FinishCameraHost();
  InitMemory(256u << 20);  // CameraMain ends the memory manager's job
  RendererTest::TearDown();
}

void JobRecordTest::SetPath(std::uint32_t offset, const std::string& path) {
  // Cuts a path of kHRPathCapacity bytes or more to capacity minus one, so the field stays
  // terminated and its neighbours untouched.
  std::snprintf(reinterpret_cast<char*>(record_.data() + offset), kHRPathCapacity, "%s", path.c_str());
}

std::int32_t JobRecordTest::Field(std::uint32_t offset) const {
  return static_cast<std::int32_t>(Atlas::LoadLE32(record_.data() + offset));
}

void JobFolderTest::SetUp() {
  JobRecordTest::SetUp();
  job_ = Scratch() + "job/";
  std::filesystem::create_directories(job_);
  SetPath(kHRControlFileBuffer, job_ + "job.ccn");
}

std::string JobFolderTest::JobError() const {
  // Zero means no error; the module field is then ignored.
  if (Field(kHRErrorNumber) == 0) return "none";
  return Atlas::FourCCText(static_cast<std::uint32_t>(Field(kHRErrorModule))) + " " +
         std::to_string(Field(kHRErrorNumber));
}

std::int32_t JobFolderTest::RunJob(const std::vector<std::uint8_t>& control, std::int32_t threads) {
  WriteBytes(job_ + "job.ccn", control);
  Atlas::StoreLE32(record_.data() + kHRThreadCount, static_cast<std::uint32_t>(threads));
  // Cleared so that a second run on this record cannot report the first run's error.
  Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
  return CameraMain(record_.data());
}

std::vector<std::uint8_t> JobFolderTest::JobPng(const std::string& name) const {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  // Drops any partly filled pixels, so failure always gives an empty vector.
  if (!ReadPngRGBA(job_ + name + ".png", &rgba, &w, &h)) rgba.clear();
  return rgba;
}
