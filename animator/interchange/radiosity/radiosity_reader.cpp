/*
 * Loads the solver's result file through a small state machine that lives in the settings' reader.
 * RadiosityReadStep is its motor: it waits for a new solution id, then parses the file for the
 * places of its chunks, then reads the bodies from the stream it kept open. RadiosityIdleReload
 * drives it one step at a time, RadiosityLoadSolution in a loop to the end. Records collect in the
 * pending list, and the solutions in use stay untouched until the whole list replaces them. An
 * idle reader takes no steps: RadiosityCloseOutput with waitForNewId, or setting the parse state
 * directly, must start it first.
 */
#include "animator/interchange/radiosity/radiosity_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_format.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_texts.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/fact_records.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "base/byte_order.h"
#include "base/env_exception.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_file_stream.h"
#include "base/ticks.h"

using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

// Defined here because the header only forward-declares the file stream, and a unique_ptr member
// needs the complete type where it may be destroyed.
RadiosityReader::RadiosityReader() = default;
RadiosityReader::~RadiosityReader() = default;

namespace {

constexpr std::uint32_t kRAID = MakeFourCC("RAID"), kRAMS = MakeFourCC("RAMS"), kGINF = MakeFourCC("GINF"),
                        kRVRT = MakeFourCC("RVRT");
constexpr std::size_t kTitleBytes = 254;

// Queries go through this so that asking never creates a reader; null stands for idle.
const RadiosityReader* ReaderOf(const RadiositySettings* r) { return r ? r->reader.get() : nullptr; }

// Null means there is no result file, which callers treat as a normal case. The settings
// themselves must not be null.
std::unique_ptr<Atlas::Strm_FileStream> OpenResult(const RadiositySettings* r) {
  if (r->resultFile.IsEmpty() || !Atlas::FS_FileExists(r->resultFile)) return nullptr;
  return std::make_unique<Atlas::Strm_FileStream>(r->resultFile, Atlas::kStrmRead);
}

void SkipBody(Strm_Stream& s, std::uint32_t size) { s.SetPosition(s.GetPosition() + size); }

// Visits the chunks of every top-level FORM '3DFL'; damage raises.  A
// lenient walk takes a form cut short as far as the file goes (the id comes
// first and stands whole in a file the solver is still writing).
template <class Visit>
void WalkSolutionForms(Strm_Stream& s, Visit&& visit, bool lenient = false) {
  s.SetPosition(0);
  std::uint32_t left = s.GetSize();
  FactChunk c;
  while (true) {
    const std::uint32_t before = left;
    // The size is clamped to what the file holds: with 100 bytes left and a form claiming 5000, it
    // becomes 92, and 88 once the form type is read. Chunks inside the form still go through the
    // strict NextFactChunk.
    if (lenient && left >= 12) {
      c.id = Atlas::ReadFourCC(s);
      c.size = std::min(Atlas::Strm_Read32(s), left - 8);
      c.formType = 0;
      left -= 8 + c.size;
      if (c.IsForm() && c.size >= 4) {
        c.formType = Atlas::ReadFourCC(s);
        c.size -= 4;
      }
    } else if (!NextFactChunk(s, left, c)) {
      break;
    }
    // A pass that consumed nothing would repeat for ever, so the walk ends there.
    if (before == left) break;
    if (!c.IsForm() || c.formType != FactIds::k3DFL) {
      SkipBody(s, c.size);
      continue;
    }
    std::uint32_t inner = c.size;
    FactChunk d;
    while (NextFactChunk(s, inner, d)) {
      // The end is fixed before the visit, so a visitor may read as much or as little of the body
      // as it likes, or give up halfway, and the next chunk is still found.
      const std::uint32_t end = s.GetPosition() + d.size;
      visit(d);
      s.SetPosition(end);
    }
  }
}

std::int32_t ReadId(Strm_Stream& s, std::int32_t stored) {
  std::int32_t id = stored;
  bool found = false;
  try {
    WalkSolutionForms(
        s,
        [&](const FactChunk& c) {
          // The first id in the file counts; the walk itself runs on, as a visitor cannot stop it.
          if (found || c.IsForm() || c.id != kRAID || c.size < 4) return;
          id = std::int32_t(Atlas::Strm_Read32(s));
          found = true;
        },
        true);
  } catch (const Atlas::Strm_FormatErrorX&) {
    // Damage behind the id does not matter once the id is known. Without an id the error goes to
    // the caller, so that a broken file is not mistaken for one that simply has no id.
    if (!found) throw;
  }
  return id;
}

// Both colour chunks share one entry, so a group holds a single colour list; its stored id tells
// which kind it was.
int EntryOf(std::uint32_t id) {
  using namespace FactIds;
  if (IsCoordinateChunk(id)) return kRadCoordinates;
  if (id == kELEM) return kRadPolygons;
  if (id == kNVRT) return kRadNormals;
  if (id == kCVRT || id == kRVRT) return kRadColours;
  if (id == kTVRT) return kRadTexture;
  return -1;
}

// The group's number: its name in decimal; -1 for any other name.
std::int32_t ObjectIdOf(const GroupInfoRecord& header) {
  const std::size_t length = std::min<std::size_t>(header.name[0], sizeof header.name - 1);
  const char* text = reinterpret_cast<const char*>(header.name + 1);
  std::int32_t id = -1;
  const auto [end, error] = std::from_chars(text, text + length, id);
  // The whole name must be a number: "12" gives 12, while "12a" and an empty name give -1.
  return error == std::errc() && end == text + length && length ? id : -1;
}

// The chunk table and header of one FORM 'GRUP'; false for a group without
// a header or whose chunks break its form (it is dropped, the others load).
bool ReadGroup(Strm_Stream& s, std::uint32_t size, RadiositySolution& solution, GroupInfoRecord& header) {
  bool haveHeader = false;
  try {
    std::uint32_t left = size;
    FactChunk g;
    while (NextFactChunk(s, left, g)) {
      const std::uint32_t end = s.GetPosition() + g.size;
      if (g.IsForm() && g.formType == FactIds::kGHDR) {
        std::uint32_t inner = g.size;
        FactChunk h;
        while (NextFactChunk(s, inner, h)) {
          const std::uint32_t hend = s.GetPosition() + h.size;
          if (h.id == kGINF) {
            TransferObjectHeader(s, &header, std::int32_t(h.size), 0);
            haveHeader = true;
          }
          s.SetPosition(hend);
        }
      } else if (const int entry = g.IsForm() ? -1 : EntryOf(g.id); entry >= 0) {
        // Only the place is noted; the body is read later by ReadSubStep. A second chunk for the
        // same entry replaces the first.
        solution.chunks[entry] = {g.id, s.GetPosition(), g.size};
      }
      s.SetPosition(end);
    }
  } catch (const std::exception&) {
    return false;
  }
  return haveHeader;
}

// Reads the group forms and the title into the pending list.
void ReadSolutionFile(Strm_Stream& s, RadiositySettings* r, RadiosityReader& reader) {
  reader.pending.clear();
  reader.count = 0;
  // The title is collected in a local and stored after the walk, so a file that raises midway
  // leaves the old title in place.
  std::string title = r->solutionTitle;
  WalkSolutionForms(s, [&](const FactChunk& c) {
    if (!c.IsForm() && c.id == kRAMS) {
      if (c.size < 5) return;
      Atlas::Strm_Read32(s);
      std::uint8_t length = 0;
      s.Read(&length, 1);
      // The length byte is not taken at its word: in a chunk of 15 bytes, 4 are skipped and 1 is
      // the length, so at most 10 characters are read even if it says 20.
      const std::size_t n = std::min<std::size_t>({length, kTitleBytes, c.size - 5u});
      title.assign(n, '\0');
      if (n) s.Read(title.data(), std::uint32_t(n));
      return;
    }
    if (!c.IsForm() || c.formType != FactIds::kGRUP) return;
    auto solution = std::make_unique<RadiositySolution>();
    // The position is now behind the form's id, size and type, 4 bytes each, so 12 back is the
    // start of its header.
    solution->position = s.GetPosition() - 12;
    GroupInfoRecord header;
    if (!ReadGroup(s, c.size, *solution, header)) return;
    // Bit 16 of the header flags marks the colours as packed even under the other chunk id. From
    // here on such a chunk is handled like 'RVRT'; without colour bytes the bit has no effect.
    if (header.flags & (1u << 16) && solution->chunks[kRadColours].size) {
      solution->chunks[kRadColours].id = kRVRT;
      solution->packedColours = true;
    }
    if (solution->chunks[kRadColours].id == kRVRT) solution->packedColours = true;
    const std::int32_t objectId = ObjectIdOf(header);
    const RadiosityObjectEntry* match = nullptr;
    // The search does not stop at a hit, so the last bound entry with this number wins. A group
    // without a bound entry is dropped.
    for (const RadiosityObjectEntry& e : r->objects)
      if (e.objectId == objectId && e.element) match = &e;
    if (!match) return;
    solution->element = match->element;
    solution->ownGeometry = match->keepOwnGeometry ? 0 : 1;
    reader.pending.push_back(std::move(solution));
    ++reader.count;
  });
  r->solutionTitle = title;
}

std::vector<std::uint8_t> ChunkBytes(Strm_Stream& s, const RadiosityChunkPlace& place) {
  // The chunk was found inside the file when it was parsed; a file that
  // shrank since raises here instead of reading past its end.
  if (place.position + place.size > s.GetSize()) throw InvalidFactFile();
  s.SetPosition(std::uint32_t(place.position));
  return ReadChunkBody(s, place.size);
}

// A body must divide evenly into records: 100 bytes of 12-byte records would leave 4 over and
// raises.
void WholeRecords(std::uint32_t size, std::uint32_t record) {
  if (size % record) throw InvalidFactFile();
}

// Vertices are stored flat, three doubles each. A 'WCOR' record holds four doubles and the fourth
// is read only to move past it, so a body of 64 bytes gives 2 vertices and 6 numbers.
void ReadCoordinates(Strm_Stream& s, RadiositySolution& r) {
  const RadiosityChunkPlace& place = r.chunks[kRadCoordinates];
  const std::vector<std::uint8_t> body = ChunkBytes(s, place);
  r.vertices.clear();
  if (place.id == FactIds::kWCOR) {
    WholeRecords(place.size, 32);
    Atlas::Strm_MemoryStream m(const_cast<std::uint8_t*>(body.data()), std::uint32_t(body.size()));
    for (std::uint32_t i = 0; i < place.size / 32; ++i) {
      for (int k = 0; k < 3; ++k) r.vertices.push_back(Atlas::Strm_ReadDouble(m));
      Atlas::Strm_ReadDouble(m);
    }
    return;
  }
  WholeRecords(place.size, place.id == FactIds::kCORD ? 12 : place.id == FactIds::kDCOR ? 24 : 30);
  for (const Cxyz& c : DecodeCoordinates(place.id, body)) r.vertices.insert(r.vertices.end(), {c.x, c.y, c.z});
}

// The argument per is the number of floats in a vertex: 3 for normals (12 bytes), 2 for texture (8
// bytes). An absent chunk leaves the list empty and is no error.
void ReadFloats(Strm_Stream& s, const RadiosityChunkPlace& place, std::uint32_t per, std::vector<float>& out) {
  out.clear();
  if (!place.size) return;
  WholeRecords(place.size, 4 * per);
  const std::vector<std::uint8_t> body = ChunkBytes(s, place);
  Atlas::Strm_MemoryStream m(const_cast<std::uint8_t*>(body.data()), std::uint32_t(body.size()));
  out.resize(body.size() / 4);
  for (float& f : out) f = Atlas::Strm_ReadFloat(m);
}

void ReadColours(Strm_Stream& s, RadiositySolution& r) {
  const RadiosityChunkPlace& place = r.chunks[kRadColours];
  r.colours.clear();
  if (!place.size) return;
  WholeRecords(place.size, 4);
  const std::vector<std::uint8_t> body = ChunkBytes(s, place);
  VertexColorList list;
  list.encoding = r.packedColours ? 2 : 1;
  for (std::size_t i = 0; i < body.size(); i += 4)
    list.colours.push_back(r.packedColours ? Atlas::LoadBE32(&body[i]) : VertexColourFromARGB(&body[i]));
  r.colours.resize(list.colours.size() * 4);
  for (std::size_t i = 0; i < list.colours.size(); ++i) {
    float argb[4];
    list.GetColor(std::int32_t(i), argb);
    // GetColor answers with alpha first, while the solution keeps red, green, blue, alpha. Packed
    // colours are made opaque.
    r.colours[4 * i] = argb[1], r.colours[4 * i + 1] = argb[2], r.colours[4 * i + 2] = argb[3];
    r.colours[4 * i + 3] = list.encoding == 2 ? 1.0f : argb[0];
  }
}

void ReadPolygons(Strm_Stream& s, RadiositySolution& r) {
  const RadiosityChunkPlace& place = r.chunks[kRadPolygons];
  r.polygons.clear();
  if (!place.size) return;
  // The vertex count comes from the coordinates, so step 1 must have run before this one.
  const std::uint32_t vertices = std::uint32_t(r.vertices.size() / 3);
  for (const ObjectPolygon& p : DecodeElemChunk(ChunkBytes(s, place), vertices)) {
    std::vector<std::int32_t> polygon;
    // File indices start at 1 and a 0 is skipped, so 1, 2, 0, 3 becomes 0, 1, 2. Polygons left
    // without any index are dropped.
    for (std::uint32_t index : p.indices)
      if (index) polygon.push_back(std::int32_t(index) - 1);
    if (!polygon.empty()) r.polygons.push_back(std::move(polygon));
  }
}

// Sub-step `step` of one record; false when the record is damaged.
bool ReadSubStep(Strm_Stream& s, RadiositySolution& r, std::int32_t step) {
  // Colours are read for every record; the other steps do nothing for a group that keeps its own
  // geometry. Exceptions other than a format error pass through to the caller.
  const bool own = r.ownGeometry != 0;
  try {
    switch (step) {
      case 1: if (own && r.chunks[kRadCoordinates].size) ReadCoordinates(s, r); break;
      case 2: if (own) ReadFloats(s, r.chunks[kRadNormals], 3, r.normals); break;
      case 3: ReadColours(s, r); break;
      case 4: if (own) ReadFloats(s, r.chunks[kRadTexture], 2, r.texture); break;
      case 5: if (own) ReadPolygons(s, r); break;
      default: break;
    }
  } catch (const Atlas::Strm_FormatErrorX&) {
    return false;
  }
  return true;
}

void PostRedraw() {
  Element_PostChange(9, nullptr, 0x7ffff000u);
  Element_PostChange(1, nullptr, 0x7fffff00u);
}

bool FileChanged(const RadiositySettings* r, const RadiosityReader& reader) {
  Atlas::FS_FileStamp now;
  // A stamp that cannot be obtained counts as a change, as when the file has gone.
  return Atlas::FS_GetFileStampPAC(r->resultFile, now) != 0 || !(now == reader.stamp);
}

// The state is the current record's number counted from 1, current its index from 0, and both move
// together. A record takes six calls: sub-steps 1 to 5, then one with step 0 that moves on. Two
// records thus need twelve calls, and a thirteenth, with state 3 above count 2, puts the list into
// use.
void StepRecords(RadiositySettings* r, RadiosityReader& reader) {
  if (reader.stream && FileChanged(r, reader)) {
    // The solver wrote the file again since it was parsed: nothing read so
    // far belongs to what lies there now.
    RadiosityCloseOutput(r, true);
    return;
  }
  if (reader.count < reader.state) {
    // The list must be moved out before the close, which clears pending. When there was no file to
    // parse, the count is 0 and this empties the solutions in use.
    reader.solutions = std::move(reader.pending);
    RadiosityCloseOutput(r, false);
    PostRedraw();
    return;
  }
  RadiositySolution& current = *reader.pending[reader.current];
  if (reader.step == 0 || reader.step > 5) {
    ++reader.current;
    ++reader.state;
    reader.step = 1;
    return;
  }
  if (!ReadSubStep(*reader.stream, current, reader.step)) {
    // A damaged record loses its solution; the others load.
    reader.pending.erase(reader.pending.begin() + std::ptrdiff_t(reader.current));
    // The next record slides into the same index, so current and state stay as they are. If the
    // last one went, the count now lies below the state and the next call finishes.
    --reader.count;
    reader.step = 1;
    return;
  }
  reader.step = reader.step == 5 ? 0 : reader.step + 1;
}

}  // namespace

