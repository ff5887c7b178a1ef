/*
 * Keeps one error state for the whole process and turns failure reports into a single recorded
 * message. The reporters build their text in a local string, mostly through Report and
 * UEDescribeError, and hand it to Record, which keeps the first one and raises the abort flag.
 * Later reports are dropped until UEInitialize or UESetAborted(false) lowers that flag. UEGetError
 * copies the record out under the same lock, and the UFDescribe functions supply file names for
 * the texts.
 */
#include "renderer/services/errors/UError.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "renderer/Source/StatusReport.h"
#include "renderer/services/files/UFile.h"

namespace {

struct ErrorState {
  // Atomic so that loops can poll it without the lock. Relaxed order is enough: Record raises it
  // while holding the lock, so a thread that sees it set by Record and then calls UEGetError waits
  // for the finished record.
  std::atomic<bool> abort{false};
  std::atomic<bool> quiet{false};
  // The recorded error; written only under the lock, together with the abort test.
  std::mutex lock;
  std::int32_t kind = 0;
  ModuleTag tag = 0;
  std::int32_t code = 0;
  PString text{};
};

// A function-local static is built on first use, under the language's own thread guard, so reports
// work even before main or from several threads at once.
ErrorState& State() {
  static ErrorState state;
  return state;
}

void AppendC(unsigned char* text, const char* c) {
  PString tmp;
  PStrCToP(c, tmp);
  PStrAppend(text, tmp);
}

void Record(const unsigned char* text, std::int32_t kind, ModuleTag tag, std::int32_t code) {
  ErrorState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Tested under the lock: of two threads failing together, the second finds the flag already set
  // and cannot overwrite the first one's text.
  if (s.abort.load(std::memory_order_relaxed)) return;
  // A quiet report leaves the older kind, tag, code and text in place, so a raised abort flag does
  // not prove that the record belongs to the latest failure.
  if (!s.quiet.load(std::memory_order_relaxed)) {
    PStrCpy(s.text, text);
    s.kind = kind;
    s.tag = tag;
    s.code = code;
  }
  s.abort.store(true, std::memory_order_relaxed);
}

void Report(const char* headline, ModuleTag tag, std::int32_t code, const char* label, std::int64_t number,
            const char* fileLabel, const UFFileRec* file, std::int32_t kind) {
  PString text;
  PStrCToP(headline, text);
  // With tag 0 this replaces the headline instead of extending it; the label, number and file are
  // appended after it in both cases, so the order of these calls matters.
  UEDescribeError(text, tag, code);
  AppendC(text, label);
  PStrAppend(text, PStrNum(number));
  if (file) {
    AppendC(text, fileLabel);
    PStrAppend(text, UFDescribe(file));
  }
  Record(text, kind, tag, code);
}

// Several codes share a text, and a code without a case, such as 2, gets the default.
// UEDescribeError appends the number, which still tells 9, 10 and 11 apart.
const char* FixedUserText(std::int32_t code) {
  switch (code) {
    case 1:
    case 3:
      return "This version of Radeda is not compatible with the version of the control file.  Please re-install "
             "Radeda.";
    case 4:
      return "A file with an unknown format has been selected.  This problem can be solved by converting the file "
             "to Tarnwell file format.";
    case 5:
      return "A QuickTime codec does not exist on this computer for the specified compression.  Please install the "
             "latest version of QuickTime on this computer.";
    case 6:
      return "A QuickTime codec does not exist on this system to compress this PICT file.  Please install the "
             "latest version of QuickTime on this computer.";
    case 7:
      return "The version of QuickTime is too old.  Please install the latest version of QuickTime on this "
             "computer.";
    case 8:
      return "QuickTime is not installed on this computer.  Please install the latest version of QuickTime on this "
             "computer.";
    case 9:
    case 10:
    case 11:
      return "QuickTime is not installed correctly on this computer.  Please re-install the latest version of "
             "QuickTime on this computer.";
    case 12:
      return "A map file was too large to be read into memory.  Converting the file to Tarnwell format will use "
             "less memory.";
    case 13:
      return "$Program$ map specified but there is no program source for this effect.  Please disable the map or "
             "use a different video source.";
    case 14:
      return "$Preview$ map specified but there is no preview source for this effect.  Please disable the map or "
             "use a different video source.";
    case 15:
      return "$Aux1$ map specified but there is no aux1 source for this effect.  Please disable the map or use a "
             "different video source.";
    default:
      return "An unknown internal error has been reported.";
  }
}

}  // namespace

void UEInitialize() {
  ErrorState& s = State();
  // Holding the lock keeps a concurrent Record from landing between these stores and leaving a
  // half-cleared error.
  std::lock_guard<std::mutex> guard(s.lock);
  s.abort.store(false);
  s.quiet.store(false);
  s.kind = 0;
  s.tag = 0;
  s.code = 0;
  s.text[0] = 0;
}

bool UEAborted() { return State().abort.load(std::memory_order_relaxed); }
// Changes the flag only. Lowering it keeps the old record readable, but lets the next report
// replace it.
void UESetAborted(bool aborted) { State().abort.store(aborted, std::memory_order_relaxed); }
bool UEQuiet() { return State().quiet.load(std::memory_order_relaxed); }
void UESetQuiet(bool quiet) { State().quiet.store(quiet, std::memory_order_relaxed); }

