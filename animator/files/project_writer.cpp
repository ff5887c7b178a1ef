/*
 * Writes a whole project as a fixed sequence of chunks and FORMs. WriteProject prepares the shared
 * ProjectState and the progress phase, writes the header chunks itself, and hands most FORMs to
 * the writers their owners registered, through WriteForm. ProjectWriteStep advances one shared
 * counter and polls for a cancel, which travels as an exception back to WriteProject and becomes a
 * false result. The file table stands near the front and is patched in place, so the stream must
 * allow seeking back.
 */
#include "animator/files/project_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/hierarchy_chunks.h"
#include "animator/files/project_state.h"
#include "animator/files/project_time_form.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_locator.h"
#include "base/ticks.h"
#include "base/user_hooks.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int16_t kStatusList = 25107;
constexpr std::int16_t kSavingStatus = 11;
constexpr std::int16_t kTitleList = 25109;
constexpr std::int16_t kSavingTitle = 32;
constexpr std::int16_t kUnitList = 25108;
constexpr std::int16_t kSavingUnit = 7;
constexpr std::uint32_t kFileTableFormat = 1002;
constexpr std::int32_t kWriteRefreshTicks = 30;
constexpr std::int32_t kFixedSteps = 14;

// Kept as a function-local static so that it exists whenever another module's start-up code sets
// the hook.
std::function<void()>& BeforeWrite() {
  static std::function<void()> hook;
  return hook;
}

std::int32_t gWriteProgress = 0;

// How a FORM of the table is written when its owner has no writer yet.
enum class Absent { kEmpty, kNothing };

struct FormRow {
  FourCC type;
  bool step;
  Absent absent;
};

// The step comes first, so a cancel is noticed before the FORM is begun, and progress advances
// even when no writer is registered.
void WriteForm(Strm_Stream& s, const FormRow& row) {
  if (row.step) ProjectWriteStep();
  const FourCC type = row.type;
  if (const ProjectFormWriter* writer = ProjectForms_Writer(type)) {
    (*writer)(s);
  } else if (row.absent == Absent::kEmpty) {
    FormScope form(s, type);
    form.Complete();
  }
}

void WriteWindowList(Strm_Stream& s) {
  ProjectWriteStep();
  FormScope form(s, MakeFourCC("wndl"));
  FWRect menuScreen, desktop;
  if (FWHasWindowSystem()) {  // a program without windows stores empty screens
    if (const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen())) menuScreen = screen->rect;
    desktop = MainScreenBounds();
  }
  ChunkWriteHeader(s, MakeFourCC("scrn"), 4);
  Atlas::Strm_Write16(s, std::uint16_t(menuScreen.right - menuScreen.left));
  Atlas::Strm_Write16(s, std::uint16_t(menuScreen.bottom - menuScreen.top));
  ChunkWriteHeader(s, MakeFourCC("dktp"), 8);
  ChunkWriteRect(s, desktop);
  // Runs inside the open 'wndl' FORM, so the window records become its children, after the two
  // screen chunks.
  if (const ProjectFormWriter* windows = ProjectForms_Writer(kFormWindowRecord)) (*windows)(s);
  form.Complete();
}

// The kind word has to match as well: one path listed under two kinds makes two table entries.
bool SameLocation(const FileTableEntry& a, const FileTableEntry& b) {
  return a.location.Kind() == b.location.Kind() && a.location.Equals(b.location);
}

// Size, file type and last-write time of one entry, as stat sees it.
void WriteFileFacts(Strm_Stream& s, const Atlas::FS_Locator& location) {
  struct stat info {};
  const std::string path = location.PathString();
  const bool exists = ::stat(path.c_str(), &info) == 0;
  // A directory gets the same 15 bytes as a file (4 + 4 + 2 + 5), all zero, its kind included, so
  // the fields after them stay at the same distance.
  if (exists && S_ISDIR(info.st_mode)) {
    Atlas::Strm_Write32(s, 0);
    Atlas::Strm_Write32(s, 0);
    Atlas::Strm_Write16(s, 0);
    for (int i = 0; i < 5; ++i) Atlas::Strm_Write8(s, 0);
    return;
  }
  Atlas::FS_FileDate date;
  std::uint32_t size = 0;
  if (exists) {
    // The field has 32 bits; a larger file is recorded as 0xFFFFFFFF instead of wrapping to a
    // small size.
    size = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(info.st_size), 0xFFFFFFFFu));
    Atlas::FS_GetModificationDatePAC(location, date);
  }
  Atlas::Strm_Write32(s, size);
  // A file that cannot be found keeps its kind, while its size and date are stored as zero.
  Atlas::Strm_Write32(s, location.Kind());
  Atlas::Strm_Write16(s, std::uint16_t(exists ? date.year : 0));
  Atlas::Strm_Write8(s, exists ? date.month : 0);
  Atlas::Strm_Write8(s, exists ? date.day : 0);
  Atlas::Strm_Write8(s, exists ? date.hour : 0);
  Atlas::Strm_Write8(s, exists ? date.minute : 0);
  Atlas::Strm_Write8(s, exists ? date.second : 0);
}

}  // namespace

