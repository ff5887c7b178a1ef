#pragma once
// A shader map's values in project and object files: FORM 'TPRO' ('HEAD'
// with the shader id, the declaration version and the value count, then
// one chunk per value named by its type code: version, flags, channel id,
// name, and for numbers value, default, minimum and maximum).  Object files keep an older form
// ('TPRC') whose parameter chunks lack the first field.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/scene/own_transfer_record.h"

namespace Atlas {
class Strm_Stream;
}
struct ShaderValueSet;

// Nothing for a null set.
void WriteProcedureParameters(Atlas::Strm_Stream& s, const ShaderValueSet* set);
// Null when the body holds no 'HEAD'.  `withFirstField` is false for the
// older form.  A 'HEAD' count larger than the body can hold is a read error
// (Atlas::Strm_FormatErrorX).
std::unique_ptr<ShaderValueSet> ReadProcedureParameters(Atlas::Strm_Stream& s, std::uint32_t size,
                                                        bool withFirstField);

// Custom shader data ('CUST') held as its stream form: kind, length, then a
// kind-1 block, a graph or a gradient.  Reading refuses a payload longer
// than the stream still holds.
class ShaderCustomBlock final : public OwnTransferRecord {
 public:
  ShaderCustomBlock() = default;
  explicit ShaderCustomBlock(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  void Transfer(Atlas::Strm_Stream& s, int mode) override;
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};
