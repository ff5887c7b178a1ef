#pragma once
// The renderer's error reporting.  There are no exceptions: a module that
// meets a failure calls a reporter with its module tag and code; the first
// report of a job is recorded and sets the abort flag that every loop polls.
// Quiet mode lets a trial operation fail without being recorded.
#include <cstdint>

#include "base/fourcc.h"
#include "renderer/services/text/PString.h"

struct UFFileRec;

// Four-character code of the reporting module ("ANIO", "BFIO", ...); 0 selects
// the fixed user texts of UEDescribeError.
using ModuleTag = Atlas::FourCC;

// Which reporter recorded the error.
enum UEErrorKind : std::int32_t {
  kUENoError = 0,
  kUEInternal = -1,  // also the custom reporter
  kUESystem = -2,
  kUEMemory = -3,
  kUEPlugin = -4,
};

// A copy of the recorded error.
struct UEErrorRecord {
  std::int32_t kind;
  ModuleTag tag;
  std::int32_t code;
  PString text;
};

// Clears the whole state: both flags, kind, tag and code 0, text empty.
void UEInitialize();

// The abort flag: any thread may set it; every loop reads it.
bool UEAborted();
void UESetAborted(bool aborted);
// While the quiet flag is set, reports set the abort flag and record nothing.
bool UEQuiet();
void UESetQuiet(bool quiet);

void UEGetError(UEErrorRecord* out);

void UEInternalError(ModuleTag tag, std::int32_t code, std::int32_t value, const UFFileRec* file);
// Also asks status reporting to refresh its free-memory figure first.
void UEMemoryError(ModuleTag tag, std::int32_t code, std::int64_t size, const UFFileRec* file);
void UESystemError(ModuleTag tag, std::int32_t code, std::int32_t number, const UFFileRec* file);
void UEPluginError(ModuleTag tag, std::int32_t code, std::int32_t number, const unsigned char* description,
                   const UFFileRec* plugin);
// The caller's message as it stands, followed directly by the file's description.
void UECustomError(ModuleTag tag, std::int32_t code, const unsigned char* message, const UFFileRec* file);

// Rewrites text in place: appends library and error id for a tag, or replaces it
// by the fixed user text for tag 0.
void UEDescribeError(unsigned char* text, ModuleTag tag, std::int32_t code);

// The file's name for messages (a temporary), shortened in the middle to 255 characters.
unsigned char* UFDescribe(const UFFileRec* file);
// Copies the record's name (which != 0) or path into a C buffer; capacity is in/out.
void UFDescribeC(const UFFileRec* file, std::int32_t which, char* buffer, std::uint32_t* capacity);
