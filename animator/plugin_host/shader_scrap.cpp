/*
 * Packs shader file references, each with an optional parameter set, into one byte stream, and
 * parses such bytes back into entries. The writer puts down the version and a zero count first;
 * each add then appends a record and patches the count in place. The reader bounds the claimed
 * count by the bytes left before it sizes its list.
 */
#include "animator/plugin_host/shader_scrap.h"

#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

namespace {

// Kind and component count: the least a shader record takes.
constexpr std::uint32_t kRecordBytes = 8;

}  // namespace

ShaderScrap::ShaderScrap(bool withParameters) : version_(withParameters ? 2 : 1) {
  Atlas::Strm_Write32(bytes_, std::uint32_t(version_));
  Atlas::Strm_Write32(bytes_, 0);
}

void ShaderScrap::GetData(const void** bytes, std::uint32_t* length) const {
  if (bytes) *bytes = bytes_.Data();
  if (length) *length = bytes_.Size();
}

void ShaderScrap::AddShader(const Atlas::FS_Locator& file) { Add(file, nullptr); }

void ShaderScrap::AddShaderWithParameters(const Atlas::FS_Locator& file, const ShaderParameterSet& parameters) {
  Add(file, &parameters);
}

void ShaderScrap::Add(const Atlas::FS_Locator& file, const ShaderParameterSet* parameters) {
  Atlas::FS_WriteLocator(bytes_, file);
  // The flag word is written even without a set, because the reader takes one for each version 2
  // record.
  if (version_ == 2) {
    Atlas::Strm_Write32(bytes_, parameters ? 1 : 0);
    if (parameters) parameters->Write(bytes_);
  }
  // Patching the count at byte 4 leaves the position at 8, where the first record starts, so the
  // end must be restored for the next add.
  const std::uint32_t end = bytes_.GetPosition();
  bytes_.SetPosition(4);
  Atlas::Strm_Write32(bytes_, std::uint32_t(++count_));
  bytes_.SetPosition(end);
}

ShaderScrapContents::ShaderScrapContents(const void* bytes, std::uint32_t size) {
  Atlas::Strm_MemoryStream s(const_cast<void*>(bytes), size);
  version_ = std::int32_t(Atlas::Strm_Read32(s));
  const std::uint32_t count = Atlas::Strm_Read32(s);
  const bool known = version_ == 1 || version_ == 2;
  // Every record of a known version takes its head; a later version's
  // entries stay empty, no more of them than the scrap has bytes.
  if (count > (known ? Atlas::Strm_BytesLeft(s) / kRecordBytes : size)) throw Atlas::FS_EndOfDataX();
  // With 20 bytes left, a known version may claim 20 / 8 = 2 records; a count of 3 has already
  // thrown.
  entries_.resize(count);
  if (!known) return;
  for (Entry& e : entries_) {
    Atlas::FS_ReadLocator(s, e.file);
    if (version_ == 2 && Atlas::Strm_Read32(s) == 1) {
      e.parameters = std::make_unique<ShaderParameterSet>();
      e.parameters->Read(s);
    }
  }
}

void ShaderScrapContents::AppendTo(
    std::vector<std::pair<const Atlas::FS_Locator*, const ShaderParameterSet*>>& list) const {
  // The pairs point into entries_, so they last only as long as this object.
  for (const Entry& e : entries_) list.emplace_back(&e.file, e.parameters.get());
}