RadiosityReader& RadiosityReaderOf(RadiositySettings* r) {
  if (!r->reader) r->reader = std::make_shared<RadiosityReader>();
  return *r->reader;
}

std::int32_t RadiosityReaderState(const RadiositySettings* r) {
  const RadiosityReader* reader = ReaderOf(r);
  return reader ? reader->state : kReaderIdle;
}

// Searches only the solutions in use, never the pending ones. The reader owns the result, so the
// pointer is good only until that list is replaced or the element's solution freed.
const RadiositySolution* RadiosityFindSolution(const RadiositySettings* r, const Element* element) {
  const RadiosityReader* reader = ReaderOf(r);
  if (!reader || !element) return nullptr;
  for (const auto& s : reader->solutions)
    if (s->element == element) return s.get();
  return nullptr;
}

void RadiosityFreeSolution(RadiositySettings* r, const Element* element) {
  if (!r || !r->reader) return;
  std::erase_if(r->reader->solutions, [&](const auto& s) { return s->element == element; });
}

std::int32_t RadiosityReadSolutionId(const RadiositySettings* r) {
  const auto stream = OpenResult(r);
  return stream ? ReadId(*stream, r->solutionId) : r->solutionId;
}

// Drops a load in progress but keeps the solutions in use. Without a reader there is nothing to
// close, and one is created only when it has to wait for a new id.
void RadiosityCloseOutput(RadiositySettings* r, bool waitForNewId) {
  if (!r) return;
  if (!r->reader && !waitForNewId) return;
  RadiosityReader& reader = RadiosityReaderOf(r);
  reader.stream.reset();
  reader.pending.clear();
  reader.current = 0;
  reader.count = 0;
  reader.step = 0;
  reader.state = waitForNewId ? kReaderWaiting : kReaderIdle;
}

