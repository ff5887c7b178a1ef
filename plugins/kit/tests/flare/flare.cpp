// A flare plug-in for tests: it logs its calls and every field of 'SETF'
// and 'GENF' (test_log.h), declares the channels and answers the settings
// dialog as it is told.  Told by FlareTestSettings in its instance data,
// it paints a disc of a colour about the light's projected point and gives
// the answers it is told; otherwise every byte of each pixel of its area
// becomes the record's maximum.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/tests/flare/flare_settings.h"
#include "plugins/kit/tests/log/test_log.h"

namespace {

// The light's point on the screen, from the run's 'SETF'.
double gCentre[2] = {0, 0};

// Gives the settings only when the instance data is present, at least as large as the struct and
// begins with the magic word; anything else counts as no settings. The result points into the
// instance's own data, so it follows whatever that block holds.
const FlareTestSettings* Settings(const PlugInCallContext& call) {
  const PlugInCallHeader* h = call.Header();
  // The cast keeps the comparison signed, so a negative dataSize fails it instead of passing as a
  // huge unsigned number.
  if (!h->data || h->dataSize < std::int32_t(sizeof(FlareTestSettings))) return nullptr;
  const auto* s = static_cast<const FlareTestSettings*>(h->data);
  return s->magic == kFlareTestMagic ? s : nullptr;
}

// The member pointer picks which answer to read, so one lookup serves INIT, FINI and SETF.
std::int32_t Answer(const PlugInCallContext& call, std::int32_t FlareTestSettings::*field) {
  const FlareTestSettings* s = Settings(call);
  return s ? s->*field : 0;
}

// The channel and dialog answers: the instance's settings, else those the
// environment gives a fresh instance.
FlareTestSettings ChannelSettings(const PlugInCallContext& call) {
  // Settings in the instance win as a whole; the environment is not merged into them. It is read
  // afresh on each call without them.
  if (const FlareTestSettings* s = Settings(call)) return *s;
  FlareTestSettings fresh;
  // sscanf stops at the first item that is not an integer and leaves the rest at 0: "2 4" gives
  // two channels, interface answer 4, and no reload or update answer.
  if (const char* text = std::getenv(kFlareTestFreshVariable))
    std::sscanf(text, "%d %d %d %d", &fresh.channels, &fresh.interfaceAnswer, &fresh.reloadChannels,
                &fresh.updateAnswer);
  return fresh;
}

// Pixels outside the disc keep what they held. r.pixels is the area's first pixel, not the
// frame's, so rows step from there by rowBytes and columns are counted from area[1].
void PaintDisc(const PlugInGenerateFlareRecord& r, const FlareTestSettings& s) {
  auto* row = static_cast<std::uint8_t*>(r.pixels);
  for (std::int32_t y = r.area[0]; y < r.area[2]; ++y, row += r.rowBytes) {
    auto* pixels = reinterpret_cast<std::uint32_t*>(row);
    for (std::int32_t x = r.area[1]; x < r.area[3]; ++x) {
      // Distances run from pixel centres. With the light at (10, 10) and radius 2, pixel (11, 10)
      // gives 2.25 + 0.25 = 2.5, within 4, and is painted; pixel (12, 10) gives 6.5 and is not.
      const double dx = x + 0.5 - gCentre[0], dy = y + 0.5 - gCentre[1];
      if (dx * dx + dy * dy <= double(s.radius) * s.radius) pixels[x - r.area[1]] = s.colour;
    }
  }
}

// Takes the high byte first, so 0x4348454B reads "CHEK".
std::string Text(std::uint32_t code) { return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)}; }

// Each item is written with a space before it, so a line that starts with Put starts with a space.
template <class T>
void Put(std::ostringstream& line, const char* name, const T* values, int count) {
  line << ' ' << name;
  for (int i = 0; i < count; ++i) line << ' ' << values[i];
}

void PutMatrix(std::ostringstream& line, const char* name, const double m[16]) { Put(line, name, m, 16); }

