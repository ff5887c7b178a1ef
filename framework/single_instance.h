#pragma once
// One running instance per program and user: a lock file held for the
// life of the process, and beside it a socket on which later starts hand
// their command to the first instance.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// True when another instance of the program named `longName` runs: this
// start then handed it an open command for each of `documents` and
// "activate", and should end without a window.  False
// when this process is the first: it holds the lock from now on and listens
// on the program's socket.
bool FWIsAlreadyRunning(const char* longName, const std::vector<std::string>& documents = {});

// The file name stem of the lock and the socket: the long name with every
// character but letters, digits, '.', '-' and '_' turned into '_'.
std::string FWInstanceName(const char* longName);
// The folder of the lock and the socket: $XDG_RUNTIME_DIR, else a 0700
// folder of the user's own under the temporary folder.  Empty when neither
// can be had.
std::string FWInstanceFolder();

// Sends one command text to the running instance's socket, retrying for
// about `retryMs` while it is still starting; false when none answers or
// it does not read what is sent.
bool FWSendInstanceCommand(const char* longName, const std::string& command, int retryMs = 2000);

// What the first instance does with a command a later start sent.  The
// default handles "activate": the main frame is restored, raised and made
// active; while open commands are on (the main frame lives), any other
// command is taken as an open command.  Every command is then also given to
// the handler set here.
void FWSetInstanceCommandHandler(std::function<void(const std::string& command)> handler);
void FWHandleInstanceCommand(const std::string& command);

// The listening socket, for the run loop to watch; -1 when not listening.
int FWInstanceSocket();
// Accepts waiting connections and reads what they sent, without blocking;
// each connection's text is handled once its sender has finished.  Called
// when the socket or a connection can be read.
void FWServiceInstanceSocket();
// Stops listening and releases the lock (for tests; a program holds both
// until it ends).
void FWEndSingleInstance();

// The longest command text; a longer one is refused.
inline constexpr std::size_t kFWMaxInstanceCommand = 64 * 1024;
