// What the kinds with options dialogs answer alike.
#include "animator/deformers/deformer_kinds.h"

#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_services.h"
#include "base/string_lists.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

namespace {

// Shared behaviour for deformer kinds described by a DeformerOptionsKind: one dispatcher checks
// each message's block and hands the work to the kind's own functions. The channel helpers turn a
// kind's values into service requests sent through the block's callback. Channel ids live in the
// deformer's record, where the loop helpers use the slots from 1 up, in the same order for adding
// and for later services.
std::int32_t AnswerQuery(DeformerQueryBlock& q, const DeformerOptionsKind& kind) {
  if (!q.answer) return kDeformerHandled;
  const std::int32_t nameList = kind.nameList;
  if (q.query == DeformMessage::kHasAmount) {
    *q.answer = kind.amountAnswer;
  } else if (q.query == DeformMessage::kHasOptions) {
    *q.answer = kind.runDialog ? 1 : 0;
  } else if (q.query == DeformMessage::kDisplayName) {
    *q.answer = 1;
    // The answer is 1 even without a buffer, so a caller can ask without taking the text.
    if (q.data) GetIndString(static_cast<PStr*>(q.data), nameList, 5);
  }
  return kDeformerHandled;
}

}  // namespace

// A block that DeformerBlockAs does not yield still counts as handled; the unknown answer is kept
// for messages the kind does not take, including options when it has no dialog.
std::int32_t DeformerHandleOptionsKind(const DeformerOptionsKind& kind, Atlas::FourCC message, std::int32_t size,
                                       DeformerMessageHeader* block) {
  namespace M = DeformMessage;
  if (message == M::kDeform) {
    auto* b = DeformerBlockAs<DeformerDeformBlock>(size, block);
    if (!b || !b->deformer || !b->region || !b->point) return kDeformerHandled;
    return kind.deform(DeformCall{&b->deformer->settings, &b->region->settings.box, b->point, b->vertexIndex});
  }
  if (message == M::kOptions) {
    if (!kind.runDialog) return kDeformerUnknownMessage;
    auto* b = DeformerBlockAs<DeformerOptionsBlock>(size, block);
    // changed is only ever set, not cleared, so a dialog that returns false leaves the caller's
    // value.
    if (b && b->deformer && kind.runDialog(*b->deformer, b->region)) b->changed = 1;
    return kDeformerHandled;
  }
  if (message == M::kQuery) {
    auto* b = DeformerBlockAs<DeformerQueryBlock>(size, block);
    return b ? AnswerQuery(*b, kind) : kDeformerHandled;
  }
  if (message == M::kDuplicate) {
    auto* b = DeformerBlockAs<DeformerDuplicateBlock>(size, block);
    if (b && b->target && b->source && kind.duplicate) kind.duplicate(*b->target, *b->source);
    return kDeformerHandled;
  }
  return kDeformerUnknownMessage;
}

// Axis 0 gives deformed 0, 1, 0; axes 1 and 2 both give 1, 0, 0. An axis outside 0 to 2 becomes 1
// first.
void DeformerSetSidewaysAxes(DeformerSettings& d) {
  if (d.axis != 0 && d.axis != 1 && d.axis != 2) d.axis = 1;
  d.deformed[0] = d.axis == 0 ? 0 : 1;
  d.deformed[1] = d.axis == 0 ? 1 : 0;
  d.deformed[2] = 0;
}

// Kinds 4 and 5 share one function. Kinds 1 and 2 and unknown numbers give null, so test the
// result before calling it.
DeformerPrivateTransfer DeformerPrivateTransferOf(std::int32_t kind) {
  switch (kind) {
    case 3: return TaperPrivateTransfer;
    case 4:
    case 5: return BendPrivateTransfer;
    case 6: return LinearWavePrivateTransfer;
    case 7: return CircularWavePrivateTransfer;
    case 8: return StretchPrivateTransfer;
    case 9: return BezierPrivateTransfer;
    case 10: return Bezier2PrivateTransfer;
    case 11: return BonesPrivateTransfer;
    case 12: return CircularWave2PrivateTransfer;
    case 13: return RunWavePrivateTransfer;
    default: return nullptr;
  }
}

std::int32_t DeformerKindAddChannel(DeformerMessageHeader* block, DeformerRecord& record, std::int32_t nameList,
                                    std::int32_t item, std::int32_t previous, std::int32_t slot, double* value,
                                    Atlas::FourCC valueKind) {
  if (!block->callback) return kDeformerRefused;
  FWStr<255> name;
  GetIndStringToFWString(name, nameList, item);
  DeformerServiceRequest q;
  q.context = block->context;
  q.valueKind = valueKind;
  q.name.assign(name.Data(), name.Length());
  q.value = value;
  std::int32_t parent = record.settings.id;
  // previous and parent are addresses of this call's own variables, good only until the callback
  // returns.
  q.previous = &previous;
  q.parent = &parent;
  // The answer goes straight into the record's slot, where DeformerKindAddChannels reads it back.
  q.result = &record.channels[slot];
  return block->callback(DeformService::kAddChannel, std::int32_t(sizeof q), &q);
}

std::int32_t DeformerKindChannel(DeformerMessageHeader* block, Atlas::FourCC service, DeformerRecord& record,
                                 std::int32_t slot, double* value, Atlas::FourCC valueKind) {
  if (!block->callback) return kDeformerRefused;
  DeformerServiceRequest q;
  q.context = block->context;
  q.valueKind = valueKind;
  q.value = value;
  // Passes the slot's address, not the id, so the channel must have been added to this slot
  // before.
  q.channel = &record.channels[slot];
  return block->callback(service, std::int32_t(sizeof q), &q);
}

std::int32_t DeformerKindAddChannels(DeformerMessageHeader* block, DeformerRecord& record, std::int32_t nameList,
                                     std::int32_t firstItem, std::int32_t previous, double* const* values,
                                     std::int32_t count, Atlas::FourCC valueKind) {
  // With firstItem 6 and count 3, names 6, 7 and 8 go to slots 1, 2 and 3. The first nonzero
  // result ends the loop, and channels added before it stay in the record.
  for (std::int32_t i = 0; i < count; ++i) {
    if (std::int32_t e = DeformerKindAddChannel(block, record, nameList, firstItem + i, previous, 1 + i, values[i],
                                                valueKind))
      return e;
    // Each new channel follows the one just made, which keeps them in the order of values.
    previous = record.channels[1 + i];
  }
  return kDeformerHandled;
}

// values must be in the order given to DeformerKindAddChannels, since values[i] is paired with
// slot 1 + i. After an error the remaining slots are not served.
std::int32_t DeformerKindChannels(DeformerMessageHeader* block, Atlas::FourCC service, DeformerRecord& record,
                                  double* const* values, std::int32_t count, Atlas::FourCC valueKind) {
  for (std::int32_t i = 0; i < count; ++i)
    if (std::int32_t e = DeformerKindChannel(block, service, record, 1 + i, values[i], valueKind)) return e;
  return kDeformerHandled;
}
