#pragma once
// What the project file asks of the deformers to save and load an element's
// deformer list: the records are read and written by the file code, the
// lists made, the kinds' own parameters transferred and their work blocks
// prepared here.
#include <cstdint>

#include "animator/deformers/deformer_records.h"
#include "base/fourcc.h"
#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}

class DeformerListServices {
 public:
  virtual ~DeformerListServices() = default;
  // An empty list (version 4, no regions); freed with FreeList.
  virtual DeformerContext* NewList() = 0;
  virtual void FreeList(DeformerContext* list) = 0;
  // An empty region after `after` (first when none).
  virtual DeformRegion* InsertRegion(DeformerContext* list, DeformRegion* after) = 0;
  // A deformer of kind 4 after `after` (first when none), set up as loaded.
  virtual DeformerNode* NewDeformer(DeformerContext* list, DeformRegion* region, DeformerNode* after) = 0;
  // Whether the kind keeps a parameter record, and its transfer ('PDWT',
  // 'PDRD'); kinds whose code is not in this program keep none.
  virtual bool HasParameters(std::int32_t kind) = 0;
  virtual void TransferParameters(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) = 0;
  // Sets the deformer up again for its kind as read (work block, 'DIND');
  // false when that fails.
  virtual bool PrepareWork(DeformerContext* list, DeformRegion* region, DeformerNode* node) = 0;
  // The kinds' bones brought up to date before a list is written.
  virtual void GetBones(DeformerContext* list) = 0;
  // The element's list, just read, takes the element as its owner.
  virtual void Rebind(Element* element) = 0;
};

using DeformerLists = ServiceSlot<DeformerListServices>;

// Installs the deformers' services (the kinds' table is the start-up's
// step: RegisterBuiltInDeformers).
void Deformers_Install();
