#include "renderer/Source/EXR/EXRImport.h"

#include <OpenEXR/ImfCRgbaFile.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/image_import/ImageImport.h"
#include "renderer/services/text/PString.h"

namespace {

char gEXRPath[1024];

bool IsEXRName(UFFileRec* file) {
  PString name;
  UFGetName(file, name);
  PStrUpperCase(name);
  return name[0] >= 4 && std::memcmp(name + 1 + name[0] - 4, ".EXR", 4) == 0;
}

// The picture of an EXR file: open, with a usable data window.
bool OpenPicture(UFFileRec* file, CDataEXR** data) {
  if (!UFGetFullName(file, gEXRPath)) return false;
  auto* d = new CDataEXR(gEXRPath);
  if (!d->IsOpen() || !ImportSizeAllowed(d->Width(), d->Height())) {
    delete d;
    return false;
  }
  *data = d;
  return true;
}

}  // namespace

CDataEXR::CDataEXR(const char* path) {
  file_ = ImfOpenInputFile(path);
  if (!file_) return;
  channels_ = ImfInputChannels(file_);
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  ImfHeaderDataWindow(ImfInputHeader(file_), &xMin, &yMin, &xMax, &yMax);
  // In 64 bits: the window's corners may lie anywhere in the 32-bit range.
  xMin_ = xMin;
  yMin_ = yMin;
  xEnd_ = std::int64_t(xMax) + 1;
  yEnd_ = std::int64_t(yMax) + 1;
}

CDataEXR::~CDataEXR() {
  if (file_) ImfCloseInputFile(file_);
}

bool CDataEXR::HasAlpha() const { return (channels_ & IMF_WRITE_A) != 0; }

void CDataEXR::SetBuffer(void* block, std::int32_t lines) {
  buffer_ = block;
  bufferLines_ = lines;
  firstLine_ = endLine_ = 0;
}

bool CDataEXR::ReadBuffer(std::int32_t line) {
  const std::int64_t width = Width();
  const std::int64_t end = std::min<std::int64_t>(std::int64_t(line) + bufferLines_, Height());
  // OpenEXR addresses pixel (x, y) at base + x + y * width (strides in
  // pixels): the base lies before the block by the window's origin.
  const auto base = reinterpret_cast<std::uintptr_t>(buffer_) -
                    static_cast<std::uintptr_t>((xMin_ + (yMin_ + line) * width) * std::int64_t(sizeof(ImfRgba)));
  if (!ImfInputSetFrameBuffer(file_, reinterpret_cast<ImfRgba*>(base), 1, static_cast<std::size_t>(width)))
    return false;
  firstLine_ = line;
  endLine_ = static_cast<std::int32_t>(end);
  return ImfInputReadPixels(file_, static_cast<int>(yMin_ + line), static_cast<int>(yMin_ + end - 1)) != 0;
}

float Half2Float(std::uint16_t half) { return ImfHalfToFloat(half); }

std::int32_t ImportEXRInfo(UFFileRec* file, LRect* rect, std::int32_t* depth) {
  if (!IsEXRName(file)) return 0;
  CDataEXR* data = nullptr;
  if (!OpenPicture(file, &data)) return 0;
  *depth = data->HasAlpha() ? 65 : 49;
  SetLRect(rect, 0, 0, static_cast<std::int32_t>(data->Width()), static_cast<std::int32_t>(data->Height()));
  delete data;
  return 1;
}

std::int32_t ImportEXRFrame64(UFFileRec* file, LRect* rect, std::int32_t rowBytes, void** block) {
  CDataEXR* data = nullptr;
  if (!OpenPicture(file, &data)) return 0;
  // The file is opened again: one that changed since Info would not fit the
  // caller's block, or would hand back one smaller than the caller reads.
  if (rect && (data->Width() != rect->width || data->Height() != rect->height)) {
    delete data;
    return 0;
  }
  const std::int64_t count = data->Width() * data->Height();
  const bool alpha = data->HasAlpha();
  std::int32_t result = 0;
  // Pixels with alpha go into the caller's block, which must be there and
  // hold them; rows the caller gave are the width of the pixels it expects.
  const std::int64_t pixelBytes = alpha ? 8 : 6;
  if ((alpha && (!*block || GetBlockSize(*block) < static_cast<std::uint64_t>(count * 8))) ||
      (rowBytes != 0 && data->Width() * pixelBytes <= INT32_MAX && rowBytes != data->Width() * pixelBytes)) {
    delete data;
    return 0;
  }
  if (!alpha) {
    ReleaseMemoryBlock(*block);
    *block = AllocateMemoryBlock(static_cast<std::uint64_t>(count) * 8);
    if (!*block) UEMemoryError(0, 12, count * 8, file);
  }
  if (*block) {
    data->SetBuffer(*block, static_cast<std::int32_t>(data->Height()));
    // A damaged file is a failed read, never a map of what the block held.
    if (data->ReadBuffer(0)) {
      result = 1;
      if (!alpha) {
        auto* p = static_cast<unsigned char*>(*block);
        for (std::int64_t i = 0; i < count; ++i) std::memmove(p + 6 * i, p + 8 * i, 6);
        void* smaller = ReallocateMemoryBlock(*block, static_cast<std::uint64_t>(count) * 6);
        if (smaller) {
          *block = smaller;
        } else {
          UEMemoryError(0, 12, count * 6, file);
          result = 0;
        }
      }
    }
  }
  delete data;
  return result;
}