void ProjectWriter_SetBeforeWrite(std::function<void()> hook) { BeforeWrite() = std::move(hook); }

// The number is a place among the model files, so it holds only while their order stays the same.
// ModelFileByNumber is the way back, which ResolveModelFileLinks uses after a read.
std::int32_t ModelFileNumber(const Element* modelFile) { return Element_IndexInKind(modelFile); }
Element* ModelFileByNumber(std::int32_t number) { return Element_NthOfKind(kKindModelFile, number); }

void ProjectWriteStep() {
  User_SetProgress(++gWriteProgress);
  PollUserCancel();
  std::uint8_t cancelled = 0;
  User_PollCancelKey(cancelled);
  // Unwinds through the open FormScopes to WriteProject, so code that calls this must be ready to
  // be left in the middle of its FORM.
  if (cancelled) throw User_KeyCancelX();
}

// Adds up elements of twelve kinds, the display meshes and what the owners report. Two lights,
// three groups and three meshes give 8 before the owners' share; WriteProject adds kFixedSteps on
// top.
std::int32_t ProjectProgressTotal() {
  std::int32_t total = 0;
  for (std::int32_t kind : {kKindCamera, kKindLight, kKindLightingStage, kKindGroup, kKindEffector, kKindSound,
                            kKindWorld, kKindMaterial, kKindModelFile, kKindIKHandle, kKindSmoke, kKindForce})
    total += Element_CountOfKind(kind);
  for (GroupDisplayMesh* m = MeshListFirst(); m; m = static_cast<GroupDisplayMesh*>(m->next)) ++total;
  return total + ProjectForms_ExtraProgress();
}

void WriteFileTable(Strm_Stream& s, const std::vector<FileTableEntry>& files) {
  // Holds pointers into `files`, which must stay unchanged until the table is written. Of several
  // entries for one location the first is kept, with its flags.
  std::vector<const FileTableEntry*> entries;
  for (const FileTableEntry& f : files)
    if (std::none_of(entries.begin(), entries.end(), [&](const FileTableEntry* e) { return SameLocation(*e, f); }))
      entries.push_back(&f);
  ChunkScope chunk(s, MakeFourCC("FTBL"));
  // Offsets in the table count from here, the format word, not from the start of the file. With
  // two entries the count is at 4, their offsets at 8 and 12, and the first entry at 16.
  const std::uint32_t base = s.GetPosition();
  Atlas::Strm_Write32(s, kFileTableFormat);
  Atlas::Strm_Write32(s, std::uint32_t(entries.size()));
  const std::uint32_t offsets = s.GetPosition();
  // Reserves one slot per entry, since an entry's place is known only after the components of
  // those before it have been written.
  for (std::size_t i = 0; i < entries.size(); ++i) Atlas::Strm_Write32(s, 0);
  std::uint32_t previousLink = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint32_t start = s.GetPosition();
    {
      // The guard returns the stream to the end when its block closes, so the entry itself is
      // written after the patch.
      Atlas::Strm_PositionGuard back(s, offsets + std::uint32_t(4 * i));
      Atlas::Strm_Write32(s, start - base);
    }
    // Links the entry before to this one. If the first entry at 16 has one five-letter component
    // it takes 38 bytes, so 54 goes both into the second slot and into the first entry's link. The
    // last link stays 0 and ends the chain.
    if (previousLink) {
      Atlas::Strm_PositionGuard back(s, previousLink);
      Atlas::Strm_Write32(s, start - base);
    }
    previousLink = start;
    Atlas::Strm_Write32(s, 0);  // the next entry's offset, patched when it comes
    Atlas::Strm_Write32(s, entries[i]->flags);
    WriteFileFacts(s, entries[i]->location);
    const std::vector<std::string> components = Atlas::FS_StoredComponents(entries[i]->location);
    Atlas::Strm_Write32(s, std::uint32_t(components.size()));
    for (const std::string& c : components) {
      // The length prefix has 16 bits; the same clamped count is used for the bytes, so prefix and
      // text agree even for an overlong name.
      const std::uint16_t n = std::uint16_t(std::min<std::size_t>(c.size(), 0xFFFF));
      Atlas::Strm_Write16(s, n);
      s.Write(c.data(), n);
    }
    Atlas::Strm_Write32(s, 0);
  }
  chunk.Complete();
}

void WriteFileTable(Strm_Stream& s) {
  std::vector<FileTableEntry> files;
  ProjectForms_CollectFiles(files);
  WriteFileTable(s, files);
}

bool WriteProjectNamed(Strm_Stream& s, const FWString& documentName) {
  return WriteProject(s, documentName, FWStr<1>(""));
}

