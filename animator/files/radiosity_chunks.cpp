/*
 * Saves the radiosity record as a nested FORM and reads it back in two stages. The read gathers
 * everything in locals and stores it at the end, leaving the entries' element pointers null and
 * parking their stored references in a static shared with the resolver. Once the element lists
 * exist, the resolver turns those references into pointers, matching them to entries by position.
 * The registration binds writing, reading, resolving and discarding to the one global record, so
 * only one read at a time can await its resolver.
 */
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
// The version word (4 bytes), six 32-bit integers (24) and eight doubles (64) make 92. The size
// goes out ahead of the body, so it must change with any field WriteSolver gains or loses.
constexpr std::uint32_t kSolverBytes = 92;
constexpr std::uint32_t kJobField = 256;

// The stored references of the entries read last, in entry order, until
// the element lists are read.
struct Pending {
  // Entry i here belongs to entry i of the record's own list, so the read must add to both in the
  // same step.
  std::vector<StoredElementRef> lights;
  std::vector<StoredElementRef> objects;
};
Pending& ThePending() {
  static Pending pending;
  return pending;
}

// The order of the calls is the format: the fields carry no tags, and ReadSolver takes them in the
// same sequence. The comma operator keeps the calls running left to right.
void WriteSolver(Strm_Stream& s, const RadiositySolutionOptions& r) {
  ChunkWriteHeader(s, MakeFourCC("seaa"), kSolverBytes);
  const auto i = [&](std::int32_t v) { Atlas::Strm_Write32(s, std::uint32_t(v)); };
  const auto d = [&](double v) { Atlas::Strm_WriteDouble(s, v); };
  Atlas::Strm_Write32(s, kSolverVersion);
  i(r.method), d(r.oppositeOffset), d(r.colourOpacity), i(r.timeLimit), i(r.visibility), d(r.visibilityError);
  i(r.quadLevel), d(r.patchSubdivisions), d(r.elementSubdivisions), d(r.error), d(r.formFactorError);
  d(r.areaError), i(r.scheduledIterations), i(r.bestLevels);
}

// An unknown version returns before any field is assigned, so the caller's options stand as they
// were.
void ReadSolver(Strm_Stream& b, RadiositySolutionOptions& r) {
  const std::uint32_t version = Atlas::Strm_Read32(b);
  if (version != kSolverVersion && version != kOldSolverVersion) return;
  const auto i = [&](std::int32_t& v) { v = std::int32_t(Atlas::Strm_Read32(b)); };
  const auto d = [&](double& v) { v = Atlas::Strm_ReadDouble(b); };
  i(r.method), d(r.oppositeOffset), d(r.colourOpacity), i(r.timeLimit), i(r.visibility), d(r.visibilityError);
  i(r.quadLevel);
  if (version == kSolverVersion) {
    d(r.patchSubdivisions), d(r.elementSubdivisions);
  } else {
    // Version 1 has one double here where version 2 has two, making its body 84 bytes instead of
    // 92. It must still be read, or every later field would be taken from the wrong place. The
    // patch value then copies the element value the caller passed in, 2.0 with the defaults.
    Atlas::Strm_ReadDouble(b);  // a value the solver no longer has
    r.patchSubdivisions = r.elementSubdivisions;
  }
  d(r.error), d(r.formFactorError), d(r.areaError), i(r.scheduledIterations), i(r.bestLevels);
}

std::uint32_t Switch(bool on) { return on ? 1u : 0u; }

// 'jupy' keeps a whole count as a float.
std::int32_t CountOf(float stored) {
  // A double holds both int32 limits exactly, so the range can be tested before a cast that would
  // be undefined outside it. 1.9 gives 1 and -0.5 gives 0, while NaN, infinities and 2147483648
  // raise the format error.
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
  if (!r->outputFolder.IsEmpty()) WriteLocatorForm(s, MakeFourCC("file"), r->outputFolder);
  if (!r->lights.empty()) {
    FormScope lights(s, MakeFourCC("litl"));
    for (const RadiosityLightEntry& m : r->lights) {
      // Version and switch take 4 bytes each, which leaves 8 for the element reference.
      ChunkWriteHeader(s, MakeFourCC("lite"), 16);
      Atlas::Strm_Write32(s, kEntryVersion);
      // The entry goes out whatever Element_IfInScene returns, so the number and order of entries
      // match the record.
      WriteElementRef(s, Element_IfInScene(m.element));
      Atlas::Strm_Write32(s, Switch(m.exported));
    }
    lights.Complete();
  }
  if (!r->objects.empty()) {
    FormScope objects(s, MakeFourCC("objl"));
    for (const RadiosityObjectEntry& e : r->objects) {
      // Four 32-bit words and the 8-byte reference; the object id comes before the reference.
      ChunkWriteHeader(s, MakeFourCC("objc"), 24);
      Atlas::Strm_Write32(s, kEntryVersion);
      Atlas::Strm_Write32(s, std::uint32_t(e.objectId));
      WriteElementRef(s, Element_IfInScene(e.element));
      Atlas::Strm_Write32(s, Switch(e.exported));
      Atlas::Strm_Write32(s, Switch(e.keepOwnGeometry));
    }
    objects.Complete();
  }
  ChunkWriteHeader(s, MakeFourCC("jnam"), kJobField);
  Atlas::Strm_WritePString(s, r->resultName, kJobField);
  ChunkWriteHeader(s, MakeFourCC("jupy"), 4);
  // Stored as a float although it is a whole number; CountOf turns it back on reading.
  Atlas::Strm_WriteFloat(s, float(r->reloadMode));
  ChunkWriteHeader(s, MakeFourCC("jupd"), 4);
  Atlas::Strm_WriteFloat(s, r->reloadInterval);
  WriteChunkU32(s, MakeFourCC("jsol"), std::uint32_t(r->solutionId));
  WriteChunkU32(s, MakeFourCC("obid"), std::uint32_t(r->nextObjectId));
  WriteSolver(s, r->options);
  // The shift binds tighter than the or, so enabled lands in bit 0 and lightsSolved in bit 1: both
  // on gives 3, only the second gives 2.
  WriteChunkU32(s, MakeFourCC("flag"), Switch(r->enabled) | Switch(r->lightsSolved) << 1);
  form.Complete();
}