void RadiosityReadStep(RadiositySettings* r) {
  if (!r || !r->reader) return;
  RadiosityReader& reader = *r->reader;
  switch (reader.state) {
    case kReaderIdle: return;
    case kReaderWaiting:
      try {
        const std::int32_t id = RadiosityReadSolutionId(r);
        // An id of 0 is not taken for a solution, and the stored id means the file is already
        // known. A failed read is ignored, and the next step tries again.
        if (id != 0 && id != r->solutionId) {
          r->solutionId = id;
          reader.state = kReaderParse;
        }
      } catch (const std::exception&) {
      }
      return;
    case kReaderParse:
      try {
        auto stream = OpenResult(r);
        reader.pending.clear();
        reader.count = 0;
        if (stream) {
          // The stamp is taken before the parse, so a write that happens during it shows up as a
          // change in the next step.
          const Atlas::FS_FileStamp stamp = Atlas::FS_GetFileStamp(r->resultFile);
          ReadSolutionFile(*stream, r, reader);
          reader.stamp = stamp;
        }
        reader.current = 0;
        reader.step = 1;
        reader.state = 1;
        reader.stream = std::move(stream);
        reader.lastError.clear();
      } catch (const std::exception& e) {
        reader.pending.clear();
        reader.count = 0;
        reader.lastError = e.what();
      }
      return;
    default: StepRecords(r, reader); return;
  }
}

