#pragma once
// INI text files read and written against a schema the caller declares
// first: each section and key the program understands has a value kind, the
// reader fills the declared entries and reports what does not fit through
// OnError.  The whole content also has a compact stream form that project
// files keep.
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"

namespace Atlas {
class Strm_Stream;
}

enum INIValueKind : std::int32_t {
  kINIText = 1,
  kINIQuotedText = 2,
  kINIInteger = 3,
  kINISwitch = 4,
  kINIReal = 5,
  kINIColor = 6,
};

// Flag bits of sections and entries.
inline constexpr std::uint32_t kINIRead = 1u << 0;  // from a file, a default or the stream form
inline constexpr std::uint32_t kINISet = 1u << 1;   // by a setter or TakeValuesFrom

// Problems the reader reports, with the line they are on.
enum INIProblem : std::int32_t {
  kINIKeyBeforeSection = 1,
  kINISectionTwice = 2,
  kINIUnknownSection = 3,
  kININoEquals = 4,
  kINIUnknownKey = 5,
  kINIBadValue = 6,
  kINIKeyTwice = 7,
  kINILineTooLong = 8,
};

struct INIKeyDescriptor {
  const char* key;
  std::int32_t kind;
  const char* defaultText;  // null for none
};

inline void SetFlagBits(std::uint32_t& flags, std::uint32_t bits) { flags |= bits; }

class CINIEntry {
 public:
  CINIEntry(std::string key, std::int32_t kind) : key_(std::move(key)), kind_(kind) {}

  // Takes the text as the value of the entry's kind; sets kINIRead when it
  // fits.  legacyQuotes: see StripQuotes.
  bool ParseValue(const std::string& text, bool legacyQuotes = false);
  std::string FormatValue() const;
  // The comment lines and "key = value", each line ended with CR LF.
  void WriteText(std::string& out) const;
  void WriteState(Atlas::Strm_Stream& s) const;
  void ReadValue(Atlas::Strm_Stream& s);

  // Each ignores an entry of another kind and sets kINISet when it applies.
  void SetText(const std::string& text);
  void SetInteger(std::int32_t value);
  void SetReal(double value);
  void SetColor(int red, int green, int blue);

  int Red() const { return integer_ & 0xFF; }
  int Green() const { return integer_ >> 8 & 0xFF; }
  int Blue() const { return integer_ >> 16 & 0xFF; }
  bool HasValue() const { return (flags_ & (kINIRead | kINISet)) != 0; }
  void ClearFlags(std::uint32_t bits) { flags_ &= ~bits; }
  void SetFlags(std::uint32_t bits) { SetFlagBits(flags_, bits); }

  std::uint32_t Flags() const { return flags_; }
  const std::string& Key() const { return key_; }
  std::int32_t Kind() const { return kind_; }
  const std::string& Text() const { return text_; }
  double Real() const { return real_; }
  std::int32_t Integer() const { return integer_; }
  std::vector<std::string>& Comments() { return comments_; }

 private:
  friend class CFileINI;
  friend class CINISection;
  std::uint32_t flags_ = 0;
  std::string key_;
  std::int32_t kind_;
  std::string text_;
  double real_ = 0;
  std::int32_t integer_ = 0;
  std::vector<std::string> comments_;
};

class CINISection {
 public:
  explicit CINISection(std::string name) : name_(std::move(name)) {}

  CINIEntry* FindEntry(const std::string& key);
  // An entry of that key is reset in place to a fresh one; else one is
  // appended.  Entries keep their addresses while others are added.
  CINIEntry* AddEntry(const std::string& key, std::int32_t kind);
  // On the section and on every entry.
  void SetFlags(std::uint32_t bits);
  void ClearFlags(std::uint32_t bits);
  std::int32_t EntryIndex(const CINIEntry* entry) const;
  void WriteText(std::string& out) const;
  void WriteState(Atlas::Strm_Stream& s) const;
  void ReadState(Atlas::Strm_Stream& s);

  std::uint32_t Flags() const { return flags_; }
  const std::string& Name() const { return name_; }
  std::deque<CINIEntry>& Entries() { return entries_; }
  const std::deque<CINIEntry>& Entries() const { return entries_; }
  std::vector<std::string>& Comments() { return comments_; }

 private:
  friend class CFileINI;
  std::deque<CINIEntry> entries_;
  std::uint32_t flags_ = 0;
  std::string name_;
  std::vector<std::string> comments_;
};

class CFileINI {
 public:
  explicit CFileINI(const char* path = nullptr) : path_(path ? path : "") {}
  virtual ~CFileINI() = default;

  // Told of a problem at LineNumber(); true stops Read.  Base: skip it.
  virtual bool OnError(std::int32_t code);
  // Entries and sections the schema lacks; a created section must already
  // be in the file's list.  Base: none.
  virtual CINIEntry* CreateEntry(const std::string& key);
  virtual CINISection* CreateSection(const std::string& name);

  void Clear();
  CINISection* FindSection(const std::string& name);
  std::int32_t FindSectionIndex(const std::string& name) const;
  bool IsSectionRead(const std::string& name);
  CINIEntry* FindEntry(const std::string& section, const std::string& key);
  CINISection* AddSection(const std::string& name);
  CINISection* DeclareSection(const std::string& name, const INIKeyDescriptor* keys, std::int32_t count);
  // A copy of the section under the name (empty for null), its and its
  // entries' read and set bits clear.
  CINISection* AppendSectionCopy(const CINISection& section, const char* name);

  // A file that cannot be opened reads as an empty one (true, nothing
  // marked read).
  bool Read();
  // Through a safe save: false keeps the file as it was.
  bool Write();
  // The file as text, CR LF after every line.
  std::string Text() const;

  void WriteState(Atlas::Strm_Stream& s) const;
  // Lengths and counts are held to what the stream holds: one that does not
  // fit raises FS_EndOfDataX before anything is allocated for it.
  void ReadState(Atlas::Strm_Stream& s);

  void TakeValuesFrom(CFileINI& other);
  void FindSectionsByPrefix(const std::string& prefix, std::vector<std::int32_t>& indexes) const;

  void SetLocation(const Atlas::FS_Locator& locator) { path_ = locator.PathString(); }
  void GetLocation(Atlas::FS_Locator& out) const { out.SetFromPath(path_.c_str()); }
  void FolderLocation(Atlas::FS_Locator& out) const;
  std::string FileName() const;
  const std::string& Path() const { return path_; }

  std::int32_t LineNumber() const { return lineNumber_; }
  std::deque<CINISection>& Sections() { return sections_; }
  std::vector<std::string>& Comments() { return comments_; }

 private:
  // The section header of the line (name between the brackets).
  bool ReadHeader(const std::string& name, bool* skipping);
  // A key line; answers the problem, 0 for none, and false through stop.
  std::int32_t ReadKeyLine(bool legacyQuotes, bool* stop);
  // The lines of an opened file, as Read answers.
  bool ReadLines(std::istream& in);

  std::string path_;
  std::deque<CINISection> sections_;
  std::vector<std::string> comments_;
  std::int32_t lineNumber_ = 0;
  CINISection* current_ = nullptr;
  std::string line_, key_, value_;
};
