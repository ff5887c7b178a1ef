/*
 * Opens or merges a project by walking its top-level chunks and handing each form to the reader
 * for its type, and tests whether a stream is a project at all. Both ways in meet in
 * ReadProjectStream(), which sets up progress and state, runs a TopLevelReader and turns
 * exceptions from the walk into a result code. The version chunk has to come before the forms,
 * since its value, kept in Project_State(), is passed to their readers. Constraint targets are
 * resolved after the walk.
 */
#include "animator/files/project_reader.h"

#include <memory>

#include "animator/files/chunk_body.h"
#include "animator/files/constraint_list_chunks.h"
#include "animator/files/hierarchy_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_state.h"
#include "animator/files/project_time_form.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kTitleList = 25109;
constexpr std::int16_t kOpenTitle = 33;
constexpr std::int16_t kMergeTitle = 35;
constexpr std::int16_t kUnitList = 25108;
constexpr std::int16_t kReadUnit = 1;
constexpr std::int32_t kReadRefreshTicks = 60;

// Without a feedback service nothing is shown and reading simply goes on.
void Caution(std::int16_t item) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) {
    FWDynamicString text;
    text.SetFromStringList(kAlertList, item);
    feedback->ShowAlert(kAlertCaution, text);
  }
}

// The FORMs a merge takes: those that carry elements.
bool MergeTakes(FourCC type) {
  static constexpr FourCC kTaken[] = {
      MakeFourCC("CMLS"), MakeFourCC("afcl"), MakeFourCC("blst"), MakeFourCC("caml"), MakeFourCC("dpll"),
      MakeFourCC("fobl"), MakeFourCC("frcl"), MakeFourCC("glll"), MakeFourCC("grpl"), MakeFourCC("hlst"),
      MakeFourCC("ikhl"), MakeFourCC("lisl"), MakeFourCC("litl"), MakeFourCC("matl"), MakeFourCC("olst"),
      MakeFourCC("pinl"), MakeFourCC("rado"), MakeFourCC("slsl"), MakeFourCC("smkl"), MakeFourCC("sndl"),
      MakeFourCC("wrll")};
  for (FourCC t : kTaken)
    if (type == t) return true;
  return false;
}

// The saved screen size and desktop replace the ones ReadProjectStream() took from the present
// screen. A merge does not get here, as 'wndl' is not in MergeTakes().
void ReadWindowList(Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
  ProjectState& state = Project_State();
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("scrn")) {
      state.screenWidth = std::int16_t(Atlas::Strm_Read16(b));
      state.screenHeight = std::int16_t(Atlas::Strm_Read16(b));
    } else if (c.id == MakeFourCC("dktp")) {
      state.desktop = ChunkReadRect(b);
    } else if (c.IsForm(kFormWindowRecord)) {
      if (const ProjectFormReader* read = ProjectForms_Reader(kFormWindowRecord)) (*read)(b, c.size, context);
    }
  });
}

class TopLevelReader {
 public:
  TopLevelReader(bool merge, Element* parent) : merge_(merge), parent_(parent) {}

  void Read(Strm_Stream& s, std::uint32_t size, bool progress) {
    WalkChunks(s, size, [this](const ProjectChunk& c, Strm_Stream& b) { Chunk(c, b); }, progress);
  }
  // Every project starts with its version: a stream without one (an empty
  // file, zeros, another format) is no project.
  bool SawVersion() const { return sawVersion_; }

 private:
  void Chunk(const ProjectChunk& c, Strm_Stream& b) {
    ProjectState& state = Project_State();
    if (c.IsForm()) return Form(c, b);
    if (c.id == MakeFourCC("vrsn")) {
      sawVersion_ = true;
      // Stored in a merge too, because the forms that follow are read by their own file's version.
      // A newer version only brings the alert; reading continues.
      state.version = std::int16_t(Atlas::Strm_Read16(b));
      if (state.version > kProjectFileVersion && state.version != kProjectVersionAny) Caution(kAlertNewerVersion);
      return;
    }
    // A merge leaves the open project's identity, platform and state bits alone.
    if (merge_) return;
    if (c.id == MakeFourCC("magc")) state.identity = Atlas::Strm_Read32(b);
    else if (c.id == MakeFourCC("pltf")) state.platform = Atlas::Strm_Read32(b);
    else if (c.id == MakeFourCC("sysb")) state.stateBits = Atlas::Strm_Read32(b);
  }

