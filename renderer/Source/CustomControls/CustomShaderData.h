#pragma once
// Custom data of shader parameters: the 'SHA2' relocation table names 32-bit
// slots of the parameter data that become pointers to decoded graph and
// gradient data, to raw blocks, or null.  The decoded objects live on the
// frame's list until FinishFrame releases it.
#include <cstdint>

struct ShaderInstance;
struct ShaderRelocationTable;

// Payload kinds of the table.
constexpr std::int32_t kCustomGraph = 2;
constexpr std::int32_t kCustomGradient = 3;

// Checks the whole table against the data, then widens every slot to eight
// bytes (the bytes behind it move up) and binds it.  `length` is the data's
// size after widening: as sent plus four bytes a slot.  False, with nothing
// moved, when a slot does not lie within the data as sent, the offsets do not
// ascend at least four bytes apart, or a payload is shorter than eight bytes
// or runs past the table.
bool InitRelocationSHA2(unsigned char* data, std::uint32_t length, ShaderRelocationTable* table);
// Pushes a decoded object on the frame's list; the object, or null (the
// object deleted) when there is no memory for the node (reported).
void* Add2CustomList(void* object, std::int32_t kind);
// Deletes every object on the list and empties it.
void ReleaseShaderCustomData();
// Objects on the frame's list.
std::int32_t ShaderCustomDataCount();
// After a byte copy of an instance block: slots that point into the source
// block's table copy are moved to the copy's.
void RebaseShaderCustomData(ShaderInstance* copy, const ShaderInstance* source);
