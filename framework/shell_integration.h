#pragma once
// Documents from outside the program: the command line, open commands from
// a later start of the program (over the instance socket), files dropped on
// the main frame, and the registration of the document types with the
// desktop.  All of them end in the run loop's open queue.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "[Open(path)]", the word in any case: command 0 and the path, unchanged.
// False for anything else (no opening bracket, an empty path, no ")]").
bool FWParseDDECommand(std::string_view text, std::int32_t& command, std::string& argument);
// Queues the document of an open command; false (and nothing queued) when
// the text does not parse or its path is not absolute or holds a NUL.
bool FWExecuteDDECommand(std::string_view text);
// The open command a later start sends for one document.
std::string FWMakeOpenCommand(const std::string& path);

// The main frame's part: open commands from later starts are queued while
// it lives (single_instance.cpp keeps the switch).
void FWStartOpenCommands();
void FWStopOpenCommands();

// The local files of a text/uri-list, in the order listed: "file://" URIs
// with an empty or "localhost" host, percent-decoded; comments, other
// schemes and hosts are left out.
std::vector<std::string> FWParseURIList(std::string_view list);
// Queues the local files of a drop on the main frame.
void FWQueueDroppedURIs(std::string_view list);

struct FWDocumentType {
  std::string extension;  // without the dot
  std::int32_t iconIndex = 0;
  std::string description;
};

// The program's document types: 'STR#' 2110 of the resource file, string 1
// the count N, then for type k strings 2 + 3k (extension with its dot),
// 3 + 3k (icon index) and 4 + 3k (description).  Empty without the list.
std::vector<FWDocumentType> FWReadDocumentTypes();

// Writes, under `dataHome`, the shared-MIME package "packages/<b>.xml" (a
// type "application/x-<b>-<e>" per extension with its description and glob)
// and the desktop entry "applications/<b>.desktop" starting `program` with
// the files ("%F").  Only files whose text changed are written (whole, in
// place of the old one); answers whether any was.
bool FWWriteDocumentTypeRegistration(const std::vector<FWDocumentType>& types, const std::string& baseName,
                                     const std::string& displayName, const std::string& program,
                                     const std::string& dataHome);
// At the first pump: registers the types read from the resource file under
// $XDG_DATA_HOME (else ~/.local/share) and, when anything changed, updates the desktop's databases
// when their tools are installed.  Failures are ignored.
void FWRegisterDocumentTypes();

// A desktop entry's Exec argument: quoted, with '"', '`', '$' and '\'
// escaped by a backslash, and '%' doubled.
std::string FWQuoteDesktopExecArgument(const std::string& path);
