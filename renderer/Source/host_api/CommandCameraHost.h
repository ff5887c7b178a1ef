#pragma once
// The host's answer to the requests the renderer process cannot carry out
// itself ('QTIM', 'CAPI', 'STMT', 'PLUG'), on the command record in the
// shared block.  After 'PLUG', 'QTIM' and 'STMT' the library's pending
// failure is copied into the reply's error fields.  A 'CAPI' of an unknown
// function raises HostApiUnknownCommand.
#include <cstdint>
#include <stdexcept>

std::int32_t CommandCameraHost(std::uint32_t command, unsigned char* commandRecord);
// The 'PLUG' branch alone.
std::int32_t PluginCommand(unsigned char* commandRecord);
// 'STMT': resolves the record's path with the file layer and tests the file.
void ResolvePathCommand(unsigned char* commandRecord);

struct HostApiUnknownCommand : std::runtime_error {
  HostApiUnknownCommand() : std::runtime_error("Unknown command") {}
};

// One forwarded host-API call on its call record: the host function's
// 32-bit result, 0 for one without a result, a reserved number, an argument
// that does not lie inside the record, or a function the program does not
// export.  Raises HostApiUnknownCommand for a number above 220.
std::int32_t HostAPI(unsigned char* callRecord);
// Number 152: the resource's bytes copied into the record.
std::int32_t TW_GetResource64(unsigned char* callRecord);
// How many names the binding has looked up so far (each at most once).
int HostApiLookups();
