#include "renderer/Source/GI/RayArray.h"

#include <cstring>
#include <utility>

#include "renderer/Source/UMemory.h"

CRayArray::~CRayArray() { ReleaseMemoryBlock(rays); }

CRayArray::CRayArray(CRayArray&& other) noexcept {
  std::memcpy(static_cast<void*>(this), &other, sizeof(CRayArray));
  other.rays = nullptr;
}
