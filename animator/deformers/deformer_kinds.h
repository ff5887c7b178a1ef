#pragma once
// The kinds' message handlers and their private-parameter transfers.
#include <cstdint>

#include "animator/deformers/deformer_messages.h"

namespace Atlas {
class Strm_Stream;
}

std::int32_t DeformTaperHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t DeformBendHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);

// Writes ('PDWT') or reads ('PDRD') the kind parameters; other operations
// do nothing.  Reading turns any non-zero byte into 1.
using DeformerPrivateTransfer = void (*)(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
void TaperPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
void BendPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record);
// The kind's transfer (kinds 4 and 5 share one), or null.
DeformerPrivateTransfer DeformerPrivateTransferOf(std::int32_t kind);

// The kinds' 'DQRY' answers for the queries every options-dialog kind
// answers alike: 'DAMT' and 'DHIN' 1, 'DAST' 1 with item 5 of the kind's
// name list.  Other queries keep their preset answers.  0.
std::int32_t DeformerAnswerCommonQuery(DeformerQueryBlock& query, std::int32_t nameList);

// The options dialogs: true when the user confirmed (the record updated).
bool RunTaperOptionsDialog(DeformerRecord& record);
bool RunBendOptionsDialog(DeformerRecord& record);
