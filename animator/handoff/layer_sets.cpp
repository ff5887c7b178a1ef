#include "animator/handoff/layer_sets.h"

#include <strings.h>

#include <algorithm>
#include <optional>

#include "animator/files/project_chunk_services.h"
#include "animator/handoff/render_settings_undo.h"
#include "animator/scene/selection_set_services.h"
#include "base/env_exception.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_actions.h"
#include "base/files/strm_file_stream.h"
#include "framework/clipboard_services.h"

using Atlas::MakeFourCC;

namespace {

constexpr Atlas::FourCC kFlag = MakeFourCC("flag");
constexpr Atlas::FourCC kSetIndex = MakeFourCC("iset");
constexpr Atlas::FourCC kListForm = MakeFourCC("layr");
constexpr Atlas::FourCC kSetForm = MakeFourCC("lset");
constexpr Atlas::FourCC kShaderForm = MakeFourCC("lshd");
constexpr Atlas::FourCC kFileForm = MakeFourCC("file");
constexpr Atlas::FourCC kParametersForm = MakeFourCC("TPRO");

ProjectChunkServices& Chunks() { return ProjectChunks::Require("project chunk forms"); }

void WriteWord(Atlas::Strm_Stream& s, Atlas::FourCC id, std::uint32_t value) {
  ChunkScope chunk(s, id);
  Atlas::Strm_Write32(s, value);
  chunk.Complete();
}

// A 4-byte chunk's value; a chunk of another size is skipped and keeps it.
void ReadWord(Atlas::Strm_Stream& s, std::uint32_t size, std::uint32_t* value) {
  if (size == 4) *value = Atlas::Strm_Read32(s);
  else ChunkSkip(s, std::int32_t(size));
}

// The chunks of a body of `size` bytes, each handed to `read` with its
// reader; a body the reader leaves unread is skipped.  An empty body has no
// chunks (the chunk reader would ask about it).
template <class Read>
void ForEachChunk(Atlas::Strm_Stream& s, std::uint32_t size, Read read) {
  if (size == 0) return;
  ChunkReader chunks(s, size);
  while (chunks.Next()) {
    const std::uint32_t end = s.GetPosition() + chunks.Size();
    read(chunks);
    s.SetPosition(end);
  }
}

// Component by component, ignoring the case of ASCII letters.
bool SameFile(const Atlas::FS_Locator& a, const Atlas::FS_Locator& b) {
  if (a.Count() != b.Count()) return false;
  for (std::uint32_t i = 0; i < a.Count(); ++i) {
    const FWString& x = a.At(i);
    const FWString& y = b.At(i);
    if (x.Length() != y.Length() || ::strncasecmp(x.Data(), y.Data(), x.Length()) != 0) return false;
  }
  return true;
}

}  // namespace

// --- Shaders ----------------------------------------------------------------

void LayerShader::Write(Atlas::Strm_Stream& s) const {
  FormScope form(s, kShaderForm);
  WriteWord(s, kFlag, flags);
  Chunks().WriteFileReference(s, file);
  Chunks().WriteProcedureParameters(s, parameters);
  form.Complete();
}

void LayerShader::Read(Atlas::Strm_Stream& s, std::uint32_t size) {
  ForEachChunk(s, size, [&](const ChunkReader& chunk) {
    if (chunk.Id() == kFlag) {
      ReadWord(s, chunk.Size(), &flags);
    } else if (chunk.Id() == kChunkForm && chunk.FormType() == kFileForm) {
      Chunks().ReadFileReference(s, chunk.Size(), &file);
    } else if (chunk.Id() == kChunkForm && chunk.FormType() == kParametersForm) {
      // A parameter block that does not read leaves the shader without
      // parameters; the shader stays.
      try {
        ShaderParameterSet read;
        Chunks().ReadProcedureParameters(s, chunk.Size(), &read);
        parameters = std::move(read);
      } catch (const User_KeyCancelX&) {
        throw;
      } catch (...) {
        parameters = ShaderParameterSet{};
      }
    }
  });
}

