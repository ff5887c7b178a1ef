#pragma once
// What the group records use of the shader plug-in stage: making a group's
// shader instance from a shader override, and the words of an instance that
// the group set-up reads.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct GroupRec;
struct SHADRecord;
struct ShaderAttachment;

// The custom data relocation table of a shader override ('SHA2'), as the
// override reader leaves it in a memory-budget block: 32-bit words in the
// machine's order.
struct ShaderRelocationTable {
  std::uint32_t totalSize;  // bytes of the whole table
  std::uint32_t count;      // entries: slot offset, payload size, payload bytes
};

// Appends a shader instance for the override to the group.  Takes over the
// override's data block and the relocation table (null when none), which it
// releases before it returns unless the job is aborting; 0.
LATER_STAGE std::int32_t ShaderSetup(GroupRec* group, SHADRecord* shader, ShaderRelocationTable* relocation,
                                     const float extent[3], std::uint32_t blend);

// The words of a shader instance that the group set-up reads, and its status
// word, whose bits 8 and 9 the set-up sets as it does a map's blend word.
struct ShaderGroupWords {
  std::uint32_t channel;    // bits 0-4 the channel, bit 5 the second texture set
  std::uint32_t* status;
  std::uint32_t flags;      // 0x4000 displaces, 0x8000 reflects, 0x10000 needs bump frames, 0x40000 ray traced
  std::uint32_t modifyMask;
};
LATER_STAGE void GetShaderGroupWords(ShaderAttachment* shader, ShaderGroupWords* words);
