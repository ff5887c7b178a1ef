#pragma once
// The smoke element's object-file records ('SINF', 'SATR', 'SSTT'): their
// defaults, the records filled from an element and applied to one.
#include <cstdint>

#include "animator/scene/fact_records.h"

struct ChannelTiming;
struct Element;

void SmokeSettingsInit(SmokeSettingsRecord* r);
// The caller words are handed through unchanged.
void SmokeRecordFromElement(Element* smoke, SmokeSettingsRecord* r, std::int32_t word1, std::int32_t word2);
// The box region becomes -size/2 .. +size/2; the caller words come back.
void SmokeRecordToElement(const SmokeSettingsRecord& r, Element* smoke, std::int32_t* word1, std::int32_t* word2);

void SmokeColorInit(SmokeAttributeRecord* r);
// Channels 2000-2060 for the request; a null request reads the current values.
void SmokeColorFromElement(Element* smoke, SmokeAttributeRecord* r, const ChannelTiming* request);
// The values into the channels at time 0.
void SmokeSetDensityChannels(Element* smoke, const SmokeAttributeRecord& r);

void SmokeSetParticleDefaults(SmokeParticleRecord* r);
// Channels 2070-2100 as whole numbers not below 0 (not a number counts as 0).
void SmokeParticlesFromElement(Element* smoke, SmokeParticleRecord* r, const ChannelTiming* request);
void SmokeSetParticleChannels(Element* smoke, const SmokeParticleRecord& r);

// Puts the conversions into the object files' smoke slot.
void SmokeRecords_Install();
void SmokeRecords_Uninstall();
