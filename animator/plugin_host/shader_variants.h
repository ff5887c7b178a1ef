#pragma once
// Variants: named, saved settings of all parameters of one shader, kept
// together in the shader library's variance file (x.shd: x.var).  Big-endian:
// 'VARI', the library name (length byte and bytes), the template's two
// identification words, header words A and B, the variant count, then per
// variant a length byte, a 255-byte name field and its parameter set.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "animator/plugin_host/shader_parameters.h"
#include "framework/file_dialog_services.h"
#include "base/files/fs_locator.h"

struct ShaderVariant {
  std::string name;  // up to 255 bytes
  ShaderParameterSet parameters;
};

class ShaderVariantSet {
 public:
  // From the variance file itself or from its shader library.  A file of
  // another shader, or none, gives a set without variants; a file that fails
  // to read inside its variants gives header word A 0, no variants, and
  // ReadFailed, as does a file at the name that is not this shader's.
  explicit ShaderVariantSet(const Atlas::FS_Locator& file);

  std::int32_t Count() const { return std::int32_t(variants_.size()); }
  // Null outside the set.
  ShaderVariant* VariantAt(std::int32_t index);
  ShaderParameterSet* ParametersAt(std::int32_t index);
  // The first variant of exactly this name (case counts), or -1.
  std::int32_t IndexOfName(std::string_view name) const;
  // A name longer than its 255-byte field is cut before the character the
  // cut would split, in both.
  void AddVariant(std::string_view name, ShaderParameterSet parameters);
  // Nothing for an index outside the set.
  void RenameVariant(std::int32_t index, std::string_view name);
  // Nothing for an index outside the set.
  void RemoveVariant(std::int32_t index);

  // Writes the file through a safe save; false on any error, the old file
  // then in place.  A set whose file failed to read would lose every
  // variant of it: it refuses unless `overDamaged`, and then keeps the old
  // file as "<name>.damaged" (or "<name>.damaged N" beside an earlier one).
  bool Save(bool overDamaged = false);

  // The variance file exists, is one, records the library name made from
  // its own stem and carries this set's identification words.
  bool MatchesFile(const Atlas::FS_Locator& varianceFile) const;
  // Appends the variants of another file of the same shader; false, and
  // nothing appended, when the file is another shader's or fails to read.
  bool MergeFrom(const Atlas::FS_Locator& file);
  // Same file (case-insensitive), header words, library name, words and
  // variants pairwise: the same names and parameter sets that do not differ.
  bool SameAs(const ShaderVariantSet& other) const;

  const Atlas::FS_Locator& File() const { return file_; }
  bool ReadFailed() const { return readFailed_; }
  std::int32_t HeaderA() const { return headerA_; }
  std::int32_t HeaderB() const { return headerB_; }
  const std::string& LibraryName() const { return libraryName_; }
  std::uint32_t Id1() const { return id1_; }
  std::uint32_t Id2() const { return id2_; }

 private:
  void Read(const Atlas::FS_Locator& file, const std::string& expectedName);
  void WriteTo(Atlas::Strm_Stream& s) const;

  Atlas::FS_Locator file_;
  std::vector<ShaderVariant> variants_;
  std::int32_t headerA_ = 0;
  std::int32_t headerB_ = 0;
  std::string libraryName_;
  std::uint32_t id1_ = 0, id2_ = 0;
  bool readFailed_ = false;
};

// The library's variance file exists, records the library's own name and
// has a second identification word above 0.
bool HasVarianceFile(const Atlas::FS_Locator& shaderLibrary);

// The filters of a dialog choosing a variance file: "Native Variance Files"
// first, then "All Files".
std::vector<FWFileFilter> VarianceFileFilters();
