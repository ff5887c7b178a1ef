#pragma once
// BVH (hierarchical motion) files: a "HIERARCHY" of nested "ROOT" and
// "JOINT" blocks with "OFFSET", "CHANNELS" and "End Site" leaves, then a
// "MOTION" section of one line of channel values per frame.
#include <cstdint>

class FWString;
class MotionReader;
class TokenFile;
struct Element;
struct MotionExportEntry;
struct MotionExportSettings;
struct MotionImportState;

// Fed the file's words one by one from state 0: true once they begin
// "HIERARCHY" "ROOT".
bool BvhFile_Probe(std::int32_t& state, const FWString& word);
// The joints and their channels, the frame count and the frame time.
void BvhFile_Scan(MotionReader& reader, MotionImportState& state);
// The keys; answers the key post-processing's result.
bool BvhFile_Read(MotionReader& reader, MotionImportState& state);

// The export list as a joint hierarchy sampled at every frame of the range.
void BvhFile_Write(TokenFile& writer, MotionExportSettings& settings);
void BvhFile_WriteRotationNames(TokenFile& writer, std::int16_t order);
