#pragma once
// Up to twenty pictures of the plug-in's resource file, each a 'PICT' or,
// when that is missing or has no pixels, a 'cicn' of the same id; they
// belong to the array.
#include <cstdint>

#include "plugins/abi/host_api.h"

class CTWU_ImgArr {
 public:
  static constexpr int kSlots = 20;
  CTWU_ImgArr(const std::int16_t* ids, int count);
  CTWU_ImgArr(const CTWU_ImgArr&) = delete;
  CTWU_ImgArr& operator=(const CTWU_ImgArr&) = delete;
  virtual ~CTWU_ImgArr();
  // From slot 0, stopping at an id of 0 or the first picture not found.
  void Load(const std::int16_t* ids, int count);
  bool LoadOne(int index, std::int16_t id);
  TW_DiskImageRef Get(int index) const;
  TW_ImageBuffer GetBuffer(int index) const;
  // Forgets every picture without destroying it.
  void Clear();

 private:
  TW_DiskImageRef slots_[kSlots] = {};
};
