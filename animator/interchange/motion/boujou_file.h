#pragma once
// The camera tracker's animation export files: a probe, a scan that lists
// one import object per camera, point set and point, and a read that turns
// the cameras' projection matrices into position, aim point, roll and zoom
// keys and the point sets' moves into position and rotation keys.
#include <cstdint>

class FWString;
class MotionReader;
struct MotionImportState;

// True once the words begin "#" "boujou" "export:" "boujou" "Animation".
bool BoujouFile_Probe(std::int32_t& state, const FWString& word);
void BoujouFile_Scan(MotionReader& reader, MotionImportState& state);
bool BoujouFile_Read(MotionReader& reader, MotionImportState& state);