bool LayerShader::ReloadTemplate() {
  ShaderTemplateServices* templates = ShaderTemplates::Get();
  ShaderParameterSet model;
  if (!templates || !templates->ReadShaderTemplate(file, &model)) return false;
  bool matches = parameters.header1 == model.header1 && parameters.header2 == model.header2 &&
                 parameters.entries.size() == model.entries.size();
  for (std::size_t i = 0; matches && i < model.entries.size(); ++i)
    if (IsShaderParameterKind(model.entries[i].kind) && parameters.entries[i].kind != model.entries[i].kind)
      matches = false;
  if (!matches) parameters = model;
  return true;
}

// --- Sets -------------------------------------------------------------------

void LayerSet::GetName(FWString& out) const {
  if (selectionSet == 0) {
    out = "All Objects";
    return;
  }
  SelectionSetServices* sets = SelectionSets::Get();
  if (!sets || !sets->SelectionSet_GetName(selectionSet, out)) out = "<missed set>";
}

bool LayerSet::AppliesTo(const Element* element) const {
  if (selectionSet == 0) return true;
  SelectionSetServices* sets = SelectionSets::Get();
  return sets && sets->SelectionSet_Holds(selectionSet, element);
}

bool LayerSet::IsRendered() const { return !(flags & kLayerOff) && ((flags & kLayerWithoutShaders) || HasEnabledShader()); }

std::int32_t LayerSet::EnabledShaderCount() const {
  return std::int32_t(std::count_if(shaders.begin(), shaders.end(), [](const LayerShader& s) { return s.Enabled(); }));
}

bool LayerSet::HasSelectedShader() const {
  return std::any_of(shaders.begin(), shaders.end(), [](const LayerShader& s) { return s.flags & kLayerSelected; });
}

void LayerSet::Write(Atlas::Strm_Stream& s) const {
  FormScope form(s, kSetForm);
  WriteWord(s, kFlag, flags);
  // A selection set that is gone keeps its stored id.
  SelectionSetServices* sets = SelectionSets::Get();
  const std::int32_t position = selectionSet != 0 && sets ? sets->SelectionSet_PositionOf(selectionSet) : 0;
  WriteWord(s, kSetIndex, std::uint32_t(position > 0 ? position : selectionSet));
  for (const LayerShader& shader : shaders) shader.Write(s);
  form.Complete();
}

void LayerSet::Read(Atlas::Strm_Stream& s, std::uint32_t size) {
  ForEachChunk(s, size, [&](const ChunkReader& chunk) {
    if (chunk.Id() == kFlag) {
      ReadWord(s, chunk.Size(), &flags);
    } else if (chunk.Id() == kSetIndex) {
      std::uint32_t n = 0;
      ReadWord(s, chunk.Size(), &n);
      SelectionSetServices* sets = SelectionSets::Get();
      const std::int32_t id = std::int32_t(n) > 0 && sets ? sets->SelectionSet_IdAt(std::int32_t(n)) : 0;
      selectionSet = id != 0 ? id : std::int32_t(n);
    } else if (chunk.Id() == kChunkForm && chunk.FormType() == kShaderForm) {
      shaders.emplace_back();
      shaders.back().Read(s, chunk.Size());
    }
  });
}

// --- The list ---------------------------------------------------------------

void LayerSetList::Write(Atlas::Strm_Stream& s) const {
  FormScope form(s, kListForm);
  WriteWord(s, kFlag, flags);
  for (const LayerSet& set : sets) set.Write(s);
  form.Complete();
}

void LayerSetList::Read(Atlas::Strm_Stream& s, std::uint32_t size) {
  sets.clear();
  ForEachChunk(s, size, [&](const ChunkReader& chunk) {
    if (chunk.Id() == kFlag) {
      ReadWord(s, chunk.Size(), &flags);
    } else if (chunk.Id() == kChunkForm && chunk.FormType() == kSetForm) {
      sets.emplace_back();
      sets.back().Read(s, chunk.Size());
    }
  });
}