void ReadRadiositySettings(Strm_Stream& s, RadiositySettings* r, std::uint32_t size) {
  if (!r) return;
  // What the body holds, over the record's current values.
  Atlas::FS_Locator file = r->outputFolder;
  // These lists start empty while the other locals start from the record, so a missing 'litl' or
  // 'objl' empties its list but a missing scalar chunk leaves its setting alone.
  std::vector<RadiosityLightEntry> marks;
  std::vector<RadiosityObjectEntry> exports;
  Pending pending;
  FWStr<255> job = r->resultName;
  std::int32_t count = r->reloadMode, jsol = r->solutionId, obid = r->nextObjectId;
  float jupd = r->reloadInterval;
  RadiositySolutionOptions solver = r->options;
  std::uint8_t enabled = r->enabled, second = r->lightsSolved;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("file"))) {
      ReadLocatorForm(b, c.size, file);
    } else if (c.IsForm(MakeFourCC("litl"))) {
      WalkChunks(b, c.size, [&](const ProjectChunk& e, Strm_Stream& eb) {
        if (e.id != MakeFourCC("lite")) return;
        Atlas::Strm_Read32(eb);  // entry version
        // The reference precedes the switch in the file, so it has to be taken first. Only 1
        // counts as on; a stored 2 reads as off. The element stays null until the resolver runs.
        pending.lights.push_back(ReadElementRef(eb));
        marks.push_back({std::uint8_t(Atlas::Strm_Read32(eb) == 1 ? 1 : 0), nullptr, 0});
      });
    } else if (c.IsForm(MakeFourCC("objl"))) {
      WalkChunks(b, c.size, [&](const ProjectChunk& e, Strm_Stream& eb) {
        if (e.id != MakeFourCC("objc")) return;
        Atlas::Strm_Read32(eb);  // entry version
        RadiosityObjectEntry entry;
        entry.objectId = std::int32_t(Atlas::Strm_Read32(eb));
        // Pushed once per entry, as the entry itself is below, which keeps the two lists the same
        // length.
        pending.objects.push_back(ReadElementRef(eb));
        entry.exported = Atlas::Strm_Read32(eb) == 1 ? 1 : 0;
        entry.keepOwnGeometry = Atlas::Strm_Read32(eb) == 1 ? 1 : 0;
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
  // A throw during the walk skips all the assignments from here on, so the record never mixes old
  // and new values.
  r->outputFolder = file;
  r->lights = std::move(marks);
  r->objects = std::move(exports);
  r->resultName = job;
  r->reloadMode = count;
  r->reloadInterval = jupd;
  r->solutionId = jsol;
  r->nextObjectId = obid;
  r->options = solver;
  r->enabled = enabled;
  r->lightsSolved = second;
  // Replaces whatever an earlier read left unresolved, so the references belong to the lists just
  // stored.
  ThePending() = std::move(pending);
}

void ResolveRadiosityEntries(RadiositySettings* r) {
  Pending& pending = ThePending();
  // Position is the only link between a reference and its entry, so a list whose length no longer
  // matches is left untouched.
  if (r && pending.lights.size() == r->lights.size())
    for (std::size_t i = 0; i < r->lights.size(); ++i) r->lights[i].element = ResolveElementRef(pending.lights[i]);
  if (r && pending.objects.size() == r->objects.size())
    for (std::size_t i = 0; i < r->objects.size(); ++i)
      r->objects[i].element = ResolveElementRef(pending.objects[i]);
  // Cleared even for a null record or a length mismatch, so that a later resolve cannot apply
  // these references to other entries.
  pending = Pending();
}

void RadiosityChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("rado"), [](Strm_Stream& s) { WriteRadiositySettings(s, &gRadiositySettings); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext&) {
        ReadRadiositySettings(s, &gRadiositySettings, size);
      });
  ProjectResolvers_Register(kResolveRadiosity, [] { ResolveRadiosityEntries(&gRadiositySettings); });
  // Drops the parked references without touching the record.
  ProjectResolvers_RegisterDiscard([] { ThePending() = Pending(); });
}
