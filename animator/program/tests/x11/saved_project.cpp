/*
 * Answers questions about a project file by reading it into a scene in the test's own process and
 * copying the answers into plain structs. A query builds a ReadingScope, reads the file, walks the
 * elements and lets the scope free the scene on return, so its results hold no pointers into it.
 * The scene is shared by the whole process, so two scopes must not be alive at once.
 * SampleFirstScalarChannel also writes the changed scene back over the file, while AddPictureMap
 * works on an element of the caller's own scene and opens no scope.
 */
#include "animator/program/tests/x11/saved_project.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/morph_evaluator.h"
#include "animator/deformers/morph_sets.h"
#include "base/object_list.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_writer.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/program/headless_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/transform_access.h"
#include "animator/elements/records/light_record.h"
#include "animator/scene/model_file_element.h"
#include "animator/shell/app_setup.h"
#include "animator/views/view_element.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/files/resource_file.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "base/tests/resource_test_files.h"
#include "framework/headless/headless_window_system.h"
#include "framework/image_codec/png_file.h"
#include "framework/window_system.h"

namespace saved_project {

// The leading :: picks the global function; without it this one would call itself without end.
void StartHeadlessProgram() { ::StartHeadlessProgram(); }

namespace {

// The program's services over an empty scene for one read, and everything
// it read freed after.
class ReadingScope {
 public:
  // The resource file is opened in the initialiser list, and so before the services start in the
  // body.
  ReadingScope() : resources_(OpenResourceFileByName(resource_test::OwnResourceFilePath())) {
    StartHeadlessProgram();
  }
  // Takes the scene down while the services still stand: views and elements go before the registry
  // and the window system, and the resource file, opened before the services, is closed last.
  ~ReadingScope() {
    ViewElement_Reset();
    ElementList_DeleteAll();
    MeshListFreeAll();
    Element_ResetRegistry();
    FWSetWindowSystem(nullptr);
    CloseResourceFile(resources_);
  }
  // A copy would take the scene down and close the resource file a second time.
  ReadingScope(const ReadingScope&) = delete;
  ReadingScope& operator=(const ReadingScope&) = delete;
  // Declared before resources_, so it is made first and destroyed last: alerts raised during the
  // start or the teardown still find it in place.
  project_test::FeedbackScope feedback;

 private:
  int resources_;
};

}  // namespace

bool GroupPositions(const std::filesystem::path& project, std::vector<std::array<double, 3>>* out,
                    std::string* why) {
  return PositionsOfKind(project, kKindGroup, out, why);
}

bool PositionsOfKind(const std::filesystem::path& project, int kind, std::vector<std::array<double, 3>>* out,
                     std::string* why) {
  // Cleared before the read, so a refused file leaves an empty list and not the positions of an
  // earlier call.
  out->clear();
  ReadingScope scope;
  // On a refusal the reason is the text of the last alert the reader raised, or "refused" when it
  // raised none.
  if (ReadProject(Atlas::FS_Locator(project.c_str())) != kProjectReadComplete) {
    *why = scope.feedback.feedback.alerts.empty() ? "refused" : scope.feedback.feedback.alerts.back().second;
    return false;
  }
  for (Element* g = Element_FirstOfKind(kind); g; g = Element_NextOfKind(g)) {
    std::array<double, 3> position{};
    Channel* channel = Channel_FindById(Element_GetChannels(g), 1010);
    // The reader leaves the current values to the first evaluation.
    Channel_ReevaluateForTimeMode(channel);
    Channel_GetCurrentValue(channel, ValueTypeThree, position.data());
    out->push_back(position);
  }
  return true;
}

bool ReadContents(const std::filesystem::path& project, Contents* out, std::string* why) {
  *out = Contents();
  ReadingScope scope;
  if (ReadProject(Atlas::FS_Locator(project.c_str())) != kProjectReadComplete) {
    *why = scope.feedback.feedback.alerts.empty() ? "refused" : scope.feedback.feedback.alerts.back().second;
    return false;
  }
  // As an open does: the groups find the model files they follow.
  ResolveProjectReferences();
  // A kind's count starts at 0 when first met, so two groups and a light give 2 and 1, and a kind
  // with no elements has no entry at all.
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) ++out->kinds[e->kind];
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) {
    Atlas::FS_Locator file;
    ModelFile_GetFileSpec(Element_GetLinkValue0(g), &file);
    // A group without a file still adds an empty string, which keeps the three group lists the
    // same length: index i is the same group in each.
    out->groupFiles.push_back(file.IsEmpty() ? std::string() : std::filesystem::path(file.PathString()).filename().string());
    out->groupNames.push_back(Element_NameString(g).CString());
    out->groupOptions.push_back(Group_GetSourceOptions(g));
  }
  return true;
}

