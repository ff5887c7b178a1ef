#include "job_record_fixture.h"

#include <cstdio>

#include "base/byte_order.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/HostRecord.h"
#include "renderer/Source/UMemory.h"

void JobRecordTest::SetUp() {
  RendererTest::SetUp();
  record_.assign(kHostRecordSize, 0);
  Atlas::StoreLE32(record_.data() + kHRVersion, 1);
  Atlas::StoreLE64(record_.data() + kHRMemoryLimit, 64u << 20);
  SetPath(kHRHostPath, Home() + "Radeda");
}

void JobRecordTest::TearDown() {
  FinishCameraHost();
  InitMemory(256u << 20);  // CameraMain ends the memory manager's job
  RendererTest::TearDown();
}

void JobRecordTest::SetPath(std::uint32_t offset, const std::string& path) {
  std::snprintf(reinterpret_cast<char*>(record_.data() + offset), kHRPathCapacity, "%s", path.c_str());
}

std::int32_t JobRecordTest::Field(std::uint32_t offset) const {
  return static_cast<std::int32_t>(Atlas::LoadLE32(record_.data() + offset));
}
