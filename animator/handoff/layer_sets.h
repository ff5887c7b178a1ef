#pragma once
// The project's render layer sets: each set covers one selection set (or all
// objects) and carries layer shaders, shader plug-ins the renderer runs for
// the set's objects into separate image layers.  Kept in the project's
// render settings, recorded whole for undo, and copied through the
// clipboard.
//
// Project file form: FORM 'layr' { 'flag' (4), FORM 'lset' per set {
// 'flag' (4), 'iset' (4: the 1-based position of the selection set, 0 all
// objects), FORM 'lshd' per shader { 'flag' (4), FORM 'file', FORM 'TPRO' } } }.
#include <cstdint>
#include <vector>

#include "animator/plugin_host/shader_parameters.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/fw_string.h"

struct Element;

constexpr Atlas::FourCC kLayerShaderScrap = Atlas::MakeFourCC("LSHD");

enum LayerFlagBit : std::uint32_t {
  kLayerOff = 1u << 0,             // list: layer rendering off; set, shader: switched off
  kLayerSelected = 1u << 1,        // set, shader: selected in the render dialog
  kLayerWithoutShaders = 1u << 2,  // set: rendered even when none of its shaders is on
};

struct LayerShader {
  std::uint32_t flags = 0;
  Atlas::FS_Locator file;  // the shader library
  ShaderParameterSet parameters;

  bool Enabled() const { return !(flags & kLayerOff); }
  void Write(Atlas::Strm_Stream& stream) const;
  // Reads a FORM 'lshd' body of `size` bytes.
  void Read(Atlas::Strm_Stream& stream, std::uint32_t size);
  // Reconciles the parameters with the library's template: kept when the
  // header words, the count and the kinds match, else replaced by the
  // template's defaults.  False, leaving them alone, when the template
  // cannot be read.
  bool ReloadTemplate();
};

struct LayerSet {
  std::uint32_t flags = 0;
  std::vector<LayerShader> shaders;
  std::int32_t selectionSet = 0;  // object id of the selection set; 0 all objects

  // "All Objects", the selection set's name, or "<missed set>".
  void GetName(FWString& out) const;
  bool AppliesTo(const Element* element) const;
  // Not switched off, and rendered without shaders or with an enabled one.
  bool IsRendered() const;
  std::int32_t EnabledShaderCount() const;
  bool HasEnabledShader() const { return EnabledShaderCount() > 0; }
  bool HasSelectedShader() const;
  void Write(Atlas::Strm_Stream& stream) const;
  void Read(Atlas::Strm_Stream& stream, std::uint32_t size);
};

// A shader file to keep (0, 3), replace (1) or remove (2), when the
// project's files are collected or relinked.
struct ShaderFileRelink {
  std::int16_t action = 0;
  Atlas::FS_Locator oldFile;
  Atlas::FS_Locator newFile;
};

class LayerSetList {
 public:
  LayerSetList() { Reset(); }

  std::uint32_t flags = 0;
  std::vector<LayerSet> sets;

  bool RenderingOn() const { return !(flags & kLayerOff); }
  // Writes FORM 'layr', or reads one (its header first).
  void Serialize(Atlas::Strm_Stream& stream, bool writing);
  void Write(Atlas::Strm_Stream& stream) const;
  // Reads a FORM 'layr' body of `size` bytes in place of the sets.
  void Read(Atlas::Strm_Stream& stream, std::uint32_t size);

  std::int32_t FindBySelectionSet(std::int32_t id) const;
  bool RemoveForSelectionSet(std::int32_t id);
  void AddForSelectionSets(const std::vector<std::int32_t>& ids);
  // One default set (flags 0, no shaders, all objects).
  void Reset();
  // The only selected set (none when none or several are), and its first
  // selected shader.
  LayerSet* CurrentSet();
  LayerShader* CurrentShader();
  // 0 unless some enabled set holds an enabled shader; then the enabled sets
  // rendered without shaders or with an enabled shader.
  std::int32_t CountRenderedSets() const;
  // An enabled set holds an enabled shader.
  bool AnyEnabledShader() const;
  void CollectShaderFiles(std::vector<ShaderFileRelink>& relinks) const;
  void RelinkShaderFiles(const std::vector<ShaderFileRelink>& relinks);
};

// The project's list.
LayerSetList& ProjectLayerSets();
void WriteLayerSets(Atlas::Strm_Stream& stream);
void ReadLayerSets(Atlas::Strm_Stream& stream, std::uint32_t size);

// The selected shaders of the current set to the clipboard under 'LSHD',
// and clipboard shaders appended to the current set.  Each answers false
// (and swallows the failure) when it did nothing.
bool LayerShadersCopy(Atlas::FourCC kind);
bool LayerShadersPaste(Atlas::FourCC kind);

// The first file named `name` (exactly) in the sub-folders of `folder` at
// any depth, each sub-folder's files before its sub-folders; `folder`
// becomes that file's folder with the file's type.  False, leaving it, when
// there is none.
bool FindFileInTree(const FWString& name, Atlas::FS_Locator& folder);
