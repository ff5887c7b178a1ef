// Reading a shader library's parameter template from its resource file.
#include <algorithm>
#include <cstring>

#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/shader_parameters.h"
#include "base/files/fs_actions.h"
#include "base/fourcc.h"

using Atlas::MakeFourCC;

namespace {

constexpr std::size_t kNameField = 32;
constexpr std::size_t kEntryFixed = kNameField + 4 + 4 + 12;

// Reads big-endian words from a byte range; every read is checked against
// its end, so a count or length from the resource never reads past it.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t Left() const { return size_ - at_; }
  bool Word(std::uint32_t& out) {
    if (Left() < 4) return false;
    out = std::uint32_t(data_[at_]) << 24 | std::uint32_t(data_[at_ + 1]) << 16 | std::uint32_t(data_[at_ + 2]) << 8 |
          data_[at_ + 3];
    at_ += 4;
    return true;
  }
  bool Half(std::uint16_t& out) {
    if (Left() < 2) return false;
    out = std::uint16_t(data_[at_] << 8 | data_[at_ + 1]);
    at_ += 2;
    return true;
  }
  bool Take(std::size_t n, std::vector<std::uint8_t>* out) {
    if (Left() < n) return false;
    if (out) out->insert(out->end(), data_ + at_, data_ + at_ + n);
    at_ += n;
    return true;
  }
  const std::uint8_t* Here() const { return data_ + at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void PutWord(std::vector<std::uint8_t>& v, std::uint32_t w) {
  for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(w >> (24 - 8 * i)));
}

// The custom value's stream form (kind, length, payload), copied whole.
bool ReadCustom(Bytes& in, std::vector<std::uint8_t>& out) {
  const std::uint8_t* start = in.Here();
  std::uint32_t kind = 0, length = 0;
  if (!in.Word(kind) || !in.Word(length)) return false;
  bool read = true;
  if (kind == 1) {
    read = in.Take(length, nullptr);
  } else if (kind == 2 || kind == 3) {
    // Graph: 12 words before the point count, 3 words a point; gradient: 13
    // before the key count, 6 words a key.
    const std::size_t lead = kind == 2 ? 12 : 13, per = kind == 2 ? 3 : 6;
    std::uint32_t count = 0;
    read = in.Take(lead * 4, nullptr) && in.Word(count) && count <= in.Left() / (per * 4) &&
           in.Take(std::size_t(count) * per * 4, nullptr);
  }
  if (read) out.assign(start, in.Here());
  return read;
}

bool ReadEntry(Bytes& in, ShaderParameter& entry) {
  std::vector<std::uint8_t> name;
  std::uint32_t kind = 0;
  if (!in.Take(kNameField, &name) || !in.Word(entry.id) || !in.Word(kind)) return false;
  entry.name.assign(reinterpret_cast<const char*>(name.data()) + 1, std::min<std::size_t>(name[0], kNameField - 1));
  entry.kind = kind;
  if (!IsShaderParameterKind(kind)) return false;
  std::vector<std::uint8_t>& v = entry.value;
  v.clear();
  if (kind == MakeFourCC("ARGB") || kind == MakeFourCC("CRGB")) {
    std::uint16_t c[4] = {};
    for (std::uint16_t& part : c)
      if (!in.Half(part)) return false;
    if (!in.Take(4, nullptr)) return false;
    // Stored red, green, blue, alpha; held as the high bytes alpha first.
    v = {std::uint8_t(c[3] >> 8), std::uint8_t(c[0] >> 8), std::uint8_t(c[1] >> 8), std::uint8_t(c[2] >> 8)};
    return true;
  }
  std::uint32_t w[3] = {};
  for (std::uint32_t& word : w)
    if (!in.Word(word)) return false;
  if (kind == MakeFourCC("BOOL")) {
    v = {std::uint8_t(w[0] != 0)};
  } else if (kind == MakeFourCC("POPU")) {
    PutWord(v, w[0]);
    PutWord(v, w[1] >> 16);
  } else if (kind == MakeFourCC("CUST")) {
    return w[2] == 0 || ReadCustom(in, v);
  } else {
    // Numbers: value, minimum, maximum as they are stored, and a spare.
    for (std::uint32_t word : w) PutWord(v, word);
    PutWord(v, 0);
  }
  return true;
}

class ResourceTemplates final : public ShaderTemplateServices {
 public:
  bool ReadShaderTemplate(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* out) override {
    return ReadShaderParamTemplate(shaderFile, out);
  }
};

}  // namespace

bool ShaderParameterSet_ReadStream(const std::uint8_t* bytes, std::size_t size, ShaderParameterSet* out) {
  Bytes in(bytes, size);
  std::uint32_t header1 = 0, header2 = 0, count = 0;
  if (!in.Word(header1) || !in.Word(header2) || !in.Word(count)) return false;
  if (count > in.Left() / kEntryFixed) return false;
  ShaderParameterSet set;
  set.header1 = std::int32_t(header1);
  set.header2 = std::int32_t(header2);
  set.entries.resize(count);
  for (ShaderParameter& entry : set.entries)
    if (!ReadEntry(in, entry)) return false;
  *out = std::move(set);
  return true;
}

bool ReadShaderParamTemplate(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* out) {
  // A pipe or device at the resource file's name is never opened.
  Atlas::FS_Locator resources;
  PlugInResourceFileFor(shaderFile, resources);
  if (!Atlas::FS_IsRegularFile(resources)) return false;
  std::vector<std::uint8_t> bytes;
  if (!PlugInReadDefaultData(shaderFile, MakeFourCC("PTKC"), bytes)) return false;
  return ShaderParameterSet_ReadStream(bytes.data(), bytes.size(), out);
}

void ShaderTemplates_Install() {
  static ResourceTemplates templates;
  ShaderTemplates::Install(&templates);
}