void LayerSetList::Serialize(Atlas::Strm_Stream& s, bool writing) {
  if (writing) {
    Write(s);
    return;
  }
  ChunkReader header(s, Atlas::Strm_BytesLeft(s));
  if (!header.Next() || header.Id() != kChunkForm || header.FormType() != kListForm)
    throw Atlas::Strm_FormatErrorX();
  Read(s, header.Size());
}

std::int32_t LayerSetList::FindBySelectionSet(std::int32_t id) const {
  for (std::size_t i = 0; i < sets.size(); ++i)
    if (sets[i].selectionSet == id) return std::int32_t(i);
  return -1;
}

bool LayerSetList::RemoveForSelectionSet(std::int32_t id) {
  const std::int32_t i = FindBySelectionSet(id);
  if (i < 0) return false;
  sets.erase(sets.begin() + i);
  return true;
}

void LayerSetList::AddForSelectionSets(const std::vector<std::int32_t>& ids) {
  for (std::int32_t id : ids) {
    LayerSet set;
    set.selectionSet = id;
    sets.push_back(std::move(set));
  }
}

void LayerSetList::Reset() {
  flags = 0;
  sets.assign(1, LayerSet{});
}

LayerSet* LayerSetList::CurrentSet() {
  LayerSet* current = nullptr;
  for (LayerSet& set : sets) {
    if (!(set.flags & kLayerSelected)) continue;
    if (current) return nullptr;
    current = &set;
  }
  return current;
}

LayerShader* LayerSetList::CurrentShader() {
  LayerSet* set = CurrentSet();
  if (!set) return nullptr;
  for (LayerShader& shader : set->shaders)
    if (shader.flags & kLayerSelected) return &shader;
  return nullptr;
}

bool LayerSetList::AnyEnabledShader() const {
  return std::any_of(sets.begin(), sets.end(),
                     [](const LayerSet& set) { return !(set.flags & kLayerOff) && set.HasEnabledShader(); });
}

std::int32_t LayerSetList::CountRenderedSets() const {
  if (!AnyEnabledShader()) return 0;
  return std::int32_t(std::count_if(sets.begin(), sets.end(), [](const LayerSet& set) { return set.IsRendered(); }));
}

void LayerSetList::CollectShaderFiles(std::vector<ShaderFileRelink>& relinks) const {
  for (const LayerSet& set : sets)
    for (const LayerShader& shader : set.shaders) {
      const bool listed = std::any_of(relinks.begin(), relinks.end(),
                                      [&](const ShaderFileRelink& r) { return SameFile(r.oldFile, shader.file); });
      if (!listed) relinks.push_back({0, shader.file, shader.file});
    }
}

void LayerSetList::RelinkShaderFiles(const std::vector<ShaderFileRelink>& relinks) {
  for (const ShaderFileRelink& relink : relinks) {
    if (relink.action != 1 && relink.action != 2) continue;
    for (LayerSet& set : sets) {
      for (auto it = set.shaders.begin(); it != set.shaders.end();) {
        if (!SameFile(it->file, relink.oldFile)) {
          ++it;
        } else if (relink.action == 2) {
          it = set.shaders.erase(it);
        } else {
          it->file = relink.newFile;
          it->ReloadTemplate();
          ++it;
        }
      }
    }
  }
}

LayerSetList& ProjectLayerSets() {
  static LayerSetList list;
  return list;
}

void WriteLayerSets(Atlas::Strm_Stream& stream) { ProjectLayerSets().Write(stream); }

void ReadLayerSets(Atlas::Strm_Stream& stream, std::uint32_t size) { ProjectLayerSets().Read(stream, size); }

// --- Clipboard --------------------------------------------------------------

namespace {

// Deletes the scratch file when a copy or paste is done with it, also when
// it gives up on an error.
class ScratchFileUse {
 public:
  explicit ScratchFileUse(ProjectChunkServices& chunks) : chunks_(chunks) {}
  ~ScratchFileUse() {
    try {
      chunks_.DeleteScratchFile();
    } catch (...) {
    }
  }

 private:
  ProjectChunkServices& chunks_;
};

}  // namespace

