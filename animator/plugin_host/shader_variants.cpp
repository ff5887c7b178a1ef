#include "animator/plugin_host/shader_variants.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "animator/plugin_host/shader_libraries.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/platform_text.h"

using Atlas::MakeFourCC;

namespace {

constexpr Atlas::FourCC kVARI = MakeFourCC("VARI");
constexpr std::size_t kNameField = 255;
// The length byte, the name field and a set's three words: the least a
// variant takes.
constexpr std::uint32_t kVariantBytes = 1 + kNameField + 12;

std::string ReadCounted(Atlas::Strm_Stream& s) {
  const std::uint8_t n = Atlas::Strm_Read8(s);
  std::string text(n, '\0');
  if (n) s.Read(text.data(), n);
  return text;
}

std::string LibraryNameOf(const Atlas::FS_Locator& file) {
  FWDynamicString name;
  MakeShaderLibraryName(file, name);
  return std::string(name.Data(), name.Length());
}

std::string LeafOf(const Atlas::FS_Locator& file) { return file.IsEmpty() ? std::string() : file.Leaf().CString(); }

// A free name beside the file for the copy of its damaged bytes: never an
// earlier copy, nor a link or pipe someone left there; the leaf is cut to fit
// the file system's 255 bytes.  Empty when every name tried is taken.
Atlas::FS_Locator DamagedCopyName(const Atlas::FS_Locator& file) {
  constexpr std::size_t kLeafLimit = 255;
  for (int n = 1; n <= 100; ++n) {
    const std::string suffix = n == 1 ? ".damaged" : ".damaged " + std::to_string(n);
    std::string leaf = LeafOf(file);
    if (leaf.size() + suffix.size() > kLeafLimit) leaf.resize(FWCharStart(leaf.c_str(), kLeafLimit - suffix.size()));
    Atlas::FS_Locator copy = file;
    copy.RemoveLeaf();
    copy.Append((leaf + suffix).c_str());
    std::error_code error;
    if (std::filesystem::symlink_status(copy.PathString(), error).type() == std::filesystem::file_type::not_found)
      return copy;
  }
  return {};
}

// The head of a variance file: its library name and identification words;
// false when the file is missing or no variance file.
bool ReadHead(const Atlas::FS_Locator& file, std::string& name, std::uint32_t& id1, std::uint32_t& id2) {
  try {
    if (!Atlas::FS_IsRegularFile(file)) return false;
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    if (Atlas::Strm_Read32(s) != kVARI) return false;
    name = ReadCounted(s);
    id1 = Atlas::Strm_Read32(s);
    id2 = Atlas::Strm_Read32(s);
    return true;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

ShaderVariantSet::ShaderVariantSet(const Atlas::FS_Locator& file) {
  const bool isVariance = file.Kind() == kVARI;
  if (isVariance)
    file_ = file;
  else
    MakeVarianceFileRef(file, file_);
  // The name a library's file records is the same from either side, dots
  // of its stem made '_' as in the variance file's own name.
  const std::string name = LibraryNameOf(file);
  if (Atlas::FS_IsRegularFile(file_)) {
    Read(file_, name);
    return;
  }
  // A new file: the template's words, and the length of its stream form.
  libraryName_ = name;
  headerA_ = 1;
  ShaderParameterSet templ;
  if (!isVariance && ReadShaderParamTemplate(file, &templ)) {
    id1_ = templ.header1;
    id2_ = templ.header2;
    Atlas::Strm_CountingStream counted;
    headerB_ = std::int32_t(templ.Write(counted));
  }
}

void ShaderVariantSet::Read(const Atlas::FS_Locator& file, const std::string& expectedName) {
  try {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    // Another file at the name is never saved over unasked either.
    readFailed_ = true;
    if (Atlas::Strm_Read32(s) != kVARI) return;
    const std::string name = ReadCounted(s);
    if (name != expectedName) return;
    libraryName_ = name;
    id1_ = Atlas::Strm_Read32(s);
    id2_ = Atlas::Strm_Read32(s);
    headerA_ = std::int32_t(Atlas::Strm_Read32(s));
    headerB_ = std::int32_t(Atlas::Strm_Read32(s));
    const std::uint32_t count = Atlas::Strm_Read32(s);
    if (count > Atlas::Strm_BytesLeft(s) / kVariantBytes) throw Atlas::FS_EndOfDataX();
    variants_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      ShaderVariant v;
      const std::uint8_t n = Atlas::Strm_Read8(s);
      char field[kNameField];
      s.Read(field, kNameField);
      v.name.assign(field, n);
      v.parameters.Read(s);
      variants_.push_back(std::move(v));
    }
    readFailed_ = false;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    // The variants read so far go; Save keeps the file unless told otherwise.
    headerA_ = 0;
    variants_.clear();
    readFailed_ = true;
  }
}

ShaderVariant* ShaderVariantSet::VariantAt(std::int32_t index) {
  return index >= 0 && index < Count() ? &variants_[std::size_t(index)] : nullptr;
}

ShaderParameterSet* ShaderVariantSet::ParametersAt(std::int32_t index) {
  ShaderVariant* v = VariantAt(index);
  return v ? &v->parameters : nullptr;
}

std::int32_t ShaderVariantSet::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < variants_.size(); ++i)
    if (variants_[i].name == name) return std::int32_t(i);
  return -1;
}

