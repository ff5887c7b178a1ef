#pragma once
// A surface as the display engine's material record: how the interactive
// views and the dialog previews shade a group or material.
#include <cstdint>

#include "animator/materials/material_engine_services.h"

struct Element;
namespace Engine3D {
struct Fcolor;
struct TriD_MaterialRecord;
}  // namespace Engine3D

// Fills the record from the owner's surface at the time.  The record holds
// the display defaults on entry (its luminous and translucency parts stay
// so unless the surface sets them); `specularIsSurface` makes the specular
// colour the surface colour.
void Surface_BuildDisplayRecord(Engine3D::TriD_MaterialRecord* record, const Element* owner, double time,
                                bool specularIsSurface);

// The views' ambient colour of the world: refreshed from the first world's
// channel 2410 (while its option bit 2 is set) only when marked stale.
void RefreshWorldAmbientColor(double time);
void MarkWorldAmbientColorStale();
Engine3D::Fcolor WorldAmbientColor();

// Red, green and blue multiplied by the factor; the fourth value kept.
Engine3D::Fcolor ScaleColor4(const Engine3D::Fcolor& colour, float factor);

// The MaterialEngine slot: a group's display material from its surface
// source (its linked material in link mode 1).
class SurfaceDisplaySlot final : public MaterialEngineServices {
 public:
  void MaterialToEngineRecord(Element* group, Engine3D::TriD_MaterialRecord* record) override;
};