void RadiosityLoadSolution(RadiositySettings* r) {
  if (!r || RadiosityReaderState(r) == kReaderIdle) return;
  RadiosityReader& reader = *r->reader;
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (reader.state == kReaderWaiting) {
    std::int32_t id = r->solutionId;
    try {
      id = RadiosityReadSolutionId(r);
    } catch (const std::exception&) {
    }
    // Nothing new to load, or an id that could not be read, ends quietly without progress or
    // alert.
    if (id == 0 || id == r->solutionId) return;
  }
  BusyCursorScope cursor(60);
  bool phase = false;
  try {
    while (reader.state != kReaderIdle) {
      // The phase opens only after the parse, when the number of records is known. The flag makes
      // sure that status and progress are popped exactly when they were pushed, after a cancel or
      // failure too.
      if (reader.state > 0 && !phase && feedback) {
        feedback->StatusStackPush(RadiosityText(kRadiosityStatusList, kRadiosityLoadStatus));
        feedback->User_PushProgressPhase(RadiosityText(kRadiosityTitleList, kRadiosityLoadTitle),
                                         RadiosityText(kRadiosityUnitList, kRadiosityLoadUnit), 0, reader.count, 60);
        phase = true;
      }
      if (phase) feedback->User_SetProgress(reader.state);
      cursor.Animate();
      PollUserCancel();
      const std::int32_t before = reader.state;
      RadiosityReadStep(r);
      // A step that cannot move on (no file yet, or a file it cannot parse)
      // would loop for ever.
      if ((before == kReaderParse || before == kReaderWaiting) && reader.state == before)
        throw std::runtime_error(reader.lastError.empty() ? "no new solution" : reader.lastError);
    }
  } catch (const User_KeyCancelX&) {
  } catch (const std::exception& e) {
    if (feedback) {
      FWDynamicString text = RadiosityText(kRadiosityAlertList, kRadiosityLoadFailed);
      text.SubstituteParam(FWDynamicString(e.what()), 0);
      feedback->ShowAlert(kAlertStop, text);
    }
  }
  if (phase) {
    feedback->User_PopProgressPhase();
    feedback->User_PopStatus();
  }
}

