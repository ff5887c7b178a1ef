#pragma once
// Deformer streams the tests share: one region (y 0 to 10 at the origin)
// with a 90° Bend on Y bending towards X, written by the stream writer.
#include <cstdint>
#include <vector>

#include "renderer/DeformMgr/source/DeformSettings.h"

DeformRegionSettings TestRegion(double low = 0, double high = 10);
DeformerSettings TestBend(double amount = 90, bool centred = false);
// The stream of one section over the region and its deformers.
std::vector<std::uint8_t> TestStream(const DeformRegionSettings& region, const std::vector<DeformerSettings>& deformers,
                                     const Atlas::Matrix4* matrix = nullptr);
std::vector<std::uint8_t> GoldenBendStream();