std::int32_t SetFlare(PlugInCallContext& call) {
  const auto* r = static_cast<const PlugInSetFlareRecord*>(call.record);
  std::ostringstream line;
  line.precision(10);
  // Kept for PaintDisc in the later GENF. The point belongs to the library, not to an instance, so
  // the last SETF of any instance decides where the disc lies.
  gCentre[0] = r->projected[0];
  gCentre[1] = r->projected[1];
  line << "SETF frame " << r->frame << " time " << r->time << " duration " << r->frameDuration;
  Put(line, "rect", r->frameRect, 4);
  line << " aspectsize " << r->aspectSize << " size " << r->size;
  Put(line, "centre", r->centre, 2);
  line << " half " << r->half;
  // Widened to int so that the stream prints numbers; byte-sized values would come out as
  // characters.
  const int colour[4] = {r->colour[0], r->colour[1], r->colour[2], r->colour[3]};
  Put(line, "colour", colour, 4);
  line << " intensity " << r->intensity << " v656 " << r->value656 << " flaresize " << r->flareSize
       << " flarescale " << r->flareScale << " cone " << r->coneAngle << " inner " << r->coneInner << " v696 "
       << r->value696 << " s704 " << r->size704 << " scalebysize " << r->scaleBySize << " aspect " << r->aspect
       << " one " << r->one;
  Put(line, "zero", r->zero, 2);
  Put(line, "framesize", r->frameSize, 2);
  ProbeLog(line.str());
  std::ostringstream place;
  place.precision(10);
  place << "SETF";
  Put(place, "position", r->lightPosition[0], 3);
  Put(place, "position2", r->lightPosition[1], 3);
  Put(place, "projected", r->projected, 3);
  Put(place, "projected2", r->projectedAgain, 3);
  Put(place, "target", r->lightTarget[0], 3);
  Put(place, "target2", r->lightTarget[1], 3);
  ProbeLog(place.str());
  for (int k = 0; k < 3; ++k) {
    std::ostringstream m;
    m.precision(10);
    PutMatrix(m, ("SETF view" + std::to_string(k)).c_str(), r->viewMatrix[k]);
    // Drops the space Put writes first, so the line begins with "SETF".
    ProbeLog(m.str().substr(1));
  }
  const double* matrices[3] = {r->lightView, r->lightViewRotation, r->lightView9};
  const char* names[3] = {"SETF lightview", "SETF lightrotation", "SETF lightview9"};
  for (int k = 0; k < 3; ++k) {
    std::ostringstream m;
    m.precision(10);
    PutMatrix(m, names[k], matrices[k]);
    ProbeLog(m.str().substr(1));
  }
  // Answered last, so a setup told to fail still leaves its full log.
  return Answer(call, &FlareTestSettings::setupAnswer);
}

std::int32_t GenerateFlare(PlugInCallContext& call) {
  const auto* r = static_cast<const PlugInGenerateFlareRecord*>(call.record);
  std::ostringstream line;
  line << "GENF rowbytes " << r->rowBytes;
  Put(line, "area", r->area, 4);
  line << " depth " << r->depth << " maximum " << r->maximum;
  // Bytes per pixel; 0 marks a depth that is neither read nor filled here.
  const int bytes = r->depth == 32 ? 4 : r->depth == 8 ? 1 : 0;
  // Read before any painting, so it shows what the host handed in.
  if (r->pixels && bytes) line << " first " << int(*static_cast<const std::uint8_t*>(r->pixels));
  Put(line, "size", r->size, 2);
  ProbeLog(line.str());
  if (const FlareTestSettings* s = Settings(call)) {
    if (s->keptBytes > 0) HostAlloc(s->keptBytes);
    // PaintDisc writes 32-bit words, so other depths are left alone. With settings present the
    // fill below is never reached.
    if (r->pixels && r->depth == 32) PaintDisc(*r, *s);
    return s->generateAnswer;
  }
  if (!r->pixels || !bytes) return 0;
  // The area is top, left, bottom, right: {10, 20, 14, 30} is 10 wide and 4 high, and at depth 32
  // each row fills 40 bytes. Bytes between that and rowBytes stay untouched.
  const int width = r->area[3] - r->area[1], height = r->area[2] - r->area[0];
  auto* row = static_cast<std::uint8_t*>(r->pixels);
  for (int y = 0; y < height; ++y, row += r->rowBytes) std::memset(row, r->maximum, std::size_t(width) * bytes);
  return 0;
}

