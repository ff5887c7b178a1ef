#pragma once
// The program's services started headless in a test's own process, and a
// project file the program saved read back through its project reader.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct Element;
struct MapRecord;

namespace saved_project {

// The program's services over an empty scene on the headless window system,
// its element kinds, folders and file types, as its start makes them.
void StartHeadlessProgram();

// The groups' positions (channel 1010), in the order the scene lists them;
// false, with the reason, when the reader refuses the file.
bool GroupPositions(const std::filesystem::path& project, std::vector<std::array<double, 3>>* out,
                    std::string* why);
// The same for the elements of any kind.
bool PositionsOfKind(const std::filesystem::path& project, int kind, std::vector<std::array<double, 3>>* out,
                     std::string* why);

// What a saved project holds: the number of elements of each kind, and per
// group the leaf name of the object file of the model file it follows
// (empty when it follows none).
struct Contents {
  std::map<int, int> kinds;
  std::vector<std::string> groupFiles;
  // Per group its name and its 'cflg' word.
  std::vector<std::string> groupNames;
  std::vector<std::uint32_t> groupOptions;
};
bool ReadContents(const std::filesystem::path& project, Contents* out, std::string* why);

// Rewrites the project with the first scalar channel (other than the
// visibility switch) of its first element of the kind sampled: one frame key per frame of the project, a sine, as
// motion read from a simulation comes, the element's animation unlocked.  The channel's id, 0 (with the
// reason) when the project could not be read, held no such channel or could
// not be written.
int SampleFirstScalarChannel(const std::filesystem::path& project, int kind, std::string* why);

// The keys and the frame keys a channel of the first element of the kind
// holds in the saved project; false, with the reason, when the reader
// refuses the file or the channel is not there.
struct ChannelCounts {
  int keys = 0;
  int frameKeys = 0;
  bool editable = false;  // takes keys: neither it nor its element is locked
  std::map<int, double> frameValues;  // the frame table of its value curve
};
bool CountsOf(const std::filesystem::path& project, int kind, int channelId, ChannelCounts* out, std::string* why);

// The morph sets of the first element of the kind: per set its name and per
// record its file's leaf, its weight and its amount at the project's
// current time; false, with the reason, when the reader refuses the file.
struct SavedMorphRecord {
  std::string file;
  double weight = 0, amount = 0;
  int targets = 0;
};
struct SavedMorphSet {
  std::string name;
  std::vector<SavedMorphRecord> records;
};
bool MorphSetsOf(const std::filesystem::path& project, int kind, std::vector<SavedMorphSet>* out, std::string* why);

// The texture maps of the first element of the kind: per map its
// projection code and how many of its four projection channels are found
// among the element's channels; false, with the reason, as above.
struct SavedMap {
  int projection = 0;
  int projectionChannels = 0;
  int mapType = 0;
  std::string file;  // the image file's leaf name
};
bool MapsOf(const std::filesystem::path& project, int kind, std::vector<SavedMap>* out, std::string* why);

// A 64 x 32 PNG at `file`, red above its middle row and blue below it;
// false, with the reason, when it cannot be written.
bool WriteRedOverBluePng(const std::filesystem::path& file, std::string* why);
// A map of the element's over that PNG (role, projection and map type as
// given, the whole image its area), made the element's map list: the map.
MapRecord* AddPictureMap(Element* element, std::int16_t role, std::int16_t projection, std::int16_t mapType,
                         const std::filesystem::path& png);

}  // namespace saved_project

namespace saved_project {

// The lights of a saved project in scene order: name, type, colour and
// intensity, and the unit direction from the position to the target at
// the current time; false, with the reason, when the reader refuses the file.
struct SavedLight {
  std::string name;
  int type = 0;
  std::array<int, 3> colour{};
  double intensity = 0;
  std::array<double, 3> direction{};
};
bool LightsOf(const std::filesystem::path& project, std::vector<SavedLight>* out, std::string* why);

}  // namespace saved_project
