// Rezaro_64: the renderer as its own process, started and served by Radeda.
#include "base/program_command_line.h"
#include "renderer/process/HostLink.h"

// Answers the standard options, refuses any other argument, and otherwise leaves the whole run to
// RendererProcessMain, whose result becomes the exit status.
int main(int argc, char** argv) {
  const ProgramCommandLine commandLine{
      "Rezaro_64",
      "[OPTION]",
      "The renderer as a process of its own: Radeda starts it in the renderer folder for each render and serves "
      "it; it is not run by hand.",
      {{"--help", "print this help and exit"}, {"--version", "print the version and exit"}},
      {{0, "the render it was started for ended"},
       {kCommandLineErrorStatus, "the command line was wrong"},
       {255, "no Radeda started it (run Radeda instead)"}},
      "Radeda job.ccn"};
  if (AnswerStandardOptions(argc, argv, commandLine) == 0) return 0;
  // Only the first argument is named in the message, and its first character alone decides the
  // wording: "-x" is an unknown option, "job.ccn" an unexpected argument.
  if (argc > 1)
    return CommandLineError(commandLine, std::string(argv[1][0] == '-' ? "unknown option " : "unexpected argument ") +
                                             argv[1]);
  return RendererProcessMain();
}
