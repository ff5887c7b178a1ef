#pragma once
// The lighting stage's entries of the scene's kind table: life cycle,
// channels and the channel-list table.  The record and its light set are
// records/lighting_stage_record.h.
#include <cstdint>

#include "animator/elements/records/lighting_stage_record.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/kind_channel_tables.h"

class FWString;

// A new stage (a dome of 20 lights) named by the text, or by 'STR#' 30009
// entry 2 with "^0" replaced by the count of stages and lights plus one; a
// failure frees the partial stage and passes on.
Element* NewLightingStageElement(const FWString* name);
void FreeLightingStageElement(Element* stage);
// Copies the settings and the light set of source into target, a stage the
// caller made and owns: a failure leaves the target valid and passes on.
void CopyLightingStageElement(const Element* source, Element* target);
ElementKindRoutines& LightingStage_KindRoutines();
const KindChannelTable& LightingStage_ChannelTable();

void LightingStageCreateChannels(Element* stage);
// The channel-name entries of a new channel and of the channel choice.
std::int32_t LightingStageChannelSlot(std::int32_t id);
std::int32_t LightingStageChannelNameId(std::int32_t id);

// The stage's light in the interactive views: colour (channel 2000, the
// master's 2050 when colours are linked), intensity (2010, the master's
// 2040), range (2020, 0 unless range is on; both the master's when linked)
// at the current time; at the stage's world origin, aimed along the world
// image of its up axis to the dome (types 1, 3) or the ceiling (type 2).
void LightingStageUpdateEngineLight(Element* stage);
// For a shown stage: the view light's specular switch from `specularOn`,
// and whether the stage lights the views; false for a hidden or no stage.
bool LightingStagePrepareViewLighting(Element* stage);
