/*
 * Answers the two standard options, sorts out operands and reports command-line mistakes from one
 * ProgramCommandLine description. AnswerStandardOptions belongs first, because CommandLineOperands
 * skips "--help" and "--version" without acting on them. None of these functions ends the program;
 * the caller exits with the status returned.
 */
#include "base/program_command_line.h"

#include <algorithm>
#include <cstring>

#ifndef SUITE_VERSION
#error "SUITE_VERSION comes from the build"
#endif

std::string SuiteVersion() { return SUITE_VERSION; }

void PrintProgramUsage(std::FILE* out, const ProgramCommandLine& line) {
  std::fprintf(out, "Usage: %s %s\n%s\n", line.name.c_str(), line.synopsis.c_str(), line.purpose.c_str());
  // The widest option is measured first so that the meanings line up in one column.
  std::size_t width = 0;
  for (const auto& [option, meaning] : line.options) width = std::max(width, option.size());
  if (!line.options.empty()) std::fprintf(out, "\nOptions:\n");
  for (const auto& [option, meaning] : line.options)
    std::fprintf(out, "  %-*s  %s\n", int(width), option.c_str(), meaning.c_str());
  if (!line.exitStatuses.empty()) std::fprintf(out, "\nExit status:\n");
  for (const auto& [status, meaning] : line.exitStatuses) std::fprintf(out, "  %3d  %s\n", status, meaning.c_str());
  if (!line.example.empty()) std::fprintf(out, "\nExample:\n  %s\n", line.example.c_str());
}

int AnswerStandardOptions(int argc, char** argv, const ProgramCommandLine& line) {
  for (int i = 1; i < argc; ++i) {
    // Behind "--" even "--help" is an operand. Before it, the first standard option found wins,
    // whatever unknown options surround it.
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintProgramUsage(stdout, line);
      std::fflush(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", line.name.c_str(), SUITE_VERSION);
      std::fflush(stdout);
      return 0;
    }
  }
  return -1;
}

bool CommandLineOperands(int argc, char** argv, std::vector<char*>& operands, std::string& unknown) {
  // The entries are argv's own pointers, not copies. With argc 0 the list starts empty.
  operands.assign(argv, argv + (argc > 0 ? 1 : 0));
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    if (!optionsEnded && std::strcmp(argv[i], "--") == 0) {
      optionsEnded = true;
      continue;
    }
    // A lone "-" and an empty argument count as operands. After "--" so does "-x": the arguments
    // "--" and "-x" yield the operand "-x".
    if (!optionsEnded && argv[i][0] == '-' && argv[i][1] != 0) {
      if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "--version") == 0) continue;
      unknown = argv[i];
      return false;
    }
    operands.push_back(argv[i]);
  }
  return true;
}

int CommandLineError(const ProgramCommandLine& line, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", line.name.c_str(), problem.c_str());
  PrintProgramUsage(stderr, line);
  std::fflush(stderr);
  return kCommandLineErrorStatus;
}
