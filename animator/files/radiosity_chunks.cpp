#include "animator/files/radiosity_chunks.h"

#include <cmath>
#include <limits>
#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/locator_forms.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/radiosity_settings.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::uint32_t kEntryVersion = 1;
constexpr std::uint32_t kSolverVersion = 2, kOldSolverVersion = 1;
constexpr std::uint32_t kSolverBytes = 92;
constexpr std::uint32_t kJobField = 256;

// The stored references of the entries read last, in entry order, until
// the element lists are read.
struct Pending {
  std::vector<StoredElementRef> lights;
  std::vector<StoredElementRef> objects;
};
Pending& ThePending() {
  static Pending pending;
  return pending;
}

void WriteSolver(Strm_Stream& s, const RadiositySolverSettings& r) {
  ChunkWriteHeader(s, MakeFourCC("seaa"), kSolverBytes);
  const auto i = [&](int n) { Atlas::Strm_Write32(s, std::uint32_t(r.ints[n - 1])); };
  const auto d = [&](int n) { Atlas::Strm_WriteDouble(s, r.reals[n - 1]); };
  Atlas::Strm_Write32(s, kSolverVersion);
  i(1), d(1), d(2), i(2), i(3), d(3), i(4), d(4), d(5), d(6), d(7), d(8), i(5), i(6);
}

void ReadSolver(Strm_Stream& b, RadiositySolverSettings& r) {
  const std::uint32_t version = Atlas::Strm_Read32(b);
  const auto i = [&](int n) { r.ints[n - 1] = std::int32_t(Atlas::Strm_Read32(b)); };
  const auto d = [&](int n) { r.reals[n - 1] = Atlas::Strm_ReadDouble(b); };
  if (version == kSolverVersion) {
    i(1), d(1), d(2), i(2), i(3), d(3), i(4), d(4), d(5), d(6), d(7), d(8), i(5), i(6);
  } else if (version == kOldSolverVersion) {
    i(1), d(1), d(2), i(2), i(3), d(3), i(4);
    Atlas::Strm_ReadDouble(b);  // a value the solver no longer has
    r.reals[3] = r.reals[4];
    d(6), d(7), d(8), i(5), i(6);
  }
}

std::uint32_t Switch(bool on) { return on ? 1u : 0u; }

// 'jupy' keeps a whole count as a float.
std::int32_t CountOf(float stored) {
  const double whole = std::trunc(double(stored));
  if (!std::isfinite(whole) || whole < double(std::numeric_limits<std::int32_t>::min()) ||
      whole > double(std::numeric_limits<std::int32_t>::max()))
    throw Atlas::Strm_FormatErrorX();
  return std::int32_t(whole);
}

}  // namespace

void WriteRadiositySettings(Strm_Stream& s, const RadiositySettings* r) {
  if (!r) return;
  FormScope form(s, MakeFourCC("rado"));
  if (!r->exportFile.IsEmpty()) WriteLocatorForm(s, MakeFourCC("file"), r->exportFile);
  if (!r->marks.empty()) {
    FormScope lights(s, MakeFourCC("litl"));
    for (const RadiositySettings::Mark& m : r->marks) {
      ChunkWriteHeader(s, MakeFourCC("lite"), 16);
      Atlas::Strm_Write32(s, kEntryVersion);
      WriteElementRef(s, Element_IfInScene(m.element));
      Atlas::Strm_Write32(s, Switch(m.on));
    }
    lights.Complete();
  }
  if (!r->exports.empty()) {
    FormScope objects(s, MakeFourCC("objl"));
    for (const RadiositySettings::Export& e : r->exports) {
      ChunkWriteHeader(s, MakeFourCC("objc"), 24);
      Atlas::Strm_Write32(s, kEntryVersion);
      Atlas::Strm_Write32(s, std::uint32_t(e.value));
      WriteElementRef(s, Element_IfInScene(e.element));
      Atlas::Strm_Write32(s, Switch(e.flags[0]));
      Atlas::Strm_Write32(s, Switch(e.flags[1]));
    }
    objects.Complete();
  }
  ChunkWriteHeader(s, MakeFourCC("jnam"), kJobField);
  Atlas::Strm_WritePString(s, r->outputName, kJobField);
  ChunkWriteHeader(s, MakeFourCC("jupy"), 4);
  Atlas::Strm_WriteFloat(s, float(r->mode));
  ChunkWriteHeader(s, MakeFourCC("jupd"), 4);
  Atlas::Strm_WriteFloat(s, r->factor);
  WriteChunkU32(s, MakeFourCC("jsol"), std::uint32_t(r->words[0]));
  WriteChunkU32(s, MakeFourCC("obid"), std::uint32_t(r->words[1]));
  WriteSolver(s, r->solver);
  WriteChunkU32(s, MakeFourCC("flag"), Switch(r->enabled) | Switch(r->secondSwitch) << 1);
  form.Complete();
}

