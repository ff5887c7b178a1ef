#pragma once
// A camera with its animation baked frame by frame as a Maya ASCII scene:
// its transform and shape, ten curves of one key per frame (translation,
// rotation, focal length, f-stop, focus distance, shutter angle), the
// picture's resolution and the playback range.
#include <string>
#include <vector>

class FWString;
class TokenFile;
struct Element;
struct MotionExportSettings;

// The camera's name as a node name: its letters, digits and underscores.
std::string MayaNodeName(Element* camera);

// Twelve lists of one value per frame of the range: translate X, Y, Z,
// rotate X, Y, Z, a list of zeros, focal length, channel 2010, f-stop,
// focus distance, shutter angle.
struct MayaCameraTrack {
  std::vector<double> values[12];
  void Sample(const MotionExportSettings& settings, Element* camera, double scale);
};

// Writes the first entry of the export list, a camera.
void MayaCameraExport(TokenFile& out, MotionExportSettings& settings, const FWString& fileName);
