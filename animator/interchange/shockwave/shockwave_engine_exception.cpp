/*
 * Maps engine failure codes to fixed texts and hands out the text stored in the exception.
 */
#include "animator/interchange/shockwave/shockwave_engine_exception.h"

// Never returns null, which lets the constructors build a std::string from the result directly.
// Code 0 and codes above 15 give "Undefined".
const char* ShockWaveEngineX::Message(std::int32_t code) {
  switch (code) {
    case 1: return "Unsupported";
    case 2: return "Out of memory";
    case 3: return "Invalid file specified";
    case 4: return "Invalid handle specified";
    case 5: return "Invalid pointer specified";
    case 6: return "Invalid range specified";
    case 7: return "Object already initialized";
    case 8: return "Object not initialized";
    case 9: return "Data is read only";
    case 10: return "Function was canceled";
    case 11: return "File write failed";
    case 12: return "File read failed";
    case 13: return "Resource not found";
    case 14: return "Subsystem (video card or other device) out of memory";
    case 15: return "Subsystem (video card or other device) failed";
    default: return "Undefined";
  }
}

// The pointer refers to the exception's own string and is valid only while that object lives.
const char* ShockWaveEngineX::what() const noexcept { return text_.c_str(); }
