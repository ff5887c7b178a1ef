#pragma once
// The information record of an object file ('FINF'): totals and the box of
// all objects.
#include <cstdint>

struct FileInfoRecord {
  std::int32_t coordinateCount = 0;
  std::int32_t polygonCount = 0;
  std::int32_t objectCount = 0;
  float boxMin[3] = {0, 0, 0};
  float boxMax[3] = {0, 0, 0};
  std::int32_t reserved = 0;
  float reservedFloats[3] = {0, 0, 0};
};

inline FileInfoRecord& ClearFileInfoRecord(FileInfoRecord& record) {
  record = FileInfoRecord();
  return record;
}
