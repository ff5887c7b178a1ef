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
// The main frame's drop target: while registered, files dragged from other
// programs may be dropped on the window, and its procedure queues each
// drop's files (kFilesDropped).
void FWRegisterDropTarget(std::uint64_t window);
void FWRevokeDropTarget(std::uint64_t window);

struct FWDocumentType {
  std::string extension;  // without the dot
  std::int32_t iconIndex = 0;
  std::string description;
};

// The picture of an icon index, as PNG.
struct FWDocumentIcon {
  std::int32_t index = 0;
  int size = 0;  // pixels of each side
  std::vector<std::uint8_t> png;
};

// The program's document types: 'STR#' 2110 of the resource file, string 1
// the count N, then for type k strings 2 + 3k (extension with its dot),
// 3 + 3k (icon index) and 4 + 3k (description).  Empty without the list.
std::vector<FWDocumentType> FWReadDocumentTypes();
// The icons of the types' indexes: the square 'argb' picture 2110 + index of
// the resource file; indexes without one are left out.
std::vector<FWDocumentIcon> FWReadDocumentIcons(const std::vector<FWDocumentType>& types);

// Writes, under `dataHome`, the shared-MIME package "mime/packages/<b>.xml"
// (a type "application/x-<b>-<e>" per extension with its description, glob
// and icon "<b>-<icon index>" when that icon is given), the icons as
// "icons/hicolor/<n>x<n>/mimetypes/<b>-<index>.png" and the desktop entry
// "applications/<b>.desktop" starting `program` with the files ("%F").
// Only files whose bytes changed are written (whole, in place of the old
// one); answers whether any was.
bool FWWriteDocumentTypeRegistration(const std::vector<FWDocumentType>& types, const std::vector<FWDocumentIcon>& icons,
                                     const std::string& baseName, const std::string& displayName,
                                     const std::string& program, const std::string& dataHome);
// At the first pump: registers the types read from the resource file under
// $XDG_DATA_HOME (else ~/.local/share) and, when anything changed, starts
// the tools that update the desktop's databases when they are installed
// (the program goes on meanwhile).  Failures are ignored.
void FWRegisterDocumentTypes();
// Waits for the tools the registration started, so that none outlives the
// program; the platform interface's stop calls it.
void FWWaitForRegistrationTools();

// A desktop entry's Exec argument: quoted, with '"', '`', '$' and '\'
// escaped by a backslash, and '%' doubled.
std::string FWQuoteDesktopExecArgument(const std::string& path);
