#pragma once
// Rendering through the renderer process Rezaro_64: the front end creates
// the shared block and its semaphore, starts the process (or, with "WAIT",
// finds one started by hand), serves its requests until 'ENDR' and watches
// that it lives.  Every wait on the process is cut into 100 ms slices in
// which the window is served, so Quit and the slave's abort always reach it.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Radeda {

// Link errors, stored in the record's error fields by SetBridgeError.
enum LinkError : std::int32_t {
  kLinkCannotRun = -103,
  kLinkCannotTerminate = -104,
  kLinkCrashed = -105,
  kLinkNoSharedMemory = -106,
  kLinkNoView = -107,
  kLinkSemaphoreCreate = -111,
  kLinkSemaphoreOpen = -112,
  kLinkNoControlFile = -113,
  kLinkCloseHost = -114,
  kLinkCloseClient = -115,
};

// A failure that the render reports as "An OS exception occurred inside
// Radeda.": the process went before it attached, or a host command raised.
struct Camera64Exception : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The record's error fields for a link error: number -1, module the code,
// kind -2, the code's text.  Answers the code.
std::int32_t SetBridgeError(unsigned char* record, std::int32_t code, int systemError = 0,
                            const std::string& name = {});

// Renders the record's control file with Rezaro_64 (beside this program, run
// in the renderer folder): 1 when the link ran to its end (the outcome is in
// the record), else a link error code.  Raises Camera64Exception.
std::int32_t RunCamera64(unsigned char* record);

// The ticker's watchdog: false when the process of a running link has gone
// (the link is then marked crashed and its waiting host woken).
bool CheckClient64Alive();

// The command line asked to wait for a renderer process started by hand.
void SetWaitForClient(bool wait);

// The program beside this one, and the folder (with its '/') the process
// runs in and its shared objects are named after.
std::string Camera64Executable();
std::string Camera64Folder();

}  // namespace Radeda
