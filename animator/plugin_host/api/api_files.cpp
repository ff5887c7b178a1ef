// File references.
#include <memory>
#include <string>
#include <vector>

#include "animator/plugin_host/api/file_refs.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_file_types.h"
#include "framework/file_dialog_services.h"

using namespace HostApi;

namespace HostApi {

namespace {

void DeleteFileRef(void* object) { delete static_cast<FileRefRecord*>(object); }

bool EndsWithExtension(const std::string& name, const std::string& extension) {
  if (name.size() <= extension.size()) return false;
  const std::size_t dot = name.size() - extension.size() - 1;
  if (name[dot] != '.') return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(name[dot + 1 + i]) != lower(extension[i])) return false;
  }
  return true;
}

}  // namespace

Atlas::FS_Locator LocatorOf(const FileRefRecord& file) {
  Atlas::FS_Locator locator = file.directory;
  std::string leaf = file.name;
  if (!file.extension.empty() && !EndsWithExtension(leaf, file.extension)) leaf += "." + file.extension;
  locator.Append(leaf.c_str());
  locator.SetKind(file.type);
  return locator;
}

TW_FileRef NewFileRef(FileRefRecord record) {
  auto file = std::make_unique<FileRefRecord>(std::move(record));
  const std::uint32_t id = HostHandleAdd(kFileKind, file.get(), DeleteFileRef);
  if (id != 0) file.release();
  return ToHandle<TW_FileRef>(id);
}

// The chosen locator's leaf is the file text, the rest its folder; a typed
// choice takes the type's registered extension and keeps the whole text as
// its name, an untyped one splits the text at its last dot.
TW_FileRef NewFileRefForChoice(const Atlas::FS_Locator& chosen) {
  if (chosen.IsEmpty()) return nullptr;
  FileRefRecord record;
  const FWDynamicString& leaf = chosen.Leaf();
  const std::string text(leaf.Data(), leaf.Length());
  record.directory = chosen;
  record.directory.RemoveLeaf();
  record.directory.SetKind(chosen.Kind());
  record.type = chosen.Kind();
  if (record.type != 0) {
    FWStr<31> extension;
    Atlas::FS_ExtensionForType(record.type, extension);
    record.extension = extension.CString();
    record.name = text;
  } else if (const std::size_t dot = text.rfind('.'); dot != std::string::npos) {
    record.name = text.substr(0, dot);
    record.extension = text.substr(dot + 1);
  } else {
    record.name = text;
  }
  return NewFileRef(std::move(record));
}

}  // namespace HostApi

namespace {

const std::vector<FWFileFilter>& EveryFile() {
  static const std::vector<FWFileFilter> filters{{"All Files", {Atlas::MakeFourCC("****")}}};
  return filters;
}

}  // namespace

