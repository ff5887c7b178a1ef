/*
 * Builds a current settings record from nothing, from one in the other byte order or from a
 * version 1 record, and checks the stored file name. The version 1 path starts from the defaults
 * and lays the old values over them.
 */
#include "plugins/grains/record/grains_params.h"

#include <cstring>
#include <initializer_list>

#include "base/byte_order.h"

void ImageGrainsDefaultParams(ImageGrainsParams* p) {
  // Clears the padding and the tail of the name too, so no stray memory is stored with the record.
  std::memset(p, 0, sizeof *p);
  p->magic = kGrainsMagic;
  p->version = kGrainsVersion;
  p->widthFactor = 1.0;
  p->depthFactor = 1.0;
  p->reserved24 = 1;
  p->spacingX = 5.0;
  p->heightScale = 0.01;
  p->spacingZ = 5.0;
  p->shape = kGrainCube;
  std::strcpy(p->fileName, "default filename");
  p->imageWidth = 4;
  p->imageHeight = 4;
  p->firstFrame = 0;
  p->lastFrame = 999999;
  p->threshold = 0;
}

void ImageGrainsParamsSwap(ImageGrainsParams* p) {
  p->magic = kGrainsMagic;
  p->version = kGrainsVersion;
  for (double* d : {&p->widthFactor, &p->depthFactor, &p->spacingX, &p->heightScale, &p->spacingZ})
    Atlas::ReverseBytes(d, sizeof *d);
  for (std::int32_t* i : {&p->shape, &p->firstFrame, &p->lastFrame, &p->threshold}) Atlas::ReverseBytes(i, sizeof *i);
}

void ImageGrainsParamsFromV1(const unsigned char* old, ImageGrainsParams* p) {
  ImageGrainsDefaultParams(p);
  // Copied bytewise because offsets such as 28 are not aligned for a double.
  std::memcpy(&p->spacingX, old + 28, sizeof p->spacingX);
  std::memcpy(&p->heightScale, old + 36, sizeof p->heightScale);
  std::memcpy(&p->spacingZ, old + 44, sizeof p->spacingZ);
  std::memcpy(&p->shape, old + 52, sizeof p->shape);
  std::memcpy(&p->reserved60, old + 56, sizeof p->reserved60);
}

bool ImageGrainsFileName(const ImageGrainsParams& p, char out[kGrainsFileNameBytes]) {
  // The field comes from a stored record: it need not be terminated.
  const std::size_t length = strnlen(p.fileName, kGrainsFileNameBytes - 1);
  std::memcpy(out, p.fileName, length);
  out[length] = 0;
  return length > 0 && !std::memchr(out, '/', length) && std::strcmp(out, ".") != 0 && std::strcmp(out, "..") != 0;
}
