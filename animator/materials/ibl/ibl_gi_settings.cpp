/*
 * Carries global-illumination settings between preset entries, the world element and a chunk form
 * of channel data. Two tables direct it: kGIKeyTable leads from a key to a channel, kGIChoices
 * from a key to an integer field of the world. ApplyGIEntries writes entries into the world, and
 * WriteGISections goes the other way. ReadGIChannels and WriteGIChannels carry whole channels, and
 * after a read the entries are applied on top. Old GI values and channels are recorded for undo
 * before these functions overwrite them.
 */
#include "animator/materials/ibl/ibl_gi_settings.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/project_state.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ini/ini_text.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/world_record.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"

namespace {

struct GIKey {
  const char* key;
  std::int32_t channel;
  std::int16_t kind;  // the channel value type it is read and set as
};
// The names have to match the GI key tables of ibl_file.cpp exactly. "Reverse Enabled" is a switch
// in the file but an integer channel here, which is why 2650 is brought to 0 or 1 both when it is
// applied and when it is written.
constexpr GIKey kGIKeyTable[] = {
    {"GI Enabled", 2510, ValueTypeTruth},      {"Ray Count", 2520, ValueTypeInt32},
    {"Cone Angle", 2540, ValueTypeDouble},     {"Angle Tolerance", 2550, ValueTypeDouble},
    {"Color Tolerance", 2560, ValueTypeDouble}, {"Details Factor", 2570, ValueTypeDouble},
    {"Show Samples", 2580, ValueTypeTruth},    {"Samples Color", 2590, ValueTypeColour},
    {"Sky Enabled", 2600, ValueTypeTruth},     {"Intensity", 2610, ValueTypeDouble},
    {"Color", 2620, ValueTypeColour},          {"Distance Enabled", 2630, ValueTypeTruth},
    {"Distance Amount", 2640, ValueTypeDouble}, {"Reverse Enabled", 2650, ValueTypeInt32},
    {"Accuracy", 2790, ValueTypeDouble},       {"Diffuse Bias", 2660, ValueTypeDouble},
    {"Luminance Bias", 2670, ValueTypeDouble}, {"Saturation", 2720, ValueTypeDouble},
    {"Glossy Enabled", 2740, ValueTypeTruth},  {"Rays", 2750, ValueTypeInt32},
    {"Amount Sky", 2760, ValueTypeDouble},     {"Amount Rev.", 2770, ValueTypeDouble},
    {"Angle Bias", 2780, ValueTypeDouble},
};

// The position of a name is the number the world stores, so "Medium" is 2; reordering a list would
// change what stored values mean.
constexpr const char* kSecondaryNames[] = {"None", "Draft", "Medium", "Full"};
constexpr const char* kSampleAreaNames[] = {"1x1", "2x2", "4x4", "8x8", "16x16", "32x32"};
constexpr const char* kColorFromNames[] = {"Color", "Sky Map", "Adaptive Sky Map"};
// Has to stay the position of "Adaptive Sky Map" in kColorFromNames.
constexpr std::int32_t kAdaptiveSkyMap = 2;

// The three choices and the world's GI value each is kept in.
struct GIChoice {
  const char* key;
  const char* const* names;
  std::int32_t count;
  std::int32_t WorldElement::*field;
};
constexpr GIChoice kGIChoices[] = {
    {"Secondary", kSecondaryNames, std::int32_t(std::size(kSecondaryNames)), &WorldElement::giLevel},
    {"Sample Area", kSampleAreaNames, std::int32_t(std::size(kSampleAreaNames)), &WorldElement::giValueA},
    {"Color From", kColorFromNames, std::int32_t(std::size(kColorFromNames)), &WorldElement::giValueB},
};

const GIKey* FindKey(const std::string& key) {
  for (const GIKey& row : kGIKeyTable)
    if (key == row.key) return &row;
  return nullptr;
}

WorldElement* TheWorld() { return static_cast<WorldElement*>(Element_FirstOfKind(kKindWorld)); }

// Begins a step only when none is being recorded, so a run of changes shares one step. SetChannel
// and SetColorChannel come here only after finding a difference, so setting equal values opens no
// step.
void OpenUndoStep() {
  if (UndoServices* undo = Undo::Get(); undo && !undo->Undo_IsRecording()) undo->Undo_BeginStep();
}

Channel* ChannelOf(Element* element, std::int32_t id) {
  return element ? Channel_FindById(Element_GetChannels(element), id) : nullptr;
}

// Reads the value at time 0 and, when it differs, sets it.
template <class T>
bool SetChannel(Element* element, std::int32_t id, std::int16_t type, T value) {
  Channel* channel = ChannelOf(element, id);
  if (!channel) return false;
  T old{};
  // T has to be the type that belongs to the value type, as both channel calls get only an
  // address: one byte for a truth, four for an integer. A failed read doesn't prevent the set;
  // only an equal value does.
  if (MapOwnerChannelValue(element, id, 0.0, type, &old) && old == value) return false;
  OpenUndoStep();
  Channel_SetValue(channel, type, &value, 0);
  return true;
}

}  // namespace

