#pragma once
// OpenEXR pictures read for maps, as half floats, through OpenEXR's RGBA
// interface in its C form (which turns every OpenEXR exception into a
// failure result).  A module path buffer makes these single-threaded: maps
// are loaded on the frame pipeline's thread.
#include <cstdint>

#include "renderer/services/math/ValueHelpers.h"

struct UFFileRec;

// 1 for an EXR picture (a name ending in ".exr", any case, that OpenEXR
// opens): rect (0, 0, height, width) of the data window, depth 65 with
// alpha, else 49.
std::int32_t ImportEXRInfo(UFFileRec* file, LRect* rect, std::int32_t* depth);
// Reads the whole data window as half floats into *block, from its first
// data pixel on: red, green, blue, alpha (8 bytes) into the caller's block of
// width x height x 8 bytes, or without alpha red, green, blue (6 bytes) into a
// block that replaces the caller's.  1 when read; 0 when OpenEXR failed on
// the file or memory ran out (reported, tag 0 code 12), and 0 when the file
// no longer fits what Info answered: a size other than rect's, rows other
// than rowBytes (when not 0), or alpha for a block too small to take it.
std::int32_t ImportEXRFrame64(UFFileRec* file, LRect* rect, std::int32_t rowBytes, void** block);

// The float value of a half, by OpenEXR's conversion.
float Half2Float(std::uint16_t half);

// One open OpenEXR file: its channels and data window.
class CDataEXR {
 public:
  explicit CDataEXR(const char* path);
  ~CDataEXR();
  CDataEXR(const CDataEXR&) = delete;
  CDataEXR& operator=(const CDataEXR&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  bool HasAlpha() const;
  std::int64_t Width() const { return xEnd_ - xMin_; }
  std::int64_t Height() const { return yEnd_ - yMin_; }
  // Attaches the caller's block of `lines` lines of half RGBA pixels.
  void SetBuffer(void* block, std::int32_t lines);
  // Reads lines from `line` (counted from the window's top) into the block;
  // OpenEXR's success flag.
  bool ReadBuffer(std::int32_t line);

 private:
  struct ImfInputFile* file_ = nullptr;
  std::int32_t channels_ = 0;
  std::int64_t xMin_ = 0, yMin_ = 0, xEnd_ = 0, yEnd_ = 0;
  void* buffer_ = nullptr;
  std::int32_t bufferLines_ = 0;
  std::int32_t firstLine_ = 0, endLine_ = 0;
};
