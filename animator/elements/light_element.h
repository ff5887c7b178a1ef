#pragma once
// The light's entries of the scene's kind table: life cycle, channels and
// the channel-list table.  The record is records/light_record.h.
#include <cstdint>
#include <span>

#include "animator/elements/records/light_record.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/kind_channel_tables.h"

class FWString;

// Life cycle (the light's entries of the scene's kind table).  A new light
// named by the text, or by 'STR#' 30009 entry 2 with "^0" replaced by the
// count of lights and lighting stages plus one; a failure frees the partial
// light and passes on.
Element* NewLightElement(const FWString* name);
void FreeLightElement(Element* light);
// Copies the settings of source into target, a light the caller made and
// owns: a failure leaves the target valid for its owner and passes on.
void CopyLightElement(const Element* source, Element* target);
ElementKindRoutines& Light_KindRoutines();

// Channels.
void LightCreateChannels(Element* light);
std::int32_t LightChannelAt(std::int32_t row);
std::int32_t LightChannelCountEnabled(std::span<const std::uint8_t> mask);
std::int32_t LightChannelFirstEnabled(std::span<const std::uint8_t> mask);
bool LightChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id);
void LightChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on);
const KindChannelTable& Light_ChannelTable();