bool SetSwitchChannel(Element* element, std::int32_t id, bool value) {
  return SetChannel<std::uint8_t>(element, id, ValueTypeTruth, value ? 1 : 0);
}

bool SetIntegerChannel(Element* element, std::int32_t id, std::int32_t value) {
  return SetChannel<std::int32_t>(element, id, ValueTypeInt32, value);
}

bool SetRealChannel(Element* element, std::int32_t id, double value) {
  return SetChannel<double>(element, id, ValueTypeDouble, value);
}

bool SetColorChannel(Element* element, std::int32_t id, int red, int green, int blue) {
  Channel* channel = ChannelOf(element, id);
  if (!channel) return false;
  // Only red, green and blue are compared and replaced; the first byte keeps what was read from
  // the channel. {128, 10, 20, 30} set to 10, 20, 31 becomes {128, 10, 20, 31}.
  std::uint8_t argb[4] = {255, 0, 0, 0};
  MapOwnerChannelValue(element, id, 0.0, ValueTypeColour, argb);
  const std::uint8_t rgb[3] = {std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue)};
  if (std::memcmp(argb + 1, rgb, 3) == 0) return false;
  std::memcpy(argb + 1, rgb, 3);
  OpenUndoStep();
  Channel_SetValue(channel, ValueTypeColour, argb, 0);
  return true;
}

// Case doesn't matter, and an unknown name gives the first choice: "None", "1x1" or "Color".
std::int32_t ChoiceIndex(const CINIEntry& entry, const char* const* names, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i)
    if (EqualsNoCase(entry.Text(), names[i])) return i;
  return 0;
}

// Has to run before the field is written, so that the old value is the one recorded. The caller
// holds the flag across its loop, so several changed choices are recorded once.
bool RecordGIModeUndo(WorldElement* world, bool* flag) {
  if (*flag) return false;
  *flag = true;
  OpenUndoStep();
  WorldRecordGIValues(world);
  return true;
}

// Null entries are skipped, but the flags of the others are not looked at: the caller passes just
// the entries that are to take effect.
void ApplyGIEntries(const std::vector<CINIEntry*>& entries) {
  WorldElement* world = TheWorld();
  if (!world) return;
  bool modeRecorded = false;
  for (const CINIEntry* entry : entries) {
    if (!entry) continue;
    if (const GIKey* row = FindKey(entry->Key())) {
      switch (row->kind) {
        case ValueTypeTruth: SetSwitchChannel(world, row->channel, entry->Integer() != 0); break;
        case ValueTypeInt32:
          SetIntegerChannel(world, row->channel,
                            row->channel == 2650 ? (entry->Integer() != 0 ? 1 : 0) : entry->Integer());
          break;
        case ValueTypeDouble: SetRealChannel(world, row->channel, entry->Real()); break;
        default: SetColorChannel(world, row->channel, entry->Red(), entry->Green(), entry->Blue()); break;
      }
      continue;
    }
    for (const GIChoice& choice : kGIChoices) {
      if (entry->Key() != choice.key) continue;
      const std::int32_t index = ChoiceIndex(*entry, choice.names, choice.count);
      if (index != world->*choice.field) {
        RecordGIModeUndo(world, &modeRecorded);
        world->*choice.field = index;
      }
    }
  }
  Element_NotifyTransformChanged(world);
}

