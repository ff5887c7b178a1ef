#pragma once
// The per-group copy of a group's override records, which a model plug-in
// may edit and the group set-up applies again, and the reader of those
// records.
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/Util_Libs/FactRecords.h"

struct GroupRec;

struct GroupOverrideBlock {
  std::uint32_t presence;  // slots a plug-in changed: 0x1 info, 0x2 blur, 0x4 attributes, ...
  GINFRecord info;
  GBLRRecord blur;
  GATRRecord attributes;
  GATRRecord textureAttributes1;
  GATRRecord textureAttributes2;
};

// Reads the group's override records from the control stream up to the end
// marker; the abort state.
LATER_STAGE bool ReadOverrideGroup(GroupRec* group);
