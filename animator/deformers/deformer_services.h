#pragma once
// The services a deformer asks of the host through the callback in its
// message block: its own channels now; bones and handle drawing come with
// the bones and region-display code.
#include <cstdint>
#include <string>

#include "animator/deformers/deformer_records.h"
#include "base/fourcc.h"

namespace DeformService {
using Atlas::MakeFourCC;
constexpr Atlas::FourCC kAddChannel = MakeFourCC("ACHN"), kGetChannel = MakeFourCC("GCHN"),
                        kSetChannel = MakeFourCC("SCHN"), kDrawLine = MakeFourCC("DLIN"),
                        kDrawKnob = MakeFourCC("DKNB"), kPickLine = MakeFourCC("DPKL"),
                        kPickKnob = MakeFourCC("DPKN");
}  // namespace DeformService

struct DeformerServiceRequest {
  DeformerContext* context = nullptr;
  Atlas::FourCC valueKind = 0;
  std::string name;
  void* value = nullptr;
  std::int32_t* channel = nullptr;   // 'GCHN', 'SCHN': the channel's id
  std::int32_t* previous = nullptr;  // 'ACHN': the channel the new one follows
  std::int32_t* parent = nullptr;    // 'ACHN': the folder it goes in
  std::int32_t* result = nullptr;    // 'ACHN': the new channel's id
};