// Whether the preset has GI settings of its own is not tested here; that decision stays with the
// caller.
void CFileIBL::ApplyEnvironmentGI() {
  const CINISection* environment = FindSection("Enviroment");
  if (!environment || !(environment->Flags() & (kINIRead | kINISet))) return;
  WorldElement* world = TheWorld();
  if (!world) return;
  SetSwitchChannel(world, 2510, true);
  SetSwitchChannel(world, 2600, true);
  // Needed although the switches above may have opened a step: they open none when both were
  // already on. The values are recorded before giValueB changes.
  OpenUndoStep();
  WorldRecordGIValues(world);
  world->giValueB = kAdaptiveSkyMap;
}

void CFileIBL::WriteGISections() {
  WorldElement* world = TheWorld();
  if (!world) return;
  const auto name = [](const char* const* names, std::int32_t count, std::int32_t index) {
    // Clamping keeps the index inside the table: with the four names of "Secondary", 9 gives
    // "Full" and -1 gives "None".
    return std::string(names[std::clamp(index, 0, count - 1)]);
  };
  for (const char* section : {"TW_GI General Options", "TW_GI Sky Light Options",
                              "TW_GI Reverse Illumination Options", "TW_GI Glossy Options"}) {
    CINISection* s = FindSection(section);
    if (!s) continue;
    s->SetFlags(kINISet);
    for (CINIEntry& entry : s->Entries()) {
      if (const GIKey* row = FindKey(entry.Key())) {
        switch (row->kind) {
          case ValueTypeTruth: {
            std::uint8_t on = 0;
            MapOwnerChannelValue(world, row->channel, 0.0, ValueTypeTruth, &on);
            entry.SetInteger(on ? 1 : 0);
            break;
          }
          case ValueTypeInt32: {
            std::int32_t n = 0;
            MapOwnerChannelValue(world, row->channel, 0.0, ValueTypeInt32, &n);
            entry.SetInteger(row->channel == 2650 ? (n != 0 ? 1 : 0) : n);
            break;
          }
          case ValueTypeDouble: {
            double v = 0;
            MapOwnerChannelValue(world, row->channel, 0.0, ValueTypeDouble, &v);
            entry.SetReal(v);
            break;
          }
          default: {
            std::uint8_t argb[4] = {255, 0, 0, 0};
            MapOwnerChannelValue(world, row->channel, 0.0, ValueTypeColour, argb);
            entry.SetColor(argb[1], argb[2], argb[3]);
            break;
          }
        }
        continue;
      }
      for (const GIChoice& choice : kGIChoices)
        if (entry.Key() == choice.key) entry.SetText(name(choice.names, choice.count, world->*choice.field));
    }
  }
}

namespace {

constexpr std::int32_t kGIFolder = 2050;
constexpr Atlas::FourCC kGIForm = Atlas::MakeFourCC("TWGI");
constexpr Atlas::FourCC kChannelForm = Atlas::MakeFourCC("chnl");

// The channel id a 'chnl' body stores in its header, 0 without one.
std::int32_t StoredChannelId(Atlas::Strm_Stream& body, std::uint32_t size) {
  // Keeps the first non-zero id found in a header. The walk moves the stream, so the caller has to
  // put the position back before reading the body.
  std::int32_t id = 0;
  WalkChunks(body, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    if (c.id == Atlas::MakeFourCC("hder") && id == 0) id = std::int32_t(Atlas::Strm_Read32(b));
  });
  return id;
}

// The companion file is written by this program: its channel bodies are
// of the current version, whatever the open project's file was.
struct CurrentVersionScope {
  // The old version is kept before the body overwrites it, and the destructor restores it when an
  // exception leaves the scope too.
  CurrentVersionScope() : kept(Project_State().version) { Project_State().version = kProjectFileVersion; }
  ~CurrentVersionScope() { Project_State().version = kept; }
  std::int16_t kept;
};

}  // namespace

