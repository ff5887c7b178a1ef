#pragma once
// A shader map's parameter set in project and object files: FORM 'TPRO'
// ('HEAD' with the two header values and the entry count, then one chunk
// per parameter named by its type code).  Object files keep an older form
// ('TPRC') whose parameter chunks lack the first field.
#include <cstdint>
#include <memory>

namespace Atlas {
class Strm_Stream;
}
struct ProcedureParameters;

// Nothing for a null set.
void WriteProcedureParameters(Atlas::Strm_Stream& s, const ProcedureParameters* set);
// Null when the body holds no 'HEAD'.  `withFirstField` is false for the
// older form.  A 'HEAD' count larger than the body can hold is a read error
// (Atlas::Strm_FormatErrorX).
std::unique_ptr<ProcedureParameters> ReadProcedureParameters(Atlas::Strm_Stream& s, std::uint32_t size,
                                                            bool withFirstField);
