#pragma once
// The world's entries of the scene's kind table (create, copy, free, the
// channel table and names), its option bits and the conversion of the world
// settings older projects kept with their render settings.
#include <cstdint>
#include <span>

#include "animator/scene/world_record.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/kind_channel_tables.h"

class FWString;

WorldElement* World_Record(Element* element);
const WorldElement* World_Record(const Element* element);

// A new world named by the text, or by 'STR#' 30004 entry 2; a failure frees
// the partial record and passes on.
Element* WorldRecordNew(const FWString* name);
// Copies the settings of source into destination, a world the caller made
// and owns: a failure leaves it valid for its owner and passes on.  The
// attached object is not copied.
void WorldRecordCopy(const Element* source, Element* destination);
void WorldRecordFree(Element* world);
ElementKindRoutines& World_KindRoutines();

void WorldDeclareChannels(Element* world);
std::int32_t WorldChannelNameId(std::int32_t id);
std::int32_t WorldChannelNameIdB(std::int32_t id);
std::int32_t WorldChannelAt(std::int32_t row);
std::int32_t WorldChannelCountEnabled(std::span<const std::uint8_t> mask);
std::int32_t WorldChannelFirstEnabled(std::span<const std::uint8_t> mask);
bool WorldChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id);
void WorldChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on);
const KindChannelTable& World_ChannelTable();

// Bit n of the world's option word (0 fog, 2 background colour); false for
// a null world.
bool ElementFlagTest(const Element* world, int n);

// The world's render settings that are not channels, as the render
// hand-off writes them.
struct WorldRenderSettings {
  std::int32_t hazeMode = 1;        // the fog type, 1 to 4
  std::int32_t giInterpolation = 0;
  std::int32_t giSourceMode = 0;    // 0 and 2 use an environment map
  std::int32_t giQuality = 0;       // secondary rays: 0 none, 1 half, 2 three quarters, else all
};
// The defaults for anything that is not a world.
WorldRenderSettings GetWorldRenderSettings(const Element* world);
// Where the fog takes its colour: 1 or 2 the world, 3 the camera; 0 for
// anything that is not a world.
std::int32_t WorldHazeColorSource(const Element* world);
// Records the world's four GI values (kWorldFieldGIValues) for undo, as they
// are before a change.
void WorldRecordGIValues(WorldElement* world);
// The world's GI selection set holds the element.
bool WorldGISelectionHolds(const Element* world, const Element* element);

// The world settings older projects kept in their render settings.
struct LegacyWorldSettings {
  std::int16_t fogColourSource = 1;
  std::int16_t fogType = 1;
  std::uint32_t optionWord = 0;  // bit 11 fog on, bit 12 background colour on
  double distances[2] = {};      // fog end, fog start
  std::uint8_t colours[2][4] = {};  // fog colour, background colour (A, R, G, B)
};
void WorldApplyLegacySettings(const LegacyWorldSettings& legacy, Element* world);

// The fog curve of a fog type at a normalised distance d between the start
// and end amounts (the exponential curve ignores them).
float WorldFogCurve(std::int16_t fogType, double d, double start, double end);

// Puts the world kind into the scene's tables.
void Worlds_Install();
void Worlds_Uninstall();
