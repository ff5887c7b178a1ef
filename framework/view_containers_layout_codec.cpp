#include "framework/view_containers_layout_codec.h"

#include <limits>

#include "framework/controls/controls_layout_codec.h"

namespace {
constexpr std::uint8_t kBranchingVersion = 1;
constexpr std::uint8_t kReferenceBlockVersion = 1;
}  // namespace

bool FWTakeBranchingStatement(const std::string& keyword, FWLayoutViewSource& view, FWBranchingRecordFields& f) {
  Atlas::ResourceSourceCursor& s = view.Statements();
  if (keyword == "branches") {
    f.branchCount = std::int32_t(s.TakeInteger(0, std::numeric_limits<std::int32_t>::max()));
    f.countGiven = true;
    return true;
  }
  if (keyword == "current") {
    f.current = view.Reference(s.TakeWord());
    return true;
  }
  return FWTakeViewStatement(keyword, view, f.view);
}

namespace {
// The pages the control's record counts unless told otherwise.
std::int32_t LeadingPages(const FWLayoutViewSource& view) {
  std::int32_t n = 0;
  for (const std::string& c : view.ChildClasses()) {
    if (c != "BranchItem") break;
    ++n;
  }
  return n;
}
}  // namespace

void FWWriteBranchingRecord(FWLayoutViewSource& view, const FWBranchingRecordFields& f, FWMemoryStream& out) {
  if (view.LayoutFormat() < 2) view.Statements().Fail("branching controls are written in layout format 2");
  out.WriteUInt8(kBranchingVersion);
  FWWriteViewRecord(view, f.view, out);
  out.WriteInt32(f.countGiven ? f.branchCount : LeadingPages(view));
  out.WriteUInt8(kReferenceBlockVersion);
  out.WriteInt32(f.current);
}

bool FWReadBranchingRecord(FWMemoryStream& in, std::int32_t format, FWBranchingRecordFields& f, FWLayoutRecordText& out) {
  // Format 1 reads, but its form is not written: such a record has no text.
  if (format != 2 || in.ReadUInt8() != kBranchingVersion || !FWReadViewRecord(in, f.view, out)) return false;
  f.branchCount = in.ReadInt32();
  if (f.branchCount < 0 || in.ReadUInt8() != kReferenceBlockVersion) return false;
  f.countGiven = true;
  f.current = in.ReadInt32();
  return f.current >= 0;
}

void FWAddBranchingStatements(const FWBranchingRecordFields& f, FWLayoutRecordText& out) {
  FWAddViewStatements(f.view, out);
  out.statements.push_back({"branches " + std::to_string(f.branchCount), {}});
  if (f.current) out.statements.push_back({"current", {f.current}});
}

FWLayoutClassCodec FWBranchingRecordCodec(const std::string& className) {
  FWLayoutClassCodec codec;
  codec.encode = [className](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWBranchingRecordFields fields;
    Atlas::ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string keyword = s.TakeWord();
      if (!FWTakeBranchingStatement(keyword, view, fields)) s.Fail("\"" + keyword + "\" is no statement of a " + className);
    }
    FWWriteBranchingRecord(view, fields, out);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t format, FWLayoutRecordText& out) {
    FWBranchingRecordFields fields;
    if (!FWReadBranchingRecord(in, format, fields, out)) return false;
    FWAddBranchingStatements(fields, out);
    return true;
  };
  return codec;
}

void RegisterFrameworkLayoutCodecs(FWLayoutCodecs& codecs) {
  for (const char* name : {"FWView", "ParentWindow", "BranchItem"}) codecs.Register(name, FWViewRecordCodec(name));
  RegisterControlLayoutCodecs(codecs);
}
