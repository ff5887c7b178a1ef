#pragma once
// The renderer process as a process: finding one of this installation that
// works in the renderer folder, starting one, and ending it.
#include <cstdint>
#include <string>

namespace Radeda {

// A running process of the executable whose working folder is `folder`
// (this user's renderer folder); 0 when none.
std::int32_t FindCamera64Process(const std::string& executable, const std::string& folder);
// Ends a leftover process of an earlier run: looks up to three times a
// second apart, then ends what is still there.  True when none is left.
bool TerminateStaleCamera64(const std::string& executable, const std::string& folder);
// Starts the executable without arguments in `folder`, its standard output
// and error inherited, with OMP_WAIT_POLICY=PASSIVE added to the environment
// unless it names a policy; 0 (pid set) or -1.
int StartCamera64Process(const std::string& executable, const std::string& folder, std::int32_t* pid);
// Whether a child has ended; reaps it when it has.
bool ChildEnded(std::int32_t pid);
// Ends the process at once; a child of this program is reaped.
void EndCamera64Process(std::int32_t pid, bool child);

}  // namespace Radeda