extern "C" {

TW_FileRef TW_MakeEmptyFileRef(void) {
  return Guarded<TW_FileRef>(nullptr, [] { return NewFileRef({}); });
}

TW_FileRef TW_MakeFileRef(TW_DirectoryRef directory, const char* name, std::uint32_t type, const char* extension) {
  return Guarded<TW_FileRef>(nullptr, [&]() -> TW_FileRef {
    const Atlas::FS_Locator* d = DirectoryOf(directory);
    if (!d || !name || !extension) return nullptr;
    return NewFileRef({*d, name, type, extension});
  });
}

void TW_DestroyFileRef(TW_FileRef file) {
  Guarded([&] { HostHandleDestroy(Id(file), &kFileKind, 1); });
}

TW_DirectoryRef TW_GetFileDirectory(TW_FileRef file) {
  return Guarded<TW_DirectoryRef>(nullptr, [&]() -> TW_DirectoryRef {
    FileRefRecord* f = FileOf(file);
    return f ? ToHandle<TW_DirectoryRef>(HostHandleLend(kDirectoryKind, &f->directory, Id(file))) : nullptr;
  });
}

std::int32_t TW_SetFileDirectory(TW_FileRef file, TW_DirectoryRef directory) {
  return Guarded<std::int32_t>(-2, [&] {
    FileRefRecord* f = FileOf(file);
    const Atlas::FS_Locator* d = DirectoryOf(directory);
    if (!f || !d) return -1;
    if (d != &f->directory) f->directory = *d;
    return 0;
  });
}

std::int32_t TW_SetFileName(TW_FileRef file, const char* name) {
  return Guarded<std::int32_t>(-2, [&] {
    FileRefRecord* f = FileOf(file);
    if (!f || !name) return -1;
    f->name = name;
    return 0;
  });
}

std::int32_t TW_GetFileNameSize(TW_FileRef file) {
  const FileRefRecord* f = FileOf(file);
  return f ? SizeOf(f->name) : 0;
}

void TW_GetFileName(TW_FileRef file, char* buffer, std::int32_t* length) {
  if (const FileRefRecord* f = FileOf(file)) CopyOut(f->name, buffer, length);
}

std::int32_t TW_SetFileRefType(TW_FileRef file, std::uint32_t type) {
  FileRefRecord* f = FileOf(file);
  if (!f) return -1;
  f->type = type;
  return 0;
}

std::uint32_t TW_GetFileRefType(TW_FileRef file) {
  const FileRefRecord* f = FileOf(file);
  return f ? f->type : 0;
}

std::int32_t TW_SetFileRefExtension(TW_FileRef file, const char* extension) {
  return Guarded<std::int32_t>(-2, [&] {
    FileRefRecord* f = FileOf(file);
    if (!f || !extension) return -1;
    f->extension = extension;
    return 0;
  });
}

std::int32_t TW_GetFileRefExtensionSize(TW_FileRef file) {
  const FileRefRecord* f = FileOf(file);
  return f ? SizeOf(f->extension) : 0;
}

void TW_GetFileRefExtension(TW_FileRef file, char* buffer, std::int32_t* length) {
  if (const FileRefRecord* f = FileOf(file)) CopyOut(f->extension, buffer, length);
}

std::int32_t TW_GetFilePathNameSize(TW_FileRef file) {
  return Guarded<std::int32_t>(0, [&] {
    const FileRefRecord* f = FileOf(file);
    return f ? SizeOf(LocatorOf(*f).PathString(false)) : 0;
  });
}

void TW_GetFilePathName(TW_FileRef file, char* buffer, std::int32_t* length) {
  Guarded([&] {
    if (const FileRefRecord* f = FileOf(file)) CopyOut(LocatorOf(*f).PathString(false), buffer, length);
  });
}

std::int32_t TW_DeleteFile(TW_FileRef file) {
  return Guarded<std::int32_t>(-2, [&] {
    const FileRefRecord* f = FileOf(file);
    if (!f) return -1;
    return Atlas::FS_DeleteFilePAC(LocatorOf(*f)) == 0 ? 0 : -2;
  });
}

TW_FileRef TW_AskUserForNewFile(const char* defaultName) {
  return Guarded<TW_FileRef>(nullptr, [&]() -> TW_FileRef {
    FileDialogServices* dialogs = FileDialogs::Get();
    if (!defaultName || !dialogs) return nullptr;
    std::string path;
    if (!dialogs->RunSaveDialog("", defaultName, {}, path) || path.empty()) return nullptr;
    return NewFileRefForChoice(Atlas::FS_Locator(path.c_str()));
  });
}

TW_FileRef TW_AskUserForExistingFile(const char* prompt) {
  return Guarded<TW_FileRef>(nullptr, [&]() -> TW_FileRef {
    FileDialogServices* dialogs = FileDialogs::Get();
    if (!prompt || !dialogs) return nullptr;
    std::int32_t filter = 0;
    std::string path;
    if (!dialogs->RunOpenDialog(prompt, EveryFile(), "", filter, path) || path.empty()) return nullptr;
    return NewFileRefForChoice(Atlas::FS_Locator(path.c_str()));
  });
}

// No QuickTime on this platform: there is no FSSpec record to fill.
std::int32_t TW_FileRefToFSSpec(TW_FileRef file, void* spec) { return FileOf(file) && spec ? -2 : -1; }

}  // extern "C"
