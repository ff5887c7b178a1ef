#pragma once
// What the display meshes ask of skins: the bone tables of an element's
// skin and the weighted bone transform of one vertex.
#include <cstdint>

#include "animator/scene/skin_record_services.h"
#include "base/service_slot.h"

struct Element;
struct SkinData;

class SkinServices {
 public:
  virtual ~SkinServices() = default;
  // Whether the element has a skin holding bone table 1 or 2.
  virtual bool Skin_HasBoneTable(Element* element, int table) = 0;
  // Readies the skin's bones for the current time.
  virtual void Skin_Prepare(Element* element) = 0;
  // The vertex of that index moved by its weighted bones of the table; the
  // second form turns its normal with it.
  virtual void BoneWeightTransform(Element* element, int table, std::int32_t vertex, double point[3]) = 0;
  virtual void BoneWeightTransformNormals(Element* element, int table, std::int32_t vertex, double point[3],
                                          double normal[3]) = 0;
};

using Skins = ServiceSlot<SkinServices>;

