#pragma once
// A job record for running jobs through the renderer entry, as the host
// fills it: version 1, a 64 MB budget and the host's path.
#include <cstdint>
#include <string>
#include <vector>

#include "renderer_fixture.h"

class JobRecordTest : public RendererTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void SetPath(std::uint32_t offset, const std::string& path);
  std::int32_t Field(std::uint32_t offset) const;

  std::vector<unsigned char> record_;
};

// A job in a folder of its own: the control file is its "job.ccn".
class JobFolderTest : public JobRecordTest {
 protected:
  void SetUp() override;
  // The job's error as "MODL n", or "none".
  std::string JobError() const;
  // Writes the control file as the folder's "job.ccn" and renders it
  // through the renderer entry on `threads` threads; CameraMain's answer.
  std::int32_t RunJob(const std::vector<std::uint8_t>& control, std::int32_t threads = 2);
  // The pixels (red, green, blue, alpha) of the folder's `name`.png; empty
  // when it cannot be read.
  std::vector<std::uint8_t> JobPng(const std::string& name) const;

  std::string job_;
};
