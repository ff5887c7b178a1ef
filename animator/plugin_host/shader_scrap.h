#pragma once
// Shaders copied or dragged between the palettes and dropped on materials
// and maps: a list of shader library files, in version 2 each with an
// optional parameter set (a variant).  Big-endian: version, count, then per
// shader its file reference (kind, component count, each component's length
// and bytes), in version 2 a has-parameters word and the set.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "animator/plugin_host/shader_parameters.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"
#include "framework/drag_drop.h"

class ShaderScrap final : public FWDragScrap {
 public:
  static constexpr Atlas::FourCC kType = Atlas::MakeFourCC("SHD%");

  explicit ShaderScrap(bool withParameters);
  Atlas::FourCC GetType() const override { return kType; }
  void GetData(const void** bytes, std::uint32_t* length) const override;

  std::int32_t Version() const { return version_; }
  std::int32_t Count() const { return count_; }
  // The count in the bytes is current after every add.
  void AddShader(const Atlas::FS_Locator& file);
  // Version 1 writes the file only.
  void AddShaderWithParameters(const Atlas::FS_Locator& file, const ShaderParameterSet& parameters);

 private:
  void Add(const Atlas::FS_Locator& file, const ShaderParameterSet* parameters);

  std::int32_t version_;
  std::int32_t count_ = 0;
  mutable Atlas::Strm_MemoryStream bytes_;
};

// The shaders of a scrap's bytes.  A record cut short, a count or length
// the bytes cannot hold and a parameter set that does not read raise the
// stream's read error; nothing is allocated ahead of the bytes.
class ShaderScrapContents {
 public:
  struct Entry {
    Atlas::FS_Locator file;                          // empty for an unknown version
    std::unique_ptr<ShaderParameterSet> parameters;  // null when none
  };

  ShaderScrapContents(const void* bytes, std::uint32_t size);

  std::int32_t Version() const { return version_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  // One pair a shader: its file and its parameters (null when none).
  void AppendTo(std::vector<std::pair<const Atlas::FS_Locator*, const ShaderParameterSet*>>& list) const;

 private:
  std::int32_t version_ = 0;
  std::vector<Entry> entries_;
};
