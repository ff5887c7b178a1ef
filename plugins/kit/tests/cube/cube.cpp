// A model plug-in for tests: it declares one channel of every value type
// under a label in 'ICHN', builds a cube of 8 vertices and 6 quads in 'GENM'
// under the flags the host gives (and fails it after a 'SETM' of a negative
// time), and logs the fields of 'SETM' and 'GENM'
// and what each callback answered (test_log.h).  Built with CUBE_SECOND_SET
// it also gives its group the second texture-coordinate set.
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/tests/log/test_log.h"

namespace {

std::string Text(std::uint32_t code) { return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)}; }

void SetName(std::uint8_t* counted, const char* name) {
  counted[0] = std::uint8_t(std::strlen(name));
  std::memcpy(counted + 1, name, counted[0]);
}

std::int32_t Answer() { return PlugInShell_Current()->lastError; }

void Declare(std::uint32_t type, const char* name, const void* value) {
  HostAddChannelBlock b{};
  b.tag = std::int32_t(type & 0xFF);
  b.type = type;
  SetName(b.name, name);
  b.defaultValue = value;
  CallHost(kHost_ACHN, sizeof b, &b);
  ProbeLog("ACHN " + Text(type) + " " + name + " id " + std::to_string(b.newId) + " -> " + std::to_string(Answer()));
}

std::int32_t InitChannels(PlugInCallContext&) {
  const double size = 1.5, spin = 0.25;
  const std::int32_t steps = -3, count = 4;
  const std::uint8_t solid = 1;
  const double offset[3] = {0, 1, 2};
  const std::uint16_t tint[4] = {65535, 65535, 0, 0};
  const std::uint16_t shade[3] = {0, 32896, 65535};
  Declare(kValueLABL, "Cube", nullptr);
  Declare(kValueREAL, "Size", &size);
  Declare(kValueUREL, "Spin", &spin);
  Declare(kValueSINT, "Steps", &steps);
  Declare(kValueUINT, "Count", &count);
  Declare(kValueBOOL, "Solid", &solid);
  Declare(kValueCORD, "Offset", offset);
  Declare(kValueARGB, "Tint", tint);
  Declare(kValueCRGB, "Shade", shade);
  Declare(kValueLEND, "", nullptr);
  return 0;
}

bool IsIdentity(const double m[16]) {
  for (int i = 0; i < 16; ++i)
    if (m[i] != (i % 5 == 0 ? 1.0 : 0.0)) return false;
  return true;
}

// A negative time in 'SETM' makes the next 'GENM' fail (answer 1), for the
// host's failure paths.
bool gFailNextGeneration = false;
// A 'SETM' time that is not finite, or beyond a million, becomes the first
// corner's x in the next 'GENM', for the host's damaged-geometry paths.
bool gDamageFirstCorner = false;
double gFirstCornerX = 0;

std::int32_t SetModel(PlugInCallContext& call) {
  const auto* r = static_cast<const PlugInSetModelRecord*>(call.record);
  gFailNextGeneration = r->time < 0;
  gDamageFirstCorner = !std::isfinite(r->time) || std::fabs(r->time) > 1e6;
  gFirstCornerX = r->time;
  int identities = 0;
  for (const auto& m : r->matrix) identities += IsIdentity(m) ? 1 : 0;
  std::ostringstream line;
  line << "SETM frame " << r->frame << " time " << r->time << " duration " << r->frameDuration << " identities "
       << identities;
  ProbeLog(line.str());
  return 0;
}

std::int32_t GenerateModel(PlugInCallContext& call) {
  const auto* r = static_cast<const PlugInGenerateModelRecord*>(call.record);
  std::ostringstream line;
  line << "GENM groups " << r->groupCount << " flags " << std::hex << r->flags;
  ProbeLog(line.str());
  if (gFailNextGeneration) return 1;
  HostGeometryFlagsBlock addg{};
  addg.flags = r->flags;
  if (!CallHost(kHost_ADDG, sizeof addg, &addg)) return Answer();
  std::int32_t first = 0;
  for (int i = 0; i < 8; ++i) {
    HostAddVertexBlock v{};
    v.position[0] = i & 1 ? 1 : -1;
    v.position[1] = i & 2 ? 1 : -1;
    v.position[2] = i & 4 ? 1 : -1;
    for (int k = 0; k < 3; ++k) v.normal[k] = v.position[k];
    if (i == 0 && gDamageFirstCorner) v.position[0] = gFirstCornerX;
    v.colour[0] = 255;
    v.colour[1] = std::uint8_t(i * 30);
    v.texture[0] = i & 1;
    v.texture[1] = (i >> 1) & 1;
    if (!CallHost(kHost_ADDV, sizeof v, &v)) return Answer();
    if (i == 0) first = v.index;
  }
#ifdef CUBE_SECOND_SET
  // The second texture-coordinate set: each corner's (x, z) in 0..1.
  float second[8 * 3];
  for (int i = 0; i < 8; ++i) second[3 * i] = float(i & 1), second[3 * i + 1] = float((i >> 2) & 1), second[3 * i + 2] = 0;
  HostTextureSetBlock set{};
  set.subCode = kTextureSetStore;
  set.set = 1;
  set.first = first;
  set.count = 8;
  set.coordinates = second;
  if (!CallHost(kHost_EXUV, sizeof set, &set)) return Answer();
#endif
  const std::int32_t faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
  for (const auto& face : faces) {
    HostAddFaceBlock f{};
    f.vertexCount = 4;
    for (int k = 0; k < 4; ++k) f.index[k] = face[k] + first - 1;
    f.colour[0] = 255;
    if (!CallHost(kHost_ADDF, sizeof f, &f)) return Answer();
  }
  ProbeLog("GENM built");
  return 0;
}

std::int32_t Info(PlugInCallContext& call) {
  auto* record = static_cast<PlugInInfoRecord*>(call.record);
  record->id = Atlas::MakeFourCC("CUBE");
  record->version = 1;
  SetName(record->name, "Cube");
  record->flags = 0x1F;
  return 0;
}

std::int32_t Plain(PlugInCallContext& call) {
  ProbeLog(Text(call.selector));
  return 0;
}

constexpr PlugInSelectorEntry kEntries[] = {
    {kPlugIn_CHEK, sizeof(PlugInCheckRecord), PlugInShell_CheckTable},
    {kPlugIn_INIT, sizeof(PlugInPlainRecord), Plain},
    {kPlugIn_FINI, sizeof(PlugInPlainRecord), Plain},
    {kPlugIn_INFO, sizeof(PlugInInfoRecord), Info},
    {kPlugIn_ICHN, sizeof(PlugInChannelsRecord), InitChannels},
    {kPlugIn_UCHN, sizeof(PlugInChannelsRecord), Plain},
    {kPlugIn_LCHN, sizeof(PlugInLoadChannelsRecord), Plain},
    {kPlugIn_SETM, sizeof(PlugInSetModelRecord), SetModel},
    {kPlugIn_GENM, sizeof(PlugInGenerateModelRecord), GenerateModel},
};

constexpr PlugInShellTable kTable{kEntries, sizeof kEntries / sizeof kEntries[0], nullptr, "cube", nullptr};

}  // namespace

const PlugInShellTable& PlugInShell_Table() { return kTable; }