namespace {

// Read as an open does; false with the reason.
bool Read(const std::filesystem::path& project, ReadingScope& scope, std::string* why) {
  // The scope is asked for so that the services are up before the read, and because its feedback
  // holds the alerts that give the reason.
  if (ReadProject(Atlas::FS_Locator(project.c_str())) == kProjectReadComplete) {
    ResolveProjectReferences();
    return true;
  }
  *why = scope.feedback.feedback.alerts.empty() ? "refused" : scope.feedback.feedback.alerts.back().second;
  return false;
}

}  // namespace

int SampleFirstScalarChannel(const std::filesystem::path& project, int kind, std::string* why) {
  ReadingScope scope;
  if (!Read(project, scope, why)) return 0;
  Element* element = Element_FirstOfKind(kind);
  // With no element of the kind the channel is null too, and the search below ends at once with
  // the same failure as an element without a fitting channel.
  Channel* channel = element ? Element_GetChannels(element) : nullptr;
  std::string seen;
  // The visibility switch (1000) is no motion.
  while (channel && (channel->valueKind != ChannelScalar || (channel->flags & ChannelLockedBit) || channel->id == 1000)) {
    // Collects the id, value kind and flags of each channel passed over, so that the failure text
    // shows why none of them fitted.
    seen += " " + std::to_string(channel->id) + "/" + std::to_string(channel->valueKind) + "/" +
            std::to_string(channel->flags);
    channel = Channel_Next(channel);
  }
  if (!channel) {
    *why = "no unlocked scalar channel among" + seen;
    return 0;
  }
  // Motion that came in animates the element: its animation lock is off.
  Element_SetFlagBit2(element, false);
  for (std::int32_t f = 1; f <= Time_FrameCount(); ++f) {
    // A sine of height 10 that repeats every 50 frames: frame 1 gets about 1.25, frame 5 about
    // 5.88, and frame 25 is back near 0.
    const double v = 10 * std::sin(2 * std::numbers::pi * f / 50);
    Channel_PutFrameValue(channel, f, ValueTypeDouble, &v);
  }
  try {
    // The project is wholly in the scene by now, so its own file can be opened for writing. The
    // stream lives inside the try block and is closed before the function returns.
    Atlas::Strm_FileStream s(Atlas::FS_Locator(project.c_str()), Atlas::kStrmWrite);
    if (!WriteProjectNamed(s, FWStr<63>(project.filename().c_str()))) {
      *why = "the write was cancelled";
      return 0;
    }
    // Flushed inside the try block, so that an exception from the last bytes becomes a reason and
    // a result of 0 instead of ending the test.
    s.Flush();
  } catch (const std::exception& failure) {
    *why = failure.what();
    return 0;
  }
  // The id is copied out before the scope frees the channel.
  return channel->id;
}

bool CountsOf(const std::filesystem::path& project, int kind, int channelId, ChannelCounts* out, std::string* why) {
  ReadingScope scope;
  // A failure here or at the channel search leaves the caller's counts as they were.
  if (!Read(project, scope, why)) return false;
  Element* element = Element_FirstOfKind(kind);
  Channel* channel = element ? Channel_FindById(Element_GetChannels(element), channelId) : nullptr;
  if (!channel) {
    *why = "no channel " + std::to_string(channelId);
    return false;
  }
  out->keys = Channel_MainKeyCount(channel);
  out->frameKeys = Channel_SampleCount(channel);
  out->editable = Channel_IsEditable(channel);
  // Emptied because the caller may pass counts filled by an earlier read, whose frames would
  // otherwise stay among the new ones.
  out->frameValues.clear();
  // Without a main curve the map stays empty. With one, a frame enters when the table yields a
  // value for it, so a missing frame can be told from a frame that holds 0.
  if (CurveBlock* main = Channel_GetMainCurve(channel))
    for (std::int32_t f = 1; f <= Time_FrameCount(); ++f)
      if (double v = 0; Curve_FrameTableGet(main, f, &v)) out->frameValues[f] = v;
  return true;
}

// The project read and its first element of the kind; null, with the
// reason, when the reader refuses the file or holds no such element.
Element* ReadFirstOfKind(const std::filesystem::path& project, ReadingScope& scope, int kind, std::string* why) {
  if (!Read(project, scope, why)) return nullptr;
  Element* element = Element_FirstOfKind(kind);
  if (!element) *why = "no element of kind " + std::to_string(kind);
  // The element belongs to the scene of the caller's scope and must not be used after that scope
  // ends.
  return element;
}

