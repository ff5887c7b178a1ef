#pragma once
// The table of the fourteen built-in deformer kinds and the dispatch of
// messages to them.  The host never calls a kind directly: it builds a
// block (DeformerGetIdentity, the message's fields) and dispatches it.
#include <cstdint>

#include "animator/deformers/deformer_messages.h"
#include "base/fw_string.h"

constexpr std::int32_t kDeformerKindCount = 14;

struct DeformerTableRow {
  DeformerHandler handler = nullptr;
  DeformerServiceCallback callback = nullptr;
  std::int32_t refcon = 0;
};

// Fills the rows and clears the deformation-suspended flag; 0.
std::int32_t RegisterBuiltInDeformers();
std::int32_t DeformerKindCount();
// The row of a kind 0-13, or null.
const DeformerTableRow* DeformerTableRowOf(std::int32_t kind);
// Copies the row's callback into the block; 1 for an unknown kind.
std::int32_t DeformerGetIdentity(std::int32_t kind, DeformerMessageHeader* block);
// The handler's answer, with the context in the block; 1 for an unknown
// kind or a row without a handler.
std::int32_t DeformerDispatch(std::int32_t kind, DeformerContext* context, Atlas::FourCC message, std::int32_t size,
                              DeformerMessageHeader* block);
// Builds the block's header for the kind and dispatches it.
template <class Block>
std::int32_t DeformerSend(std::int32_t kind, DeformerContext* context, Atlas::FourCC message, Block& block) {
  if (DeformerGetIdentity(kind, &block) != 0) return kDeformerRefused;
  block.version = 4;
  return DeformerDispatch(kind, context, message, static_cast<std::int32_t>(sizeof(Block)), &block);
}
// 'SCAL' ... 'RWAV'; '????' for any other kind.
Atlas::FourCC DeformerKindCode(std::int32_t kind);
// The kind of a type code among kinds `first` to 13; -1 when none.
std::int32_t DeformerKindOfCode(Atlas::FourCC code, std::int32_t first = 0);
// Item 1 of the kind's name list; text unchanged for an unknown kind.
void DeformerKindName(std::int32_t kind, FWString& text);
// The kind's 'STR#' list (8102-8115), 0 for an unknown kind.
std::int32_t DeformerKindNameList(std::int32_t kind);

void SetDeformationSuspended(bool suspended);
bool IsDeformationSuspended();

// The deformer services callback written into every block (channels,
// bones and drawing through the element's context callback).
std::int32_t DeformerContextCallback(Atlas::FourCC service, std::int32_t size, DeformerServiceRequest* request);
