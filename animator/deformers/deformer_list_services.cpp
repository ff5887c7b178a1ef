// The deformers' side of the project file's deformer lists.
#include "animator/deformers/deformer_list_services.h"

#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_slot_services.h"
#include "animator/deformers/element_deformation.h"
#include "animator/deformers/deformer_table.h"

namespace {

// Passes the project file's requests on to the functions that make, fill and free deformer lists.
// It holds no data of its own, so one instance serves any number of lists. The list, region and
// node pointers it gives out are the ones later calls take back, and FreeList ends a list made by
// NewList. PrepareWork sets a deformer up by its kind, so the record must hold its final kind
// before that call.
class ListServices : public DeformerListServices {
 public:
  DeformerContext* NewList() override { return NewDeformerContext(nullptr); }
  void FreeList(DeformerContext* list) override { DeformerContextDelete(list); }
  DeformRegion* InsertRegion(DeformerContext* list, DeformRegion* after) override {
    return DeformRegionInsert(list, after);
  }
  DeformerNode* NewDeformer(DeformerContext* list, DeformRegion* region, DeformerNode* after) override {
    return DeformerNodeNewForLoad(list, region, after);
  }
  bool HasParameters(std::int32_t kind) override { return DeformerPrivateTransferOf(kind) != nullptr; }
  void TransferParameters(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) override {
    // A kind without a transfer leaves both the stream and the record untouched.
    if (DeformerPrivateTransfer transfer = DeformerPrivateTransferOf(record.settings.kind))
      transfer(s, operation, record);
  }
  bool PrepareWork(DeformerContext* list, DeformRegion* region, DeformerNode* node) override {
    const std::int32_t result = DeformerInit(list, node, region, false);
    // Result 2 alone counts as failure; 1 or 3 still lets the deformer through.
    return result != 2;
  }
  void GetBones(DeformerContext* list) override { DeformersGetBones(list, nullptr); }
  void Rebind(Element* element) override { DeformerContextRebind(element); }
};

}  // namespace

void Deformers_Install() {
  // Handed over by address, so it is static and outlives this call.
  static ListServices lists;
  DeformerLists::Install(&lists);
  DeformerSlots_Install();
}
