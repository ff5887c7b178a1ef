#pragma once
// Programs of the farm started by the tests and the benchmark, each in
// folders, environment and ports of its own: the manager and slave programs
// beside the stand-in front end, their output read line by line.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace control_test {

class FarmProgram {
 public:
  // Raises std::runtime_error when the program cannot be started.  With an
  // error file, standard error goes there.
  FarmProgram(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env, const std::string& errorFile = "");
  // A program still running is killed.
  ~FarmProgram();
  FarmProgram(const FarmProgram&) = delete;
  FarmProgram& operator=(const FarmProgram&) = delete;

  // Reads lines until one begins with the text; false at the end of the
  // output or after two minutes without it.
  bool WaitForLine(const std::string& start);
  bool Saw(const std::string& line) const;
  // The exit status, -1 for a program ended by a signal.
  int Wait();
  void Signal(int signal);
  std::vector<std::string> lines;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string buffer_;
};

// A machine: its folders, its program beside the stand-in front end, and a
// port (for a slave, where it listens; for the manager, its block's key).
struct FarmMachine {
  std::string root;
  std::string program;
  std::uint16_t port = 0;
  std::map<std::string, std::string> env;
};

// Makes the machine's folders under `root` (its home, settings, data and
// cache) and stores a port of this process's own in its slave preferences.
FarmMachine MakeFarmFolders(const std::string& root);
// The machine's folders, with its program copied beside the stand-in front
// end.
FarmMachine MakeFarmMachine(const std::string& root, const std::string& programName, const char* programPath,
                            const char* stubPath);
// The frames the machine's stand-in front end rendered, in order.
std::vector<std::string> CountedFrames(const FarmMachine& m);

}  // namespace control_test
