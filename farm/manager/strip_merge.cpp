/*
 * Sorts extra output files into groups of numbered strips and hands each group to the merge or
 * copy that suits its extension. Group keys the files by extension and prefix and keeps them in
 * strip order; MergeExtraStrips then checks the numbering of every group before the first one is
 * written. Failing steps leave their text in the context's message and return false, and the first
 * false ends the run.
 */
#include "farm/manager/strip_merge.h"

#include <cstdio>

#include "base/env_exception.h"
#include "farm/manager/folder_utils.h"
#include "farm/manager/range_copier.h"
#include "farm/manager/strip_names.h"

namespace {

struct StripKey {
  std::string extension;  // after the last '.'
  std::string prefix;     // the stem (other dots as '_') up to its last '_'
  bool numbered = false;  // a whole number follows that '_'
  std::int64_t number = 0;
};

StripKey KeyOf(const Atlas::FS_Locator& file) {
  StripKey key;
  FWDynamicString text;
  file.GetExtension(text);
  key.extension.assign(text.Data(), text.Length());
  file.GetStem(text);
  std::string stem(text.Data(), text.Length());
  for (char& c : stem)
    if (c == '.') c = '_';
  // With dots turned into '_', the stem a.b_3 has prefix a_b and number 3, so it belongs with
  // a_b_4. A stem without '_' stays unnumbered.
  const std::size_t bar = stem.rfind('_');
  if (bar != std::string::npos) {
    key.prefix = stem.substr(0, bar);
    key.numbered = ParseNumberAfterLast(stem, '_', key.number);
  }
  return key;
}

std::int64_t StripNumberOf(const Atlas::FS_Locator& file) {
  std::int64_t n = 0;
  StripNameParts(StripLeafName(file), &n);
  return n;
}

std::vector<std::vector<Atlas::FS_Locator>> Group(const std::vector<Atlas::FS_Locator>& files) {
  std::vector<std::vector<Atlas::FS_Locator>> groups;
  for (const Atlas::FS_Locator& file : files) {
    const StripKey key = KeyOf(file);
    std::vector<Atlas::FS_Locator>* joined = nullptr;
    // An unnumbered file makes a group of its own. The front file can stand for its whole group,
    // since all members share prefix and extension.
    if (key.numbered) {
      for (auto& group : groups) {
        const StripKey first = KeyOf(group.front());
        if (first.numbered && first.extension == key.extension && first.prefix == key.prefix) {
          joined = &group;
          break;
        }
      }
    }
    if (!joined) {
      groups.push_back({file});
      continue;
    }
    const std::int64_t n = StripNumberOf(file);
    // The file goes in before the first strip whose number is not smaller: files 2, 0, 1 give 2,
    // then 0 2, then 0 1 2.
    auto at = joined->begin();
    while (at != joined->end() && StripNumberOf(*at) < n) ++at;
    joined->insert(at, file);
  }
  return groups;
}

bool CopyGroup(const std::vector<Atlas::FS_Locator>& group, StripMergeContext& context) {
  for (const Atlas::FS_Locator& file : group) {
    try {
      CopyFileInto(file, context.Destination());
    } catch (const Atlas::Env_ExceptionX&) {
      // Replaces any earlier text; Fail then appends, giving "Error stitching beauty_1.tga file
      // write error". Files copied before this one stay in the destination.
      context.SetMessage("Error stitching ");
      return context.Fail(file, " file write error");
    }
  }
  return true;
}

}  // namespace

std::string StripLeafName(const Atlas::FS_Locator& file) {
  if (file.IsEmpty()) return "";
  const FWDynamicString& leaf = file.Leaf();
  return std::string(leaf.Data(), leaf.Length());
}

Atlas::FS_Locator MergedFileOf(const Atlas::FS_Locator& firstStrip, const StripMergeContext& context) {
  Atlas::FS_Locator out = context.Destination();
  out.Append(StripNameParts(StripLeafName(firstStrip)).c_str());
  out.SetKind(firstStrip.Kind());
  return out;
}

bool StripMergeContext::Fail(const std::string& a, const std::string& b, const std::string& c) {
  message_ += a + b + c;
  return false;
}

bool StripMergeContext::Fail(const std::string& text, const Atlas::FS_Locator& file) {
  return Fail(text, StripLeafName(file));
}

bool StripMergeContext::Fail(const Atlas::FS_Locator& file, const std::string& text) {
  return Fail(StripLeafName(file), text);
}

bool MergeExtraStrips(const std::vector<Atlas::FS_Locator>& files, StripMergeContext& context) {
  const auto groups = Group(files);
  // A pass of its own, so that a gap in the last group is found before the first group writes
  // anything.
  for (const auto& group : groups) {
    for (std::size_t j = 0; j < group.size(); ++j) {
      // Numbers 0, 1, 3 fail at j = 2 and report strip 2. A duplicate fails too: 0, 0, 1 reports
      // strip 1. A lone file without a number counts as strip 0 and passes.
      if (StripNumberOf(group[j]) == std::int64_t(j)) continue;
      char text[512];
      std::snprintf(text, sizeof text, "Error stitching %s, strip %ld is missed",
                    StripNameParts(StripLeafName(group[j])).c_str(), long(j));
      context.SetMessage(text);
      return false;
    }
  }
  for (const auto& group : groups) {
    FWDynamicString text;
    group.front().GetExtension(text);
    std::string extension(text.Data(), text.Length());
    // Case is ignored only for this choice; Group compared the extensions as written, so .PSD and
    // .psd files are in separate groups.
    LowerCaseAscii(extension);
    const bool done = extension == "psd"   ? MergePsdStrips(group, context)
                      : extension == "rpf" ? MergeRpfStrips(group, context)
                                           : CopyGroup(group, context);
    if (!done) return false;
  }
  return true;
}
