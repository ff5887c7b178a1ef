/*
 * Stands in for the host in the cloth dialog's tests: directory, file and stream calls work on the
 * real disk, while controls live in the test host's records. The handles given out are pointers to
 * small heap structs, and counters of the live ones let a test see that each was released. The
 * fixture sets up the dialog surface, pictures, tag and memory hooks, fills the layout and the
 * object rows, and queues answers for nested windows. Edit text labels are kept apart from the
 * controls' typed text, which is why the two title calls are replaced at link time.
 */
#include "plugins/cloth/tests/ui/cloth_ui_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "base/files/fs_folders.h"
#include "plugins/cloth/project_scanner.h"
#include "plugins/kit/plugin_memory.h"
#include "plugins/kit/ui/bindings.h"

namespace cloth_ui_test {
namespace {

// Raised when a handle is made or a stream opened, and lowered when it is released. Null handles
// and failed opens leave them alone, so 0 means everything was given back.
int gDirectories = 0, gFiles = 0, gStreams = 0;
// Keyed by control handle and emptied when a fixture ends; a label left behind could otherwise
// turn up on a later control with the same handle.
std::map<const void*, std::string> gLabels;

struct Directory {
  std::string path;  // without a trailing separator; "" before the root
};
struct File {
  std::string path;
};
struct Stream {
  std::FILE* file;
};

Directory* DirOf(TW_DirectoryRef d) { return reinterpret_cast<Directory*>(d); }

// Blocks come zero-filled from the C heap, so they must go back through HeapFree and not through
// delete.
void* HeapAlloc(std::int64_t size) { return std::calloc(1, std::size_t(size)); }
void HeapFree(void* block) { std::free(block); }

}  // namespace

// A control that was never given a label reads as an empty string, since the lookup adds an empty
// entry.
std::string LabelOf(std::int32_t id) { return gLabels[TW_FindControlByID(Host().Dialog(), id)]; }

int LiveDirectoryRefs() { return gDirectories; }
int LiveFileRefs() { return gFiles; }
int OpenStreams() { return gStreams; }

fs::path DataFoldersRoot() {
  Atlas::FS_Locator root;
  Atlas::FS_RendererFolder(root);
  return fs::path(root.PathString(false)) / "TW Sockets" / "Veltrix Files";
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so the file is flushed and closed by the end of this statement and
  // can be read straight away. An existing file is replaced.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

ClothUiTest::ScopedHooks::ScopedHooks() {
  HostAllocHook = HeapAlloc;
  HostFreeHook = HeapFree;
}

// The hooks are set to null, not to their former values, so these scopes must not be nested.
ClothUiTest::ScopedHooks::~ScopedHooks() {
  HostAllocHook = nullptr;
  HostFreeHook = nullptr;
}

ClothUiTest::ClothUiTest() {
  host.dialogWidth = 560, host.dialogHeight = 440;
  host.dialogSurface.bounds = TW_Rect{0, 0, 560, 440};
  // One white pixel for each point of the bounds; the count has to match the 560 x 440 set above.
  host.dialogSurface.pixels.assign(560 * 440, 0xFFFFFF);
  // The role icons in four colours, the scroller's pictures as the kit's.
  const std::uint32_t pict = FourCharCode("PICT");
  host.AddPicture(pict, 3301, 16, 16, 0x808080);
  host.AddPicture(pict, 3302, 16, 16, 0x404040);
  host.AddPicture(pict, 3303, 16, 16, 0x2050C0);
  host.AddPicture(pict, 3304, 16, 16, 0xE08020);
  // Three sets of four pictures, 100 ids apart. The first two of each set darken from set to set:
  // C0C0C0, B0B0B0, A0A0A0.
  for (std::int32_t set = 0; set < 3; ++set) {
    host.AddPicture(pict, 16027 + set * 100, 16, 16, 0xC0C0C0 - set * 0x101010);
    host.AddPicture(pict, 16028 + set * 100, 16, 16, 0xC0C0C0 - set * 0x101010);
    host.AddPicture(pict, 16029 + set * 100, 16, 12, 0x606060);
    host.AddPicture(pict, 16030 + set * 100, 16, 16, 0xE0E0E0);
  }
  tag = new CVeltrixTag(nullptr);
}

void ClothUiTest::AnswerNested(std::vector<Answer> answers) {
  // The closure owns the answers and its position in them, so each nested window takes the next
  // one in order. A window beyond the last answer fails the test.
  host.user = [this, answers, next = std::size_t(0)]() mutable {
    ASSERT_LT(next, answers.size()) << "an unexpected window " << host.madeLayout;
    const Answer& a = answers[next++];
    if (host.madeLayout == 21002) {
      Item(3).text = a.typed;
    } else {
      alerts.push_back(Item(903).text);
      // All message boxes share item 903. Its placeholder is put back so that the next message has
      // a "^0" to replace.
      Item(903).text = "^0";
    }
    TW_StopDialog(host.Dialog(), a.ok ? 1 : 0);
  };
}

ClothUiTest::~ClothUiTest() {
  gLabels.clear();
  // The tag goes before the shared records because its rows point into them. The table outlives
  // the fixture, so it is emptied here for the next test.
  delete tag;
  SharedProjectTable().records.Free();
}

void ClothUiTest::AddSettingsLayout() {
  host.Add(1, kControlPushButton, 0, "OK");
  host.Add(2, kControlPushButton, 0, "Cancel");
  host.Of(host.Add(3, kControlUserView)).bounds = listBounds;
  host.Of(host.Add(4, kControlUserView)).bounds = TW_Rect{16, 40, 120, 100};
  host.Add(7, kControlTabs);
  for (std::int32_t id : {10, 11, 12, 13, 14, 15, 18, 19, 22, 25, 26, 27, 30, 31, 33, 34, 35})
    host.Add(id, kControlEditText);
  for (std::int32_t id : {17, 42, 43, 48}) host.Add(id, kControlStaticText);
  for (std::int32_t id : {21, 36, 37}) host.Add(id, 2);  // check boxes
  for (std::int32_t id : {24, 29, 51}) host.Add(id, kControlPopup);
  for (std::int32_t id : {44, 45}) host.Add(id, kControlPushButton);
  // The message boxes' "^0" text, which the dialog's own layout does not have.
  host.Add(903, kControlStaticText, 0, "^0");
}

void ClothUiTest::AddRows(const std::vector<std::string>& names) {
  ProjectTable& table = SharedProjectTable();
  for (const std::string& name : names) {
    ProjectObjectRecord* r = table.records.ElemNew();
    // The count already includes the new record, so the first id is 101.
    r->id = PlugInObjectId(100 + table.records.Count());
    // The name is stored with its length in the first byte and the characters after it, so it can
    // hold at most 255.
    r->name[0] = std::uint8_t(name.size());
    std::memcpy(r->name + 1, name.data(), name.size());
  }
  // The settings records first, then the rows that point at them: the
  // records' array must not move under the rows.
  const std::int32_t first = tag->Objects.Count();
  // Row and record share an index, which requires the tag and the table to be equally long before
  // the call. File numbers start at 1: with two rows present, the next uses record 2 and file
  // number 3.
  for (std::size_t i = 0; i < names.size(); ++i) {
    CVXItem* item = tag->Objects.ElemNew();
    item->ObjectId = table.records.At(first + std::int32_t(i)).id;
    item->FileNumber = first + std::int32_t(i) + 1;
  }
  // Every row is pointed again, not just the new ones, since growing the table may have moved the
  // records that older rows refer to.
  for (std::int32_t i = 0; i < tag->Objects.Count(); ++i)
    tag->Objects.At(i).SceneObject = &table.records.At(i);
  // The mesh entries hold addresses of the rows, which may have moved as well, so they are rebuilt
  // from nothing.
  tag->Meshes.Free();
  for (std::int32_t i = 0; i < tag->Objects.Count(); ++i) tag->Meshes.ElemNew()->Settings = &tag->Objects.At(i);
}

TestControl& ClothUiTest::Item(std::int32_t id) { return host.Of(TW_FindControlByID(host.Dialog(), id)); }

void ClothUiTest::ClickList(std::int32_t h, std::int32_t v) {
  const TW_Control list = TW_FindControlByID(host.Dialog(), 3);
  // Stops the test here if the dialog has not yet installed its click handler on the list.
  ASSERT_NE(host.Of(list).click, nullptr);
  host.Of(list).click(list, nullptr, 0, h, v);
}

}  // namespace cloth_ui_test

using namespace cloth_ui_test;

extern "C" {

// The host gives an edit text's title to its label; the UI test host keeps
// one text per control, so labels are kept here: the link sends the two
// title calls to these in place of the UI test host's.
void __wrap_TW_SetControlTitle(TW_Control control, const char* title) {
  ++Host().calls["SetControlTitle"];
  TestControl& c = Host().Of(control);
  // An edit text's title is its label; writing it to c.text would overwrite what the user typed.
  if (c.type == kControlEditText)
    gLabels[control] = title;
  else
    c.text = title;
}

void __wrap_TW_GetControlTitle(TW_Control control, char* buffer, int32_t* length) {
  const TestControl& c = Host().Of(control);
  const std::string text = c.type == kControlEditText ? gLabels[control] : c.text;
  // On entry *length is the buffer's size with the terminating zero, on return the characters
  // copied: "Cancel" with a length of 4 gives "Can" and 3. The buffer needs room for at least the
  // zero.
  const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(std::max(*length - 1, 0)));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  *length = int32_t(n);
}

void TW_SetControlEnable(TW_Control control, int32_t enable) {
  ++Host().calls["SetControlEnable"];
  Host().Of(control).enabled = enable;
}

TW_DirectoryRef TW_MakeDirectoryRef(void) {
  ++gDirectories;
  return reinterpret_cast<TW_DirectoryRef>(new Directory);
}

void TW_DestroyDirectoryRef(TW_DirectoryRef d) {
  if (!d) return;
  --gDirectories;
  delete DirOf(d);
}

int32_t TW_AppendDirectoryName(TW_DirectoryRef d, const char* name) {
  if (!d || !name) return -1;
  std::string& path = DirOf(d)->path;
  if (std::strcmp(name, "/") == 0 && path.empty()) {
    path = "/";
    return 0;
  }
  // Separators are added only where missing: "/" then "usr" gives "/usr", and "lib" after that
  // gives "/usr/lib".
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return 0;
}

// The folder form, as the host answers it: a separator at the end; the
// size counts the terminating zero.
int32_t TW_GetDirectoryPathNameSize(TW_DirectoryRef d) { return d ? int32_t(DirOf(d)->path.size() + 2) : 0; }

// For "/usr" the text is "/usr/", five characters, and the size call above answers 6. A null
// handle gives an empty string.
void TW_GetDirectoryPathName(TW_DirectoryRef d, char* buffer, int32_t* length) {
  const std::string text = d ? DirOf(d)->path + "/" : "";
  const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(std::max(*length - 1, 0)));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  *length = int32_t(n);
}

