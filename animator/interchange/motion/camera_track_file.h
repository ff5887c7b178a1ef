#pragma once
// Camera-tracking export files: an image sequence, one solved camera with
// per-sample focal length, pixel ratio, principal point, optical centre and
// rotation, and tracked points.  Recognised by their first word only.
#include <cstdint>

class FWString;
class MotionReader;
struct MotionImportState;

bool CameraTrackFile_Recognise(std::int32_t& state, const FWString& word);
void CameraTrackFile_Scan(MotionReader& reader, MotionImportState& state);
bool CameraTrackFile_Read(MotionReader& reader, MotionImportState& state);
