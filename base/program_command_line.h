#pragma once
// The command line every program of the suite shares: "--help" prints the
// program's usage and "--version" the suite's version on standard output
// (status 0); a wrong command line gets one line and the usage on standard
// error (status 2).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct ProgramCommandLine {
  std::string name;       // as the user types it
  std::string synopsis;   // what follows the name, e.g. "[OPTION]... [FILE]..."
  std::string purpose;    // one sentence
  std::vector<std::pair<std::string, std::string>> options;  // option, what it does
  std::vector<std::pair<int, std::string>> exitStatuses;     // status, when
  std::string example;    // one command, without the name's folder
};

constexpr int kCommandLineErrorStatus = 2;

std::string SuiteVersion();
void PrintProgramUsage(std::FILE* out, const ProgramCommandLine& line);

// 0 after printing for "--help" or "--version" among the arguments (before a
// "--" that ends the options); -1 when neither is there.
int AnswerStandardOptions(int argc, char** argv, const ProgramCommandLine& line);

// For a program whose only options are the two above: argv[0] and the
// operands (files), the "--" that ends the options left out.  An argument
// before that "--" that starts with '-' (other than "-" itself) is an option
// the program does not know: false, with it in `unknown`.
bool CommandLineOperands(int argc, char** argv, std::vector<char*>& operands, std::string& unknown);

// "<name>: <problem>", then the usage, on standard error; the status to
// exit with.
int CommandLineError(const ProgramCommandLine& line, const std::string& problem);