int32_t TW_CreateDirectory(TW_DirectoryRef d) {
  std::error_code error;
  // create_directories is true only when it made a folder, so one that already exists answers -1,
  // just like an error.
  return d && fs::create_directories(DirOf(d)->path, error) ? 0 : -1;
}

TW_FileRef TW_MakeFileRef(TW_DirectoryRef d, const char* name, uint32_t, const char* extension) {
  if (!d || !name || !extension) return nullptr;
  std::string leaf = name;
  const std::string dotted = std::string(".") + extension;
  // "walk" with "txt" becomes "walk.txt", and "walk.txt" stays as it is. A bare ".txt" counts as a
  // name without an extension and becomes ".txt.txt".
  if (*extension && (leaf.size() <= dotted.size() || leaf.compare(leaf.size() - dotted.size(), dotted.size(), dotted)))
    leaf += dotted;
  ++gFiles;
  return reinterpret_cast<TW_FileRef>(new File{DirOf(d)->path + "/" + leaf});
}

void TW_DestroyFileRef(TW_FileRef f) {
  if (!f) return;
  --gFiles;
  delete reinterpret_cast<File*>(f);
}

// Removes the file on disk only; the handle still has to be destroyed.
int32_t TW_DeleteFile(TW_FileRef f) { return f && std::remove(reinterpret_cast<File*>(f)->path.c_str()) == 0 ? 0 : -1; }

