#pragma once
// The renderer's callbacks to the plug-ins it runs.  FlareHost serves the
// lens-flare plug-ins: it looks the code up in its table and answers in the
// block (0 done, 1 no memory, 2 not in the table, 3 a block too small or not
// valid, 4 the job is aborted).  The model table shares the memory handlers.
#include <cstdint>
#include <span>

#include "plugins/abi/plugin_records.h"
#include "renderer/services/math/Matrix.h"

struct UFFileRec;

// A flare plug-in's refcon: the light's flare-plug-in record, which begins
// with the header values of the plug-in's calls.
struct FlarePluginContext {
  PlugInCallHeader header{};
  const UFFileRec* file = nullptr;  // the plug-in, named in reports
};

std::int32_t FlareHost(std::uint32_t code, std::uint32_t size, void* block);

// A callback's table: the first entry with the code runs.
struct CallbackHandler {
  std::uint32_t code;
  std::int32_t (*run)(std::uint32_t size, void* block);
};
const CallbackHandler* FindCallbackHandler(std::span<const CallbackHandler> table, std::uint32_t code);
// The dispatch of both callbacks: 4 while the job is aborted (whatever the
// code), 2 for a code not in the table, 3 for a null record.
std::int32_t RunCallback(std::span<const CallbackHandler> table, std::uint32_t code, std::uint32_t size, void* block);

// The handlers both tables hold: 'CREA', 'FREE', 'MMAL' and 'MFRE' (blocks
// of the temporary list), 'STAT', and 'ORES' and 'CRES' (which succeed and
// do nothing for a record with a refcon).
std::int32_t DoCreator(std::uint32_t size, void* block);
std::int32_t DoFree(std::uint32_t size, void* block);
std::int32_t DoMemMalloc(std::uint32_t size, void* block);
std::int32_t DoMemFree(std::uint32_t size, void* block);
std::int32_t DoStatus(std::uint32_t size, void* block);
std::int32_t DoResourceStub(std::uint32_t size, void* block);
// 'ALOC' on the header values a refcon holds; the record is at least 40
// bytes.  The record receives the header's blocks.
std::int32_t ResizeCallBlocks(HostAllocBlock* record, PlugInCallHeader* header);

// 'PMAL' and 'PFRE' of the model table: blocks of the general list.
std::int32_t DoPermMalloc(std::uint32_t size, void* block);
std::int32_t DoPermFree(std::uint32_t size, void* block);

// A matrix as the plug-in records carry it: 16 doubles, row by row; with
// rotationOnly the translation is left out (row 3 and column 3 zero but
// the corner, which is 1).
void CopyRecordMatrix(const Matrix4& m, double out[16], bool rotationOnly = false);

// Releases the 'MMAL' blocks a plug-in run left, and forgets them.
void ReleasePluginTempBlocks();
// Forgets the 'PMAL' blocks (their list is released with the frame).
void ForgetPluginPermBlocks();
