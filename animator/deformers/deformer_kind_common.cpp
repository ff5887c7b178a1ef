// What the kinds with options dialogs answer alike.
#include "animator/deformers/deformer_kinds.h"

#include "base/string_lists.h"

std::int32_t DeformerAnswerCommonQuery(DeformerQueryBlock& q, std::int32_t nameList) {
  if (!q.answer) return kDeformerHandled;
  if (q.query == DeformMessage::kHasAmount || q.query == DeformMessage::kHasOptions) {
    *q.answer = 1;
  } else if (q.query == DeformMessage::kDisplayName) {
    *q.answer = 1;
    if (q.data) GetIndString(static_cast<PStr*>(q.data), nameList, 5);
  }
  return kDeformerHandled;
}

DeformerPrivateTransfer DeformerPrivateTransferOf(std::int32_t kind) {
  switch (kind) {
    case 3: return TaperPrivateTransfer;
    case 4:
    case 5: return BendPrivateTransfer;
    default: return nullptr;
  }
}
