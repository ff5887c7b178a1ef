#pragma once
// What makes the Bezier and Bezier II lattices editable: a coordinate
// channel for each control point, the handles the views draw and pick, and
// the drags that move them keeping each roll handle at right angles to its
// tangent and at the kind's roll length.
#include <cstdint>

#include "animator/deformers/deformer_messages.h"

// The answers to 'DACH', 'DSCH', 'DGCH', 'DDRW', 'DPCK', 'DTRK' and 'DINT'
// (and, for Bezier II, 'DRCH'); 3 for any other message.
std::int32_t BezierEditMessage(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
std::int32_t BezierIIEditMessage(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);

// Each roll handle turned to the perpendicular of its tangent and brought to
// the roll length.
void BezierNormaliseRolls(BezierParameters& bezier);
void BezierIINormaliseRolls(Bezier2Parameters& bezier);

// The channels of the points a new segment count drops removed ('DCHN'),
// those it adds made ('ACHN') from the points already placed for it, both
// recorded for the open undo step; the slots both counts use keep theirs.
// Nothing without a work block.
void BezierIIChangeSegmentChannels(DeformerMessageHeader* block, DeformerRecord& record, std::int32_t oldCount,
                                   std::int32_t newCount);
