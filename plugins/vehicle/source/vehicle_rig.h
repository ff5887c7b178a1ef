#pragma once
// The proxies' wireframes: false when the host refuses a vertex or an edge,
// for an empty box, or for a wheel without an axle.
#include <cstdint>

#include "plugins/vehicle/record/vehicle_layout.h"

bool AddProxyEdge(std::int32_t first, std::int32_t second, const std::uint8_t* colour);
bool AddProxyBox(const VehicleBody& body, const std::uint8_t* colour);
bool AddProxyWheel(const VehicleWheel& wheel, const std::uint8_t* colour);
