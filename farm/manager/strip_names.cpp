/*
 * Makes and takes apart the "_n" that marks a file as strip n, and moves a strip's local extra
 * outputs under such names. The number comes from the digits ending the main output file's name;
 * StripNameParts gets it back from the marked name.
 */
#include "farm/manager/strip_names.h"

#include <vector>

#include "base/files/fs_actions.h"
#include "farm/manager/folder_utils.h"
#include "farm/manager/range_copier.h"

std::string StripSuffixOf(const std::string& name) {
  std::size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  if (start == name.size()) return "";
  while (start + 1 < name.size() && name[start] == '0') ++start;
  // The loop above spares the last digit, so Frame000 still gives "_0"; Frame100 gives "_100".
  return "_" + name.substr(start);
}

std::string InsertStripSuffix(const std::string& name, const std::string& suffix) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

std::string StripNameParts(const std::string& name, std::int64_t* number) {
  const std::size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  std::int64_t n = 0;
  // Sought in the stem only, so a '_' in the extension does not count.
  const std::size_t bar = stem.rfind('_');
  if (bar != std::string::npos) {
    // A failed parse counts as strip 0, whatever it left in n.
    if (!ParseWholeInt(stem.substr(bar + 1), n)) n = 0;
    stem.resize(bar);
  }
  if (number) *number = n;
  return stem + extension;
}

void MoveLocalExtraOutputs(const Atlas::FS_Locator& outputFile) {
  Atlas::FS_Locator locals = outputFile, extras = outputFile;
  locals.RemoveLeaf();
  locals.Append("ExtraLoc");
  locals.SetKind(0);
  extras.RemoveLeaf();
  extras.Append("ExtraOut");
  extras.SetKind(0);
  if (!Atlas::FS_DirectoryExists(locals)) return;
  std::vector<Atlas::FS_Locator> files;
  Atlas::ListFilesAction collect(files);
  // The files are collected first because the loop below deletes from the folder being listed.
  Atlas::FS_ForEachFile(locals, collect);
  if (files.empty()) return;
  const FWDynamicString& leaf = outputFile.Leaf();
  const std::string suffix = StripSuffixOf(std::string(leaf.Data(), leaf.Length()));
  Atlas::FS_MakeDirectories(extras);
  for (const Atlas::FS_Locator& file : files) {
    const FWDynamicString& name = file.Leaf();
    Atlas::FS_Locator target = extras;
    // For the output Frame0000012, beauty.psd becomes beauty_12.psd, so strips do not overwrite
    // each other's files in ExtraOut. An output name without a final digit leaves the names as
    // they are.
    target.Append(InsertStripSuffix(std::string(name.Data(), name.Length()), suffix).c_str());
    target.SetKind(file.Kind());
    CopyFileAs(file, target);
    // Deleted after the copy, so an exception from CopyFileAs leaves the local file in place.
    Atlas::FS_DeleteFile(file);
  }
}