bool MorphSetsOf(const std::filesystem::path& project, int kind, std::vector<SavedMorphSet>* out, std::string* why) {
  out->clear();
  ReadingScope scope;
  Element* element = ReadFirstOfKind(project, scope, kind, why);
  // False means that the file or the element failed; an element without morph sets gives true and
  // an empty list.
  if (!element) return false;
  for (Atlas::ObjectNode* s = Element_GetDeformations(element); s; s = s->next) {
    SavedMorphSet set;
    FWDynamicString name;
    MorphSetGetName(static_cast<MorphSet*>(s), name);
    set.name = name.CString();
    for (Atlas::ObjectNode* r = static_cast<MorphSet*>(s)->records; r; r = r->next) {
      const auto* record = static_cast<const MorphRecord*>(r);
      SavedMorphRecord saved;
      saved.file = record->file.IsEmpty() ? std::string() : record->file.Leaf().CString();
      saved.weight = record->weight;
      // The weight above is the stored number, while this is evaluated at the project time as the
      // read left it, so the two can differ.
      saved.amount = MorphRecordWeightAt(record, gProjectTime.currentTime);
      saved.targets = Atlas::ObjectNodeCount(record->targets);
      set.records.push_back(saved);
    }
    out->push_back(std::move(set));
  }
  return true;
}

bool MapsOf(const std::filesystem::path& project, int kind, std::vector<SavedMap>* out, std::string* why) {
  out->clear();
  ReadingScope scope;
  Element* element = ReadFirstOfKind(project, scope, kind, why);
  if (!element) return false;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(element); n; n = n->next) {
    // The list can hold nodes of other kinds, which must be passed over before the cast to
    // MapRecord.
    if (Atlas::ObjectNodeKind(n) != kObjectTextureMap) continue;
    const auto* map = static_cast<const MapRecord*>(n);
    SavedMap saved;
    saved.projection = map->projection;
    saved.mapType = map->mapType;
    if (!map->imageFile.Locator().IsEmpty())
      saved.file = std::filesystem::path(map->imageFile.Locator().PathString()).filename().string();
    // An id counts when it is not 0 and the same element has a channel with it: ids 5, 6, 0, 0
    // with channel 5 alone present give 1.
    for (std::int32_t id : map->projectionChannels)
      if (id && Channel_FindById(Element_GetChannels(element), id)) ++saved.projectionChannels;
    out->push_back(saved);
  }
  return true;
}

bool WriteRedOverBluePng(const std::filesystem::path& file, std::string* why) {
  std::vector<std::uint8_t> bgra;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      // Bytes go in as blue, green, red, alpha: rows 0 to 15 get 0, 0, 255, 255, which is red, and
      // rows 16 to 31 get 255, 0, 0, 255, which is blue.
      const std::uint8_t blue = y < 16 ? 0 : 255;
      bgra.insert(bgra.end(), {blue, 0, std::uint8_t(255 - blue), 255});
    }
  return FWWritePngBGRA(file.string(), bgra.data(), 64, 32, 64 * 4, *why);
}

MapRecord* AddPictureMap(Element* element, std::int16_t role, std::int16_t projection, std::int16_t mapType,
                         const std::filesystem::path& png) {
  MapRecord* map = MapRecordCreate(element, role, projection, mapType, 3, nullptr);
  Atlas::FS_Locator file(png.c_str());
  file.SetKind(Atlas::MakeFourCC("PNGf"));
  map->imageFile = VideoImage::Vid_FileLocator(file, false);
  // Fixed to the size of the picture WriteRedOverBluePng makes, not read from the file; a picture
  // of another size needs other numbers here.
  map->imageRect = map->cropRect = FWRect(0, 0, 64, 32);
  Element_SetTextureMaps(element, map);
  return map;
}

}  // namespace saved_project

namespace saved_project {

bool LightsOf(const std::filesystem::path& project, std::vector<SavedLight>* out, std::string* why) {
  out->clear();
  ReadingScope scope;
  if (!Read(project, scope, why)) return false;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) {
    // The reader leaves the current values to the first evaluation.
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) Channel_ReevaluateForTimeMode(c);
    SavedLight light;
    light.name = Element_NameString(e).CString();
    // Without a record the type stays 0, as the colour and intensity do when their channels are
    // missing.
    if (const LightElement* record = Light_Record(e)) light.type = record->type;
    std::uint8_t argb[4] = {};
    if (Channel* colour = Channel_FindById(Element_GetChannels(e), 2050)) {
      Channel_GetCurrentValue(colour, ValueTypeColour, argb);
      // The first byte is alpha and is left out: 255, 200, 100, 50 gives 200, 100, 50.
      light.colour = {argb[1], argb[2], argb[3]};
    }
    if (Channel* intensity = Channel_FindById(Element_GetChannels(e), 2040))
      Channel_GetCurrentValue(intensity, ValueTypeDouble, &light.intensity);
    double position[3], target[3];
    Element_GetPosition(e, nullptr, position);
    // For a light these three numbers are used as the point it aims at, not as angles.
    Element_GetRotation(e, nullptr, target);
    const double d[3] = {target[0] - position[0], target[1] - position[1], target[2] - position[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A position at 0, 0, 0 and a target at 0, 3, 4 give length 5 and direction 0, 0.6, 0.8. When
    // the two points coincide the direction stays all zeros, which avoids a division by zero.
    if (length > 0) light.direction = {d[0] / length, d[1] / length, d[2] / length};
    out->push_back(light);
  }
  return true;
}

}  // namespace saved_project