void ReadRadiositySettings(Strm_Stream& s, RadiositySettings* r, std::uint32_t size) {
  if (!r) return;
  // What the body holds, over the record's current values.
  Atlas::FS_Locator file = r->exportFile;
  std::vector<RadiositySettings::Mark> marks;
  std::vector<RadiositySettings::Export> exports;
  Pending pending;
  FWStr<255> job = r->outputName;
  std::int32_t count = r->mode, jsol = r->words[0], obid = r->words[1];
  float jupd = r->factor;
  RadiositySolverSettings solver = r->solver;
  std::uint8_t enabled = r->enabled, second = r->secondSwitch;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("file"))) {
      ReadLocatorForm(b, c.size, file);
    } else if (c.IsForm(MakeFourCC("litl"))) {
      WalkChunks(b, c.size, [&](const ProjectChunk& e, Strm_Stream& eb) {
        if (e.id != MakeFourCC("lite")) return;
        Atlas::Strm_Read32(eb);  // entry version
        pending.lights.push_back(ReadElementRef(eb));
        marks.push_back({nullptr, std::uint8_t(Atlas::Strm_Read32(eb) == 1 ? 1 : 0)});
      });
    } else if (c.IsForm(MakeFourCC("objl"))) {
      WalkChunks(b, c.size, [&](const ProjectChunk& e, Strm_Stream& eb) {
        if (e.id != MakeFourCC("objc")) return;
        Atlas::Strm_Read32(eb);  // entry version
        RadiositySettings::Export entry;
        entry.value = std::int32_t(Atlas::Strm_Read32(eb));
        pending.objects.push_back(ReadElementRef(eb));
        entry.flags[0] = Atlas::Strm_Read32(eb) == 1 ? 1 : 0;
        entry.flags[1] = Atlas::Strm_Read32(eb) == 1 ? 1 : 0;
        exports.push_back(entry);
      });
    } else if (c.IsForm()) {
      return;
    } else {
      switch (c.id) {
        case MakeFourCC("jnam"): {
          FWDynamicString name;
          Atlas::Strm_ReadPString(b, name, kJobField, c.size);
          job.Set(name.CString());
          return;
        }
        case MakeFourCC("jupy"): count = CountOf(Atlas::Strm_ReadFloat(b)); return;
        case MakeFourCC("jupd"): jupd = Atlas::Strm_ReadFloat(b); return;
        case MakeFourCC("jsol"): jsol = std::int32_t(Atlas::Strm_Read32(b)); return;
        case MakeFourCC("obid"): obid = std::int32_t(Atlas::Strm_Read32(b)); return;
        case MakeFourCC("seaa"): ReadSolver(b, solver); return;
        case MakeFourCC("flag"): {
          const std::uint32_t flags = Atlas::Strm_Read32(b);
          enabled = flags & 1u ? 1 : 0;
          second = flags & 2u ? 1 : 0;
          return;
        }
        default: return;
      }
    }
  });
  r->exportFile = file;
  r->marks = std::move(marks);
  r->exports = std::move(exports);
  r->outputName = job;
  r->mode = count;
  r->factor = jupd;
  r->words[0] = jsol;
  r->words[1] = obid;
  r->solver = solver;
  r->enabled = enabled;
  r->secondSwitch = second;
  ThePending() = std::move(pending);
}

void ResolveRadiosityEntries(RadiositySettings* r) {
  Pending& pending = ThePending();
  if (r && pending.lights.size() == r->marks.size())
    for (std::size_t i = 0; i < r->marks.size(); ++i) r->marks[i].element = ResolveElementRef(pending.lights[i]);
  if (r && pending.objects.size() == r->exports.size())
    for (std::size_t i = 0; i < r->exports.size(); ++i)
      r->exports[i].element = ResolveElementRef(pending.objects[i]);
  pending = Pending();
}

void RadiosityChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("rado"), [](Strm_Stream& s) { WriteRadiositySettings(s, &gRadiositySettings); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) {
        ReadRadiositySettings(s, &gRadiositySettings, size);
      });
  ProjectResolvers_Register(kResolveRadiosity, [] { ResolveRadiosityEntries(&gRadiositySettings); });
}