void UEGetError(UEErrorRecord* out) {
  ErrorState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  out->kind = s.kind;
  out->tag = s.tag;
  out->code = s.code;
  PStrCpy(out->text, s.text);
}

void UEDescribeError(unsigned char* text, ModuleTag tag, std::int32_t code) {
  if (tag != 0) {
    AppendC(text, "  Library: ");
    PStrAppend(text, PStrType(tag));
  } else {
    // PStrCToP starts the string afresh, where AppendC would extend it. Code 7 thus ends as the
    // text about an old QuickTime followed by "  Error ID: 7".
    PStrCToP(FixedUserText(code), text);
  }
  AppendC(text, "  Error ID: ");
  PStrAppend(text, PStrNum(code));
}

void UEInternalError(ModuleTag tag, std::int32_t code, std::int32_t value, const UFFileRec* file) {
  Report("An internal error has been detected.", tag, code, "  Error value: ", value, "  File: ", file,
         kUEInternal);
}

void UEMemoryError(ModuleTag tag, std::int32_t code, std::int64_t size, const UFFileRec* file) {
  UpdateFreeMemoryInfo();
  Report("This application ran out of memory.", tag, code, "  Allocation size: ", size, "  File: ", file,
         kUEMemory);
}

void UESystemError(ModuleTag tag, std::int32_t code, std::int32_t number, const UFFileRec* file) {
  Report("A system API function has returned an unexpected error number.", tag, code, "  Error number: ", number,
         "  File: ", file, kUESystem);
}

// Builds its text without Report because the description has to stand between the error number and
// the plug-in's name. A null description leaves its label with nothing after it.
void UEPluginError(ModuleTag tag, std::int32_t code, std::int32_t number, const unsigned char* description,
                   const UFFileRec* plugin) {
  PString text;
  PStrCToP("A plug-in or shader error has been detected.", text);
  UEDescribeError(text, tag, code);
  AppendC(text, "  Error number: ");
  PStrAppend(text, PStrNum(number));
  AppendC(text, "  Error description: ");
  if (description) PStrAppend(text, description);
  if (plugin) {
    AppendC(text, "  Plug-in: ");
    PStrAppend(text, UFDescribe(plugin));
  }
  Record(text, kUEPlugin, tag, code);
}

// Tag and code go into the record only; the text does not mention them, since UEDescribeError is
// not called.
void UECustomError(ModuleTag tag, std::int32_t code, const unsigned char* message, const UFFileRec* file) {
  PString text;
  PStrCpy(text, message);
  if (file) PStrAppend(text, UFDescribe(file));
  Record(text, kUEInternal, tag, code);
}

unsigned char* UFDescribe(const UFFileRec* file) {
  unsigned char* r = PStrNext();
  if (!file) return r;
  // The name is preferred and the path is the fallback; a record with neither returns the
  // temporary just as PStrNext gave it.
  const char* message = file->name ? file->name : file->path;
  if (!message) return r;
  std::size_t len = std::strlen(message);
  if (len <= static_cast<std::size_t>(kPStrMax)) return PStrCToP(message, r);
  // Keep the start of the message path and the record's last path component.
  const char* path = file->path ? file->path : "";
  const char* slash = std::strrchr(path, '/');
  const char* last = slash ? slash + 1 : path;
  std::size_t n = std::strlen(last);
  if (n > static_cast<std::size_t>(kPStrMax)) n = kPStrMax;
  // No room is left for the three dots and a piece of the start, so the message is simply cut. It
  // is longer than kPStrMax here, so the copy stays inside it.
  if (n > 252) {
    std::memcpy(r + 1, message, kPStrMax);
    r[0] = kPStrMax;
    return r;
  }
  // Start, dots and last component add up to 255: a component of 12 characters leaves 240 for the
  // start, and 240 + 3 + 12 = 255.
  std::size_t head = 252 - n;
  std::memcpy(r + 1, message, head);
  std::memcpy(r + 1 + head, "...", 3);
  std::memcpy(r + 1 + head + 3, last, n);
  r[0] = kPStrMax;
  return r;
}

// On return capacity holds the size the full text needs, zero included, even if the text was cut.
// For "map.tif" and a capacity of 5 the buffer gets "map." and capacity becomes 8. A null buffer
// or a capacity of 0 only asks for the size.
void UFDescribeC(const UFFileRec* file, std::int32_t which, char* buffer, std::uint32_t* capacity) {
  const char* s = nullptr;
  if (file) s = which ? file->name : file->path;
  std::uint32_t length = s ? static_cast<std::uint32_t>(std::strlen(s)) : 0;
  // The test for 0 also protects the unsigned subtraction below, which would wrap to a huge
  // length.
  if (*capacity != 0 && buffer) {
    std::uint32_t n = length < *capacity - 1 ? length : *capacity - 1;
    if (n) std::memcpy(buffer, s, n);
    buffer[n] = '\0';
  }
  *capacity = length + 1;
}