void RadiosityIdleReload(RadiositySettings* r) {
  if (!r || r->reloadMode != kRadiosityReloadAutomatic || RadiosityReaderState(r) == kReaderIdle) return;
  // A negative difference means the time has not come yet: with 1000 due and 990 now, it is -10.
  if (std::int32_t(FWTickCount()) - r->nextReloadTick < 0) return;
  RadiosityReadStep(r);
  // Counted from the end of the step, so a slow step does not use up the pause before the next.
  r->nextReloadTick = std::int32_t(FWTickCount()) + RadiosityIntervalTicks(r->reloadInterval);
}

void RadiosityReloadAfterProjectRead(RadiositySettings* r) {
  if (!r) return;
  try {
    RadiosityUseTempResult(r);
    if (Atlas::FS_FileExists(r->resultFile)) Atlas::FS_DeleteFile(r->resultFile);
    RadiosityUseOutputResult(r);
    if (!Atlas::FS_FileExists(r->resultFile)) {
      RadiosityResetFiles(r);
      return;
    }
    // The id is stored first, which is why the reader starts at parse: in the waiting state this
    // id would no longer count as new and nothing would load.
    r->solutionId = RadiosityReadSolutionId(r);
    RadiosityCloseOutput(r, false);
    RadiosityReaderOf(r).state = kReaderParse;
    RadiosityLoadSolution(r);
  } catch (const std::exception&) {
  }
}

// The same test as in the waiting state, without changing anything. An idle reader answers false
// whatever the file holds.
bool RadiosityNewSolutionAvailable(const RadiositySettings* r) {
  if (RadiosityReaderState(r) == kReaderIdle) return false;
  try {
    const std::int32_t id = RadiosityReadSolutionId(r);
    return id != 0 && id != r->solutionId;
  } catch (const std::exception&) {
    return false;
  }
}

// Takes over the file's id without loading the solution, after which a waiting reader no longer
// sees that id as new. A failed read keeps the stored id and answers false.
bool RadiosityRefreshSolutionId(RadiositySettings* r) {
  if (!r) return false;
  try {
    const std::int32_t id = RadiosityReadSolutionId(r);
    const bool changed = id != r->solutionId;
    r->solutionId = id;
    return changed;
  } catch (const std::exception&) {
    return false;
  }
}
