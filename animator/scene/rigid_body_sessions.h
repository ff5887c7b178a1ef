#pragma once
// The rigid-body simulation sessions as undo keeps them: each session
// record, and the list of all, carry themselves (read 0, write 1, skip 2).
#include <cstdint>

#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}

class RigidBodySessionServices {
 public:
  virtual ~RigidBodySessionServices() = default;
  virtual std::int32_t RigidBodySessionCount() = 0;
  // The session of that index (0-based); read, into it.
  virtual void TransferRigidBodySession(Atlas::Strm_Stream& s, std::int32_t index, int mode) = 0;
  virtual void TransferRigidBodySessions(Atlas::Strm_Stream& s, int mode) = 0;
};
using RigidBodySessions = ServiceSlot<RigidBodySessionServices>;

// The Dynamics menu's commands on the simulation sessions; the dynamics
// install them.  While nothing is installed the menu's items are disabled.
class RigidBodySessionCommandServices {
 public:
  virtual ~RigidBodySessionCommandServices() = default;
  // Whether a session is current, and its simulation run.
  virtual bool RigidBodySession_HasCurrent() = 0;
  virtual void RigidBodySession_RunCurrent() = 0;
  virtual void RigidBodySession_New() = 0;
  virtual void RigidBodySessionManager_Open() = 0;
};
using RigidBodySessionCommands = ServiceSlot<RigidBodySessionCommandServices>;
