#pragma once
// The OpenMP wait policy a benchmark run had, for its label.  Frames and
// builds render in the benchmark's own process, whose policy is the
// environment's; the front end starts the renderer process passive.  The
// runtime's default spins waiting threads, which on a loaded machine take
// the cores from the threads that work, so thread ratios measured under it
// say more about the load than about the code.
#include <cstdlib>
#include <string>

inline std::string WaitPolicyLabel() {
  const char* policy = std::getenv("OMP_WAIT_POLICY");
  return std::string("OMP_WAIT_POLICY=") + (policy ? policy : "unset (threads spin)");
}
