// The vehicle's axes, tuning and driven and steering wheels for a run.
#include <algorithm>
#include <numeric>

#include "animator/dynamics/vehicles/sim_vehicle.h"
#include "animator/dynamics/vehicles/vehicle_drive.h"

// Layouts 1 and 2 put the forward axis on X, 3 and 4 on Z, as VehiclePrepare reads them. A tie, or
// no wheels at all, selects the X pair, and values outside 1 to 4 stay as they are.
void VehicleFixLayout(SimVehicle& record) {
  std::int32_t zero = 0, other = 0;
  for (const SimVehicleWheel& w : record.wheels) (w.axle == 0 ? zero : other)++;
  std::int32_t& layout = record.parameters.layout;
  // The axle codes say which family the forward axis belongs to.
  if (other < zero) {
    if (layout == 1) layout = 3;
    else if (layout == 2) layout = 4;
  } else {
    if (layout == 3) layout = 1;
    else if (layout == 4) layout = 2;
  }
}

// Ranks the wheels along the forward axis, negated for a reversed layout so that larger means
// further ahead. The middle lies halfway between the two extremes: for -1, -1, 2 and 2 it is 0.5,
// so mode 1 drives the first two and mode 2 the others. A wheel exactly on it is driven by neither
// mode.
void VehicleAssignWheels(SimVehicle& record) {
  const std::size_t n = record.wheels.size();
  std::vector<float> position(n);
  float low = 1e8f, high = -1e8f;
  for (std::size_t i = 0; i < n; ++i) {
    float p = VehicleWheelConnectionPoint(record, i)[record.forwardIndex];
    if (record.reverse) p = -p;
    position[i] = p;
    low = std::min(low, p);
    high = std::max(high, p);
  }
  const float middle = (low + high) * 0.5f;
  for (std::size_t i = 0; i < n; ++i) {
    SimVehicleWheel& w = record.wheels[i];
    switch (record.parameters.driveMode) {
      case 1: w.driven = position[i] < middle; break;
      case 2: w.driven = position[i] > middle; break;
      case 3: w.driven = true; break;
      // A negative count drives every wheel.
      case 4: w.driven = std::uint32_t(i) < std::uint32_t(record.parameters.drivenCount); break;
      default: w.driven = false; break;
    }
    w.steering = false;
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // The two foremost wheels steer. Being stable, the sort lets wheels level with each other keep
  // their list order, so the choice is repeatable.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return position[a] < position[b]; });
  if (n >= 1) record.wheels[order[n - 1]].steering = true;
  if (n >= 2) record.wheels[order[n - 2]].steering = true;
}

// The order matters: the layout is settled before the axes are taken from it, and
// VehicleAssignWheels needs forwardIndex and reverse. The tuning has to be filled in before
// VehicleAddToWorld builds the vehicle from it.
int VehiclePrepare(SimVehicle& record) {
  VehiclePathBuild(record);
  record.tuning.m_suspensionStiffness = record.parameters.stiffness;
  record.tuning.m_suspensionCompression = record.parameters.compression;
  record.tuning.m_suspensionDamping = record.parameters.damping;
  record.tuning.m_frictionSlip = record.parameters.frictionSlip;
  // The cap on suspension force grows with the chassis' mass; without a chassis it is 0.
  record.tuning.m_maxSuspensionForce = (record.chassis ? record.chassis->mass : 0) * 100;
  VehicleFixLayout(record);
  const std::int32_t layout = record.parameters.layout;
  if (layout == 1 || layout == 2) {
    record.rightIndex = 2, record.upIndex = 1, record.forwardIndex = 0;
    record.reverse = layout == 2;
  } else if (layout == 3 || layout == 4) {
    record.rightIndex = 0, record.upIndex = 1, record.forwardIndex = 2;
    record.reverse = layout == 3;
  }
  VehicleAssignWheels(record);
  return 0;
}