bool ClearGIChannel(WorldElement* world, std::int32_t id) {
  Channel* channel = ChannelOf(world, id);
  if (!channel) return false;
  // The undo records are taken before the keys go, so that they hold the old animation. A channel
  // with a single key loses none here, but is recorded all the same, because the read that follows
  // may change it.
  OpenUndoStep();
  if (UndoServices* undo = Undo::Get()) {
    undo->Undo_RecordChannel(world, id);
    // The read replaces the channel's flag word too.
    undo->Undo_RecordChannelFlags(world, id);
  }
  if (Channel_HasSeveralKeys(channel)) {
    Channel_DeleteKeys(channel, KeyAll, gProjectTime.startTime);
    Channel_ClearSelection(channel);
  }
  return true;
}

// Runs after the read. A channel with several keys is animated and left alone; otherwise the lock
// bit is cleared on the channel and on each locked parent, with the flag word recorded before the
// change. True means only that the channel exists.
bool FinishGIChannel(WorldElement* world, std::int32_t id) {
  Channel* channel = ChannelOf(world, id);
  if (!channel) return false;
  if (Channel_HasSeveralKeys(channel)) return true;
  if (Element_FlagBit2(world)) Element_SetFlagBit2WithUndo(world, true);
  UndoServices* undo = Undo::Get();
  for (Channel* c = channel; c; c = c->parent) {
    if (!(c->flags & ChannelLockedBit)) continue;
    if (undo) undo->Undo_RecordChannelFlags(world, c->id);
    c->flags &= ~ChannelLockedBit;
  }
  return true;
}

// The order is: clear the chosen channels, read, finish, then apply the entries. Each id is taken
// once even when its key is repeated, so no channel is cleared or finished twice. Choice keys have
// no channel and are left to ApplyGIEntries.
void ReadGIChannels(Atlas::Strm_Stream& s, const std::vector<CINIEntry*>& entries, std::uint32_t size) {
  WorldElement* world = TheWorld();
  std::vector<std::int32_t> ids;
  for (const CINIEntry* entry : entries)
    if (const GIKey* row = entry ? FindKey(entry->Key()) : nullptr)
      if (std::find(ids.begin(), ids.end(), row->channel) == ids.end()) ids.push_back(row->channel);
  if (world)
    for (std::int32_t id : ids) ClearGIChannel(world, id);
  {
    CurrentVersionScope version;
    WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& body) {
      // Without a world the chunks are still walked but nothing is taken from them.
      if (!world || !c.IsForm(kChannelForm)) return;
      // Only channels the world has and the entries chose: the channel
      // reader would otherwise make missing ones and take every header.
      const std::uint32_t start = body.GetPosition();
      const std::int32_t id = StoredChannelId(body, c.size);
      if (std::find(ids.begin(), ids.end(), id) == ids.end() || !ChannelOf(world, id)) return;
      body.SetPosition(start);
      ReadChannelForm(body, c.size, world, &ids);
    });
  }
  if (world)
    for (std::int32_t id : ids) FinishGIChannel(world, id);
  // Comes last, so that where the form and the entries differ at time 0, the entry's value is set.
  ApplyGIEntries(entries);
}

void WriteGIChannels(Atlas::Strm_Stream& s) {
  // The form is opened and completed even without a world or GI folder; it then holds no channels.
  FormScope form(s, kGIForm);
  WorldElement* world = TheWorld();
  Channel* head = world ? Element_GetChannels(world) : nullptr;
  if (Channel* folder = Channel_FindById(head, kGIFolder)) {
    // Takes the folder itself and its descendants at every depth, not just its direct children.
    for (Channel* c = Channel_ClearFilter(head); c; c = Channel_NextFiltered(c))
      if (c == folder || Channel_HasAncestor(c, folder)) WriteChannelForm(s, c);
  }
  form.Complete();
}
