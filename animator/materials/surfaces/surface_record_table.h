#pragma once
// The surface's channel-backed fields: each field of the flat material
// record with the channel that holds it in a group's or material's surface
// tree (folder 2000) and how its value is read and written.
#include <cstdint>
#include <span>

#include "animator/materials/material_record.h"

enum class SurfaceFieldKind : std::uint8_t { Colour, Real, Integer };

struct SurfaceRecordField {
  std::int32_t channel;
  SurfaceFieldKind kind;
  MaterialColor* (*colour)(MaterialRecord&);
  double* (*real)(MaterialRecord&);
  std::int32_t* (*integer)(MaterialRecord&);
};

std::span<const SurfaceRecordField> SurfaceRecordFields();

// Colour floats and bytes: byte / 255 one way, float x 255 truncated the
// other, held to 0..255 (values outside 0..1 and NaN never wrap).
std::uint8_t SurfaceColourByte(float value);
void SurfaceColourToBytes(const MaterialColor& colour, std::uint8_t argb[4]);
MaterialColor SurfaceColourFromBytes(const std::uint8_t argb[4]);