TW_Stream TW_OpenFileStream(TW_FileRef f, int32_t mode) {
  if (!f) return nullptr;
  // Mode 0 reads an existing file, 1 creates or empties it, and any other value opens an existing
  // file for reading and writing.
  const char* how = mode == 0 ? "rb" : mode == 1 ? "wb" : "r+b";
  std::FILE* file = std::fopen(reinterpret_cast<File*>(f)->path.c_str(), how);
  if (!file) return nullptr;
  ++gStreams;
  return reinterpret_cast<TW_Stream>(new Stream{file});
}

void TW_CloseStream(TW_Stream s) {
  if (!s) return;
  --gStreams;
  std::fclose(reinterpret_cast<Stream*>(s)->file);
  delete reinterpret_cast<Stream*>(s);
}

int32_t TW_SetStreamPosition(TW_Stream s, int32_t position) {
  return s && std::fseek(reinterpret_cast<Stream*>(s)->file, position, SEEK_SET) == 0 ? 0 : -1;
}

int32_t TW_GetStreamPosition(TW_Stream s) { return s ? int32_t(std::ftell(reinterpret_cast<Stream*>(s)->file)) : -1; }

int32_t TW_GetStreamSize(TW_Stream s) {
  if (!s) return -1;
  std::FILE* file = reinterpret_cast<Stream*>(s)->file;
  const long at = std::ftell(file);
  // The size is found by seeking to the end, so the old position is restored afterwards for the
  // next read or write to carry on from.
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, at, SEEK_SET);
  return int32_t(size);
}

// *count is the bytes wanted on entry and the bytes read on return. Reaching the end is no error:
// asking for 100 with 40 left returns 0 and sets *count to 40, so callers must look at the count.
int32_t TW_ReadStream(TW_Stream s, void* buffer, int32_t* count) {
  if (!s || *count < 0) return -1;
  *count = int32_t(std::fread(buffer, 1, std::size_t(*count), reinterpret_cast<Stream*>(s)->file));
  return 0;
}

// As with reading, a short write shows only in *count, not in the result.
int32_t TW_WriteStream(TW_Stream s, const void* buffer, int32_t* count) {
  if (!s || *count < 0) return -1;
  *count = int32_t(std::fwrite(buffer, 1, std::size_t(*count), reinterpret_cast<Stream*>(s)->file));
  return 0;
}

}  // extern "C"