bool LayerShadersCopy(Atlas::FourCC kind) {
  LayerSet* set = ProjectLayerSets().CurrentSet();
  ClipboardServices* clipboard = Clipboard::Get();
  if (kind != kLayerShaderScrap || !set || !clipboard) return false;
  try {
    ProjectChunkServices& chunks = Chunks();
    Atlas::FS_Locator scratch;
    if (!chunks.EnsureScratchFile(&scratch)) return false;
    std::optional<std::vector<std::uint8_t>> bytes;
    {
      ScratchFileUse use(chunks);
      {
        Atlas::Strm_FileStream stream(scratch, Atlas::kStrmWrite);
        for (const LayerShader& shader : set->shaders)
          if (shader.flags & kLayerSelected) shader.Write(stream);
        stream.Flush();
      }
      bytes = chunks.ReadScratchFile();
    }
    if (!bytes || bytes->empty()) return false;
    clipboard->PutClipboardData(kLayerShaderScrap, bytes->data(), std::uint32_t(bytes->size()));
    return true;
  } catch (...) {
    return false;
  }
}

bool LayerShadersPaste(Atlas::FourCC kind) {
  RecordRenderSettingsForUndo();
  LayerSet* set = ProjectLayerSets().CurrentSet();
  ClipboardServices* clipboard = Clipboard::Get();
  if (kind != kLayerShaderScrap || !set || !clipboard) return false;
  bool pasted = false;
  try {
    ProjectChunkServices& chunks = Chunks();
    Atlas::FS_Locator scratch;
    // A scratch file still there is another copy's or paste's: nothing is read.
    if (!chunks.WriteScratchFile(clipboard->ClipboardData(kLayerShaderScrap), &scratch)) return false;
    ScratchFileUse use(chunks);
    Atlas::Strm_FileStream stream(scratch, Atlas::kStrmRead);
    const std::uint32_t size = stream.GetSize();
    // Shaders up to the first chunk that is not one.
    if (size != 0) {
      ChunkReader chunks(stream, size);
      while (chunks.Next() && chunks.Id() == kChunkForm && chunks.FormType() == kShaderForm) {
        const std::uint32_t end = stream.GetPosition() + chunks.Size();
        LayerShader shader;
        shader.Read(stream, chunks.Size());
        stream.SetPosition(end);
        set->shaders.push_back(std::move(shader));
        pasted = true;
      }
    }
  } catch (...) {
    return false;
  }
  return pasted;
}

// --- Finding a shader library ---------------------------------------------------

namespace {

class FindFileAction : public Atlas::FS_DirectoryAction {
 public:
  explicit FindFileAction(const FWString& name) : name_(name) {}
  void Visit(const Atlas::FS_Locator& folder) override {
    if (!found_.IsEmpty()) return;
    std::vector<Atlas::FS_Locator> files;
    struct Collect : Atlas::FS_FileAction {
      explicit Collect(std::vector<Atlas::FS_Locator>& f) : files(f) {}
      void Visit(const Atlas::FS_Locator& file) override { files.push_back(file); }
      std::vector<Atlas::FS_Locator>& files;
    } collect(files);
    Atlas::FS_ForEachFilePAC(folder, collect);
    for (const Atlas::FS_Locator& file : files)
      if (file.Leaf().Compare(name_)) {
        found_ = file;
        return;
      }
    Atlas::FS_ForEachDirectoryPAC(folder, *this);
  }
  const Atlas::FS_Locator& Found() const { return found_; }

 private:
  const FWString& name_;
  Atlas::FS_Locator found_;
};

}  // namespace

bool FindFileInTree(const FWString& name, Atlas::FS_Locator& folder) {
  FindFileAction action(name);
  Atlas::FS_ForEachDirectoryPAC(folder, action);
  if (action.Found().IsEmpty()) return false;
  Atlas::FS_Locator result = action.Found();
  const std::uint32_t type = result.Kind();
  result.RemoveLeaf();
  result.SetKind(type);
  folder = result;
  return true;
}
