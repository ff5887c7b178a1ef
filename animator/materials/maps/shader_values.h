#pragma once
// The values a shader map keeps for its shader's declared parameters: made
// and kept in step with the declarations, read from their channels, and
// packed into the big-endian parameter block that goes to the renderer and
// to the procedural preview.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/files/procedure_parameter_chunks.h"
#include "animator/plugin_host/shader_parameters.h"
#include "animator/scene/map_record.h"

struct Element;

// The stream form any custom record writes of itself; empty for none.
std::vector<std::uint8_t> ShaderCustomBytes(const OwnTransferRecord* custom);

// A new set with the declarations' id and version and one value per
// declaration; null when anything fails.
std::unique_ptr<ShaderValueSet> ShaderValuesCreate(const ShaderParameterSet& declarations);
std::unique_ptr<ShaderValueSet> ShaderValuesCreateFrom(const ShaderParameterSet* declarations);
// From the shader's declarations (ShaderTemplates); null when they cannot be read.
std::unique_ptr<ShaderValueSet> ShaderValuesCreateForFile(const Atlas::FS_Locator& shaderFile);
// A copy with its own custom data; null for none.
std::unique_ptr<ShaderValueSet> ShaderValuesCopy(const ShaderValueSet* source);

void ShaderValueInit(ShaderValue& value, const ShaderParameter& declaration);
// Flags, name and type only; an unknown type leaves the value's type.
void ShaderValueInitType(ShaderValue& value, const ShaderParameter& declaration);

// Every value whose declaration has a known type is of the same family.
bool ShaderValuesMatch(const ShaderValueSet& set, const ShaderParameterSet& declarations);
// Same id, version, count and types.
bool ShaderValuesDeclarationMatch(const ShaderValueSet& set, const ShaderParameterSet& declarations);
void ShaderValuesSyncTypes(ShaderValueSet& set, const ShaderParameterSet& declarations);
void ShaderValuesReinit(ShaderValueSet& set, const ShaderParameterSet& declarations);
void ShaderValuesAppend(ShaderValueSet& set, const ShaderParameter& declaration);
void ShaderValuesAppendMissing(ShaderValueSet& set, const ShaderParameterSet& declarations);
void ShaderValuesClearChannelIds(ShaderValueSet* set);

// Every value with a channel takes the channel's value at time 0.
void ShaderValuesEvaluate(ShaderValueSet& set, const Element* owner);

// 8 plus 4 a word; 8 for an empty set, 0 for none.
std::uint32_t ShaderValuesBlockSize(const ShaderValueSet* set);
// False for none or an empty set.
bool ShaderValuesGetBlockSize(const ShaderValueSet* set, std::uint32_t* size);
// Writes the block with the current values (animated ones from their
// channels at the time).  False, nothing written, when `size` is shorter
// than the set's block.
bool ShaderValuesPack(const ShaderValueSet& set, const Element* owner, double time, std::uint8_t* block,
                      std::size_t size);

// The preview block: the preview values, and for each custom value a 64-bit
// reference (in this process's byte order) to its preview data in place of
// the word, so it is 4 bytes longer per custom value.
std::uint32_t ShaderValuesPreviewBlockSize(const ShaderValueSet* set);
bool ShaderValuesPackPreview(const ShaderValueSet& set, std::uint8_t* block, std::size_t size);

// Where a custom value's word sits in the block and the size its data
// takes in the renderer's list (rounded up to 4, at least the 8-byte head).
// The data itself is fetched from the set by index when it is written.
struct ShaderCustomEntry {
  std::uint32_t position = 0;
  std::uint32_t size = 0;
  std::uint32_t valueIndex = 0;
};
std::vector<ShaderCustomEntry> ShaderValuesCustomList(const ShaderValueSet& set);
// The entry's data as the renderer's list carries it now, padded to words.
std::vector<std::uint8_t> ShaderCustomEntryBytes(const ShaderValueSet& set, const ShaderCustomEntry& entry);

// Shader maps of roles 1 and 2: the maps whose values have channels.
bool MapRecordIsShaderValueMap(const MapRecord& map);

// Reads the declarations of the shader the map names and makes or replaces
// the set when it has none or it does not match; false when they cannot be
// read.
bool MapRecordLoadShaderValues(MapRecord& map);
// For a set that no longer matches the shader: its channels go, a new set
// and its channels are made.
bool MapRecordReloadShaderValues(MapRecord& map, const Atlas::FS_Locator& shaderFile);
// A placeholder set ('????', version 0) takes the shader's id and version,
// keeps the values read, appends the parameters added since and gets its
// channels anew; false when the declarations are fewer or of other types.
// Other sets are left alone (true).
bool MapRecordResolveShaderValues(MapRecord& map, const Atlas::FS_Locator& shaderFile);
// Re-initialises the values of a matching set; false otherwise.
bool MapRecordSyncShaderValues(MapRecord& map, const ShaderParameterSet& declarations);