namespace {

// A name cut to the field ends before a character it would split.
std::string FieldName(std::string_view name) {
  std::string kept(name);
  if (kept.size() > kNameField) kept.resize(FWCharStart(kept.c_str(), kNameField));
  return kept;
}

}  // namespace

void ShaderVariantSet::AddVariant(std::string_view name, ShaderParameterSet parameters) {
  variants_.push_back({FieldName(name), std::move(parameters)});
}

void ShaderVariantSet::RenameVariant(std::int32_t index, std::string_view name) {
  if (ShaderVariant* v = VariantAt(index)) v->name = FieldName(name);
}

void ShaderVariantSet::RemoveVariant(std::int32_t index) {
  if (index >= 0 && index < Count()) variants_.erase(variants_.begin() + index);
}

void ShaderVariantSet::WriteTo(Atlas::Strm_Stream& s) const {
  Atlas::Strm_Write32(s, kVARI);
  const std::string name = libraryName_.substr(0, kNameField);
  Atlas::Strm_Write8(s, std::uint8_t(name.size()));
  s.Write(name.data(), std::uint32_t(name.size()));
  Atlas::Strm_Write32(s, id1_);
  Atlas::Strm_Write32(s, id2_);
  Atlas::Strm_Write32(s, std::uint32_t(headerA_));
  Atlas::Strm_Write32(s, std::uint32_t(headerB_));
  Atlas::Strm_Write32(s, std::uint32_t(variants_.size()));
  for (const ShaderVariant& v : variants_) {
    char field[kNameField] = {};  // zero filler: no stale memory in the file
    const std::size_t n = std::min(v.name.size(), kNameField);
    std::memcpy(field, v.name.data(), n);
    Atlas::Strm_Write8(s, std::uint8_t(n));
    s.Write(field, kNameField);
    v.parameters.Write(s);
  }
}

bool ShaderVariantSet::Save(bool overDamaged) {
  if (readFailed_ && !overDamaged) return false;
  try {
    Atlas::FS_Locator target;
    MakeVarianceFileRef(file_, target, true);
    // A link is saved through, so that it stays the user's link to the
    // one file; a pipe, device or folder at the name is not replaced.
    std::error_code error;
    if (std::filesystem::is_symlink(target.PathString(), error)) {
      const std::filesystem::path real = std::filesystem::canonical(target.PathString(), error);
      if (error) return false;
      target = Atlas::FS_Locator(real.c_str());
      target.SetKind(kVARI);
    }
    if (std::filesystem::exists(target.PathString(), error) && !Atlas::FS_IsRegularFile(target)) return false;
    if (readFailed_ && Atlas::FS_FileExists(target)) {
      const Atlas::FS_Locator damaged = DamagedCopyName(target);
      if (damaged.IsEmpty()) return false;
      Atlas::FS_CopyFile(target, damaged);
    }
    Atlas::FS_SafeSave save(target, Atlas::kStrmWrite);
    WriteTo(save.Stream());
    save.Commit();
    file_ = target;
    readFailed_ = false;
    return true;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

bool ShaderVariantSet::MatchesFile(const Atlas::FS_Locator& varianceFile) const {
  std::string name;
  std::uint32_t id1 = 0, id2 = 0;
  return ReadHead(varianceFile, name, id1, id2) && name == LibraryNameOf(varianceFile) && id1 == id1_ &&
         id2 == id2_;
}

bool ShaderVariantSet::MergeFrom(const Atlas::FS_Locator& file) {
  ShaderVariantSet other(file);
  if (other.readFailed_ || other.libraryName_ != libraryName_ || other.id1_ != id1_ || other.id2_ != id2_)
    return false;
  for (ShaderVariant& v : other.variants_) variants_.push_back(std::move(v));
  return true;
}

bool ShaderVariantSet::SameAs(const ShaderVariantSet& other) const {
  if (!file_.Equals(other.file_) || headerA_ != other.headerA_ || headerB_ != other.headerB_ ||
      libraryName_ != other.libraryName_ || id1_ != other.id1_ || id2_ != other.id2_ ||
      variants_.size() != other.variants_.size())
    return false;
  for (std::size_t i = 0; i < variants_.size(); ++i)
    if (variants_[i].name != other.variants_[i].name || variants_[i].parameters.Differs(other.variants_[i].parameters))
      return false;
  return true;
}

bool HasVarianceFile(const Atlas::FS_Locator& shaderLibrary) {
  Atlas::FS_Locator file;
  MakeVarianceFileRef(shaderLibrary, file);
  std::string name;
  std::uint32_t id1 = 0, id2 = 0;
  return ReadHead(file, name, id1, id2) && name == LibraryNameOf(shaderLibrary) && std::int32_t(id2) > 0;
}

std::vector<FWFileFilter> VarianceFileFilters() {
  return {{"Native Variance Files", {kVARI}}, {"All Files", {MakeFourCC("****")}}};
}