bool WriteProject(Strm_Stream& s, const FWString& documentName, const FWString& annotation) {
  // Called before the state is read or changed, so whatever the hook updates still reaches the
  // file.
  if (BeforeWrite()) BeforeWrite()();
  ProjectState& state = Project_State();
  state.version = kProjectFileVersion;
  state.platform = kPlatformWindows;
  BusyCursorScope cursor;
  // An identity is made once and kept for later saves until ResetProjectState clears it. A tick
  // count that happens to equal the "none" mark is replaced by 1, or the project would look
  // unidentified.
  if (state.identity == kProjectNoIdentity) {
    state.identity = FWTickCount();
    if (state.identity == kProjectNoIdentity) state.identity = 1;
  }
  // Clears what an earlier, interrupted write may have left open; both catch blocks below do the
  // same for this one.
  ChunkResetStack();
  gWriteProgress = 0;
  UserFeedbackServices* feedback = UserFeedback::Get();
  // Pops the phase and the status on return, cancel and error alike.
  struct Entries {
    UserFeedbackServices* feedback;
    ~Entries() {
      if (feedback) {
        feedback->User_PopProgressPhase();
        feedback->User_PopStatus();
      }
    }
  } entries{feedback};
  if (feedback) {
    FWDynamicString status, title, unit;
    status.SetFromStringList(kStatusList, kSavingStatus);
    title.SetFromStringList(kTitleList, kSavingTitle);
    title.SubstituteParam(documentName, 0);
    unit.SetFromStringList(kUnitList, kSavingUnit);
    feedback->StatusStackPush(status);
    feedback->User_PushProgressPhase(title, unit, 0, ProjectProgressTotal() + kFixedSteps, kWriteRefreshTicks);
  }
  try {
    // The version leads because the decoding of later chunks depends on it, as the repairs in
    // ReadTimeForm show.
    ChunkWriteHeader(s, MakeFourCC("vrsn"), 2);
    Atlas::Strm_Write16(s, std::uint16_t(state.version));
    ChunkWriteHeader(s, MakeFourCC("magc"), 4);
    Atlas::Strm_Write32(s, state.identity);
    ChunkWriteHeader(s, MakeFourCC("pltf"), 4);
    Atlas::Strm_Write32(s, state.platform);
    ChunkWriteHeader(s, MakeFourCC("sysb"), 4);
    Atlas::Strm_Write32(s, state.stateBits);
    ChunkWriteHeader(s, MakeFourCC("anno"), 256);
    Atlas::Strm_WritePString(s, annotation, 256);
    WriteFileTable(s);
    WriteForm(s, {MakeFourCC("slsl"), false, Absent::kNothing});
    WriteWindowList(s);
    WriteForm(s, {MakeFourCC("dial"), true, Absent::kEmpty});
    WriteForm(s, {MakeFourCC("pall"), true, Absent::kEmpty});
    WriteForm(s, {MakeFourCC("prfs"), true, Absent::kEmpty});
    WriteForm(s, {MakeFourCC("env2"), true, Absent::kEmpty});
    ProjectWriteStep();
    WriteTimeForm(s);
    WriteForm(s, {MakeFourCC("rndr"), true, Absent::kEmpty});
    WriteForm(s, {MakeFourCC("qtop"), false, Absent::kEmpty});
    WriteForm(s, {MakeFourCC("qtpv"), false, Absent::kEmpty});
    for (FourCC type : {MakeFourCC("shwv"), MakeFourCC("gcfx"), MakeFourCC("rado")})
      WriteForm(s, {type, false, Absent::kEmpty});
    for (FourCC type : {MakeFourCC("caml"), MakeFourCC("litl"), MakeFourCC("lisl"), MakeFourCC("fobl"),
                        MakeFourCC("grpl"), MakeFourCC("afcl"), MakeFourCC("ikhl"), MakeFourCC("sndl"),
                        MakeFourCC("wrll"), MakeFourCC("matl"), MakeFourCC("pinl"), MakeFourCC("smkl"),
                        MakeFourCC("frcl")})
      WriteForm(s, {type, false, Absent::kNothing});
    ProjectWriteStep();
    WriteElementOrder(s);
    ProjectWriteStep();
    WriteHierarchyList(s);
    for (FourCC type : {MakeFourCC("dpll"), MakeFourCC("glll")}) WriteForm(s, {type, false, Absent::kNothing});
    WriteForm(s, {MakeFourCC("blst"), false, Absent::kEmpty});
    WriteForm(s, {MakeFourCC("CMLS"), false, Absent::kNothing});
    // The writer is looked up first because WriteForm would count a step before finding that there
    // is nothing to write.
    if (ProjectForms_Writer(MakeFourCC("prol"))) WriteForm(s, {MakeFourCC("prol"), true, Absent::kNothing});
  } catch (const User_KeyCancelX&) {
    ChunkResetStack();
    // A cancel is an ordinary answer, while other exceptions are passed on. In both cases the
    // stream keeps the part already written, so the caller must not take it for a complete
    // project.
    return false;
  } catch (...) {
    ChunkResetStack();
    throw;
  }
  return true;
}
