#pragma once
// The effector kind (element kind 6): regions, crosses, joints and bones,
// with their transform channels and the effector folder (2000: size 2010,
// bone parameters 2020 and 2060, the falloff radii 2040 and 2050 in folder
// 2030, the joint vector 2070).  Effectors_Install puts the kind and its
// channel rows into the scene's tables at start-up.
#include <cstdint>
#include <span>

#include "animator/elements/records/effector_region.h"
#include "animator/elements/records/element_kind_records.h"
#include "base/color.h"

class FWString;
struct Element;
struct EffectorElement;


constexpr std::uint32_t kBoneDeforms = 1u << 0;
constexpr std::uint32_t kBoneFalloffOn = 1u << 1;
constexpr std::uint32_t kBoneDeformerOption = 1u << 2;
constexpr std::uint32_t kBoneDrawnAsVolume = 1u << 3;
constexpr std::uint32_t kBoneVectorDrivesChannel = 1u << 30;
constexpr std::uint32_t kBoneOffsetFromVector = 1u << 31;

// A new effector named by the text, or by the kind's numbered default name:
// a 100 x 100 x 100 region centred on its origin, not yet in the scene.
Element* NewEffectorElement(const FWString* name);
// The settings and the set and map lists; not the skin bindings.
void CopyEffectorElement(const Element* source, Element* target);
// Null accepted.
void FreeEffectorElement(Element* element);
EffectorElement* EffectorRecord(Element* element);
const EffectorElement* EffectorRecord(const Element* element);

// The name index of a channel id in the channel-name list; 0 for others.
std::int16_t EffectorChannelNameIndex(std::int32_t id);
// The twelve rows the effector offers the layout window: channel ids of
// rows 1 to 12 (0 outside), each with its bit in the window's row bytes.
std::int32_t EffectorRowCount();
std::int32_t EffectorRowId(std::int32_t row);
std::int16_t EffectorRowNameIndex(std::int32_t id);
std::int32_t EffectorShownRowCount(std::span<const std::uint8_t> rows);
std::int32_t EffectorFirstShownRow(std::span<const std::uint8_t> rows);
bool EffectorIsRowShown(std::span<const std::uint8_t> rows, std::int32_t id);
void EffectorSetRowShown(std::span<std::uint8_t> rows, std::int32_t id, bool on);

// Either colour may be absent (left as it is).
void EffectorSetBoneColors(Element* effector, const Atlas::ColorARGB* normal, const Atlas::ColorARGB* selected);
void Element_GetBoneColors(const Element* effector, Atlas::ColorARGB* normal, Atlas::ColorARGB* selected);

void Effectors_Install();
void Effectors_Uninstall();