// Counts from 1 so that the number doubles as the name's suffix; a count of 0 declares nothing.
std::int32_t InitChannels(PlugInCallContext& call) {
  const FlareTestSettings s = ChannelSettings(call);
  for (std::int32_t i = 1; i <= s.channels; ++i) {
    const double value = 0.5;
    const std::string name = i == 1 ? "Brightness" : "Brightness " + std::to_string(i);
    HostAddChannelBlock b{};
    b.tag = std::int32_t(kValueREAL & 0xFF);
    b.type = kValueREAL;
    // The name is a length byte followed by the characters, without a terminator: "Brightness 2"
    // has length 12.
    b.name[0] = std::uint8_t(name.size());
    std::memcpy(b.name + 1, name.data(), name.size());
    b.defaultValue = &value;
    CallHost(kHost_ACHN, sizeof b, &b);
    ProbeLog("ACHN " + name + " id " + std::to_string(b.newId));
  }
  return 0;
}

std::int32_t UpdateChannels(PlugInCallContext& call) {
  ProbeLog("UCHN");
  return ChannelSettings(call).updateAnswer;
}

std::int32_t Interface(PlugInCallContext& call) {
  // Copied before the reload request, so the answer is the one in force when the dialog was
  // opened.
  const FlareTestSettings s = ChannelSettings(call);
  ProbeLog("INTF");
  if (s.reloadChannels) {
    HostCallbackBlock b{};
    CallHost(kHost_RCHN, sizeof b, &b);
  }
  return s.interfaceAnswer;
}

std::int32_t Info(PlugInCallContext& call) {
  auto* record = static_cast<PlugInInfoRecord*>(call.record);
  record->id = Atlas::MakeFourCC("FLAR");
  record->version = 1;
  return 0;
}

std::int32_t Plain(PlugInCallContext& call) {
  ProbeLog(Text(call.selector));
  // These two come from the instance data alone; the environment does not reach them, so a fresh
  // instance answers 0.
  if (call.selector == kPlugIn_INIT) return Answer(call, &FlareTestSettings::initAnswer);
  if (call.selector == kPlugIn_FINI) return Answer(call, &FlareTestSettings::finishAnswer);
  return 0;
}

// The record size in a row must belong to the type its handler casts call.record to.
constexpr PlugInSelectorEntry kEntries[] = {
    {kPlugIn_CHEK, sizeof(PlugInCheckRecord), PlugInShell_CheckTable},
    {kPlugIn_INIT, sizeof(PlugInPlainRecord), Plain},
    {kPlugIn_FINI, sizeof(PlugInPlainRecord), Plain},
    {kPlugIn_INFO, sizeof(PlugInInfoRecord), Info},
    {kPlugIn_LCHN, sizeof(PlugInLoadChannelsRecord), Plain},
    {kPlugIn_ICHN, sizeof(PlugInChannelsRecord), InitChannels},
    {kPlugIn_UCHN, sizeof(PlugInChannelsRecord), UpdateChannels},
    {kPlugIn_INTF, sizeof(PlugInPlainRecord), Interface},
    {kPlugIn_SETF, sizeof(PlugInSetFlareRecord), SetFlare},
    {kPlugIn_GENF, sizeof(PlugInGenerateFlareRecord), GenerateFlare},
};

constexpr PlugInShellTable kTable{kEntries, sizeof kEntries / sizeof kEntries[0], nullptr, "flare", nullptr};

}  // namespace

const PlugInShellTable& PlugInShell_Table() { return kTable; }