  void Form(const ProjectChunk& c, Strm_Stream& b) {
    // Built anew for each form, so it carries the version as read so far.
    const ProjectReadContext context{merge_, parent_, Project_State().version};
    const FourCC type = c.formType;
    if (type == MakeFourCC("objl")) {
      // Old files hold it at the top only; one nested in it is damage, and
      // following such nests would take a reader frame per 12 bytes of file.
      if (inObjectList_) return;
      Caution(kAlertOldObjectList);
      inObjectList_ = true;
      // Clears the flag on every way out, an exception included, so a second list beside the first
      // is still read.
      struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
      } leave{inObjectList_};
      Read(b, c.size, false);
      return;
    }
    if (type == MakeFourCC("olst")) return ReadHierarchyList(b, c.size, parent_, context.version);
    if (type == MakeFourCC("hlst")) return ReadLegacyHierarchyList(b, c.size, parent_, context.version);
    // 'time', 'ulst' and 'wndl' are not among the forms a merge takes, so it stops here for them.
    // The object list and both hierarchy lists were handled above and are read either way.
    if (merge_ && !MergeTakes(type)) return;
    if (type == MakeFourCC("time")) return ReadTimeForm(b, c.size, context.version);
    if (type == MakeFourCC("ulst")) return ReadElementOrder(b, c.size);
    if (type == MakeFourCC("wndl")) return ReadWindowList(b, c.size, context);
    if (const ProjectFormReader* read = ProjectForms_Reader(type)) {
      (*read)(b, c.size, context);
      // The camera-light sets carry no sizes of their own to skip by: a
      // reader that stops short has misread them.
      if (type == MakeFourCC("CMLS") && b.GetPosition() != b.GetSize()) throw Atlas::Strm_FormatErrorX();
    }
  }

  bool merge_;
  Element* parent_;
  bool sawVersion_ = false;
  bool inObjectList_ = false;
};

}  // namespace

int ReadProjectStream(Strm_Stream& s, const FWString& leafName, bool merge, Element* parent) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (feedback) {
    FWDynamicString title, unit;
    title.SetFromStringList(kTitleList, merge ? kMergeTitle : kOpenTitle);
    title.SubstituteParam(leafName, 0);
    unit.SetFromStringList(kUnitList, kReadUnit);
    feedback->User_PushProgressPhase(title, unit, 0, std::int32_t(s.GetSize()), kReadRefreshTicks);
  }
  // Closes the progress phase on every return below, and stands after the push so that the two
  // pair up.
  struct Pop {
    UserFeedbackServices* feedback;
    ~Pop() {
      if (feedback) feedback->User_PopProgressPhase();
    }
  } pop{feedback};
  Project_State().merging = merge;
  // The present screen gives the starting values for an open; a 'wndl' form read later may
  // overwrite them.
  if (!merge && FWHasWindowSystem()) {
    ProjectState& state = Project_State();
    const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen());
    if (screen) {
      state.screenWidth = std::int16_t(screen->rect.right - screen->rect.left);
      state.screenHeight = std::int16_t(screen->rect.bottom - screen->rect.top);
    }
    state.desktop = MainScreenBounds();
  }
  try {
    TopLevelReader reader(merge, parent);
    reader.Read(s, ChunkWalkToEnd, true);
    // Targets name elements by their place in their kind: known once all are read.
    ConstraintListsResolve();
    // A walk without errors is not enough: an empty stream ends normally and fails here for want
    // of a version.
    return reader.SawVersion() ? kProjectReadComplete : kProjectReadFailed;
  } catch (const User_KeyCancelX&) {
    // Caught ahead of the catch-all, which would report a cancel as a failure.
    return kProjectReadCancelled;
  } catch (...) {
    return kProjectReadFailed;
  }
}

namespace {

int ReadFile(const Atlas::FS_Locator& file, bool merge, Element* parent) {
  // Held by pointer so that opening can fail inside the try while the stream outlives it. Such a
  // failure returns before any progress phase or change of project state.
  std::unique_ptr<Atlas::Strm_FileStream> s;
  try {
    s = std::make_unique<Atlas::Strm_FileStream>(file, Atlas::kStrmRead);
  } catch (...) {
    return kProjectReadFailed;
  }
  FWDynamicString leaf;
  if (!file.IsEmpty()) leaf = file.Leaf();
  return ReadProjectStream(*s, leaf, merge, parent);
}

}  // namespace

int ReadProject(const Atlas::FS_Locator& file) { return ReadFile(file, false, nullptr); }

int MergeProject(const Atlas::FS_Locator& file, Element* parent) { return ReadFile(file, true, parent); }

namespace {
// Thrown to leave WalkChunks() at the first hit instead of walking the rest of the stream.
struct VersionFound {};
}  // namespace

bool IsProjectStream(Strm_Stream& s) {
  // Looks at top-level ids only and does not read the version's value. An error before that chunk
  // gives false; what follows it is not examined.
  try {
    WalkChunks(s, ChunkWalkToEnd, [](const ProjectChunk& c, Strm_Stream&) {
      if (c.id == MakeFourCC("vrsn")) throw VersionFound{};
    });
  } catch (const VersionFound&) {
    return true;
  } catch (...) {
  }
  return false;
}

bool IsProjectFile(const Atlas::FS_Locator& file) {
  try {
    // A file that cannot be opened counts as no project, and the caller gets false rather than an
    // exception.
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    return IsProjectStream(s);
  } catch (...) {
    return false;
  }
}
