#include "plugins/cloth/baked_frames.h"

#include <cstdio>

#include "plugins/cloth/baked_file.h"
#include "plugins/cloth/data_folder.h"
#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/run_errors.h"
#include "plugins/cloth/run_messages.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/ui/bindings.h"

namespace {

constexpr std::int32_t kRead = 0, kWrite = 1, kReadWrite = 2;

// The file of the child in the tag's data folder, opened with the mode; null
// when there is no folder or the host opens nothing.  The name becomes the
// error texts' file name.
TW_Stream OpenChildFile(CVeltrixTag& tag, std::int32_t child, std::int32_t mode) {
  char name[32];
  std::snprintf(name, sizeof name, "%ld.gnm", long(child));
  SetMessageFileName(name);
  const TW_DirectoryRef folder = GetDataFolder(tag);
  if (!folder) return nullptr;
  TW_Stream stream = nullptr;
  if (const TW_FileRef file = TW_MakeFileRef(folder, name, FourCharCode("gnm "), "gnm")) {
    stream = TW_OpenFileStream(file, mode);
    TW_DestroyFileRef(file);
  }
  TW_DestroyDirectoryRef(folder);
  return stream;
}

std::int32_t LastHostError() {
  const PlugInCallContext* call = PlugInShell_Current();
  return call ? call->lastError : 0;
}

}  // namespace

std::int32_t WriteObjectFrame(CVeltrixTag& tag, CMeshTW& entry, bool create) {
  SetMessageObjectName(GetClothObjectName(entry));
  const std::int32_t child = entry.Settings ? entry.Settings->FileNumber : -1;
  const TW_Stream stream = OpenChildFile(tag, child, create ? kWrite : kReadWrite);
  if (!stream) return kRunFileNotCreated;
  const std::int32_t e = WriteBakedFrame(stream, entry.mesh);
  return e == 0 ? 0 : e - 2000;
}

std::int32_t LoadBakedFrames(CVeltrixTag& tag) {
  const PlugInCallContext* call = PlugInShell_Current();
  if (!call || call->selector != kPlugIn_GENM) return 1;
  const auto& record = *static_cast<const PlugInGenerateModelRecord*>(call->record);
  // The files are numbered by the children the object list holds: a larger
  // count from the host would only ask it for groups no file belongs to.
  const std::int32_t count = record.groupCount < tag.Objects.Count() ? record.groupCount : tag.Objects.Count();
  for (std::int32_t i = 1; i <= count; ++i) {
    HostGroupBlock group{};
    group.selector = i;
    if (!CallHost(kHost_GETG, sizeof group, &group)) {
      PlugInShell_ClearErrors();
      continue;
    }
    const std::int32_t at = FindByFileNumber(tag.Objects, i);
    if (at < 0 || !tag.Objects.At(at).IsDynamic()) continue;
    const TW_Stream stream = OpenChildFile(tag, i, kRead);
    if (!stream) continue;
    if (ReadBakedFrame(stream, tag.Objects.At(at).SubdivisionSteps(), record.flags, &group) != 0) {
      PlugInShell_ClearErrors();  // the child stays as it is, without a message
      continue;
    }
    HostGeneratedGroupBlock remove{};
    remove.group = group.group;
    if (!CallHost(kHost_DELG, sizeof remove, &remove)) return HostErrorToRunState(LastHostError());
  }
  return 1;
}
