#include "animator/materials/ibl/ini/ini_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "animator/materials/ibl/ini/ini_text.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_stream.h"

namespace {

std::uint32_t BytesLeft(Atlas::Strm_Stream& s) { return s.GetSize() - s.GetPosition(); }

// A count read from a stream whose every item takes at least itemBytes.
std::int32_t ReadCount(Atlas::Strm_Stream& s, std::uint32_t itemBytes) {
  const auto n = std::int32_t(Atlas::Strm_Read32(s));
  if (n < 0 || std::uint64_t(n) * itemBytes > BytesLeft(s)) throw Atlas::FS_EndOfDataX();
  return n;
}

bool IsTextKind(std::int32_t kind) { return kind == kINIText || kind == kINIQuotedText; }
bool IsIntegerKind(std::int32_t kind) { return kind == kINIInteger || kind == kINISwitch || kind == kINIColor; }

// Whether every line of the file is valid UTF-8; lines never split a
// character, as line ends are single bytes.
bool FileIsUTF8(std::istream& in) {
  std::string line;
  for (INILine got; (got = ReadTrimmedLine(in, &line)) != INILine::kEnd;)
    if (got == INILine::kLine && !IsValidUTF8(line)) return false;
  return true;
}

}  // namespace

// Entries.

bool CINIEntry::ParseValue(const std::string& text, bool legacyQuotes) {
  text_ = text;
  bool fits = false;
  switch (kind_) {
    case kINIText: fits = true; break;
    case kINIQuotedText: fits = StripQuotes(text_, legacyQuotes); break;
    case kINIInteger:
    case kINISwitch:
      fits = ParseInteger(text_, &integer_, 10);
      if (fits) real_ = integer_;
      if (kind_ == kINISwitch && integer_ != 0 && integer_ != 1) fits = false;
      break;
    case kINIReal:
      fits = ParseReal(text_, &real_);
      if (fits) integer_ = std::isfinite(real_) && std::fabs(real_) < 2147483648.0 ? std::int32_t(real_) : 0;
      break;
    case kINIColor: fits = ParseColor(text_, &integer_); break;
    default: break;
  }
  if (fits) SetFlagBits(flags_, kINIRead);
  return fits;
}

std::string CINIEntry::FormatValue() const {
  switch (kind_) {
    case kINIText: return OnOneLine(text_);
    case kINIQuotedText: return "\"" + OnOneLine(text_) + "\"";
    case kINIInteger:
    case kINISwitch: return FormatC("%ld", long(integer_));
    case kINIReal: {
      // A whole number keeps a decimal place ("2.0"); others ten digits, so
      // that a saved angle or direction reads back as it was.
      const bool whole = std::isfinite(real_) && std::fabs(real_) < 9.2e18 && double(std::int64_t(real_)) == real_;
      return FormatC(whole ? "%.1f" : "%.10g", real_);
    }
    case kINIColor:
      return FormatC("%ld", long(Red())) + "," + FormatC("%ld", long(Green())) + "," + FormatC("%ld", long(Blue()));
    default: return std::string();
  }
}

void CINIEntry::WriteText(std::string& out) const {
  WriteCommentLines(out, comments_);
  out += key_ + " = " + FormatValue() + "\r\n";
}

void CINIEntry::WriteState(Atlas::Strm_Stream& s) const {
  WriteCountedText(s, key_);
  Atlas::Strm_Write8(s, std::uint8_t(kind_));
  if (IsTextKind(kind_)) WriteCountedText(s, text_);
  else if (kind_ == kINIReal) Atlas::Strm_WriteFloat(s, float(real_));
  else if (IsIntegerKind(kind_)) Atlas::Strm_Write32(s, std::uint32_t(integer_));
}

void CINIEntry::ReadValue(Atlas::Strm_Stream& s) {
  if (IsTextKind(kind_)) {
    ReadCountedText(s, &text_);
  } else if (kind_ == kINIReal) {
    real_ = Atlas::Strm_ReadFloat(s);
    // As in text, a stored number that is not finite is no value.
    if (!std::isfinite(real_)) {
      real_ = 0;
      integer_ = 0;
      return;
    }
    integer_ = std::fabs(real_) < 2147483648.0 ? std::int32_t(real_) : 0;
  } else if (IsIntegerKind(kind_)) {
    integer_ = std::int32_t(Atlas::Strm_Read32(s));
    real_ = integer_;
  }
  SetFlagBits(flags_, kINIRead);
}

void CINIEntry::SetText(const std::string& text) {
  if (!IsTextKind(kind_)) return;
  text_ = text;
  SetFlagBits(flags_, kINISet);
}

void CINIEntry::SetInteger(std::int32_t value) {
  if (!IsIntegerKind(kind_)) return;
  integer_ = value;
  real_ = value;
  SetFlagBits(flags_, kINISet);
}

void CINIEntry::SetReal(double value) {
  if (kind_ != kINIReal) return;
  real_ = value;
  integer_ = std::isfinite(value) && std::fabs(value) < 2147483648.0 ? std::int32_t(value) : 0;
  SetFlagBits(flags_, kINISet);
}

void CINIEntry::SetColor(int red, int green, int blue) {
  if (kind_ != kINIColor) return;
  integer_ = (red & 0xFF) + 256 * (green & 0xFF) + 65536 * (blue & 0xFF);
  SetFlagBits(flags_, kINISet);
}

// Sections.

CINIEntry* CINISection::FindEntry(const std::string& key) {
  for (CINIEntry& e : entries_)
    if (EqualsNoCase(e.key_, key)) return &e;
  return nullptr;
}

CINIEntry* CINISection::AddEntry(const std::string& key, std::int32_t kind) {
  if (CINIEntry* e = FindEntry(key)) {
    *e = CINIEntry(key, kind);
    return e;
  }
  return &entries_.emplace_back(key, kind);
}

void CINISection::SetFlags(std::uint32_t bits) {
  SetFlagBits(flags_, bits);
  for (CINIEntry& e : entries_) e.SetFlags(bits);
}

void CINISection::ClearFlags(std::uint32_t bits) {
  flags_ &= ~bits;
  for (CINIEntry& e : entries_) e.ClearFlags(bits);
}

std::int32_t CINISection::EntryIndex(const CINIEntry* entry) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (&entries_[i] == entry) return std::int32_t(i);
  return -1;
}

void CINISection::WriteText(std::string& out) const {
  WriteCommentLines(out, comments_);
  out += "[" + name_ + "]\r\n";
  for (const CINIEntry& e : entries_)
    if (e.HasValue()) e.WriteText(out);
}

void CINISection::WriteState(Atlas::Strm_Stream& s) const {
  WriteCountedText(s, name_);
  Atlas::Strm_Write32(s, std::uint32_t(entries_.size()));
  for (const CINIEntry& e : entries_) e.WriteState(s);
}

void CINISection::ReadState(Atlas::Strm_Stream& s) {
  // An entry takes at least its key's count and its kind byte.
  const std::int32_t count = ReadCount(s, 5);
  for (std::int32_t i = 0; i < count; ++i) {
    std::string key;
    ReadCountedText(s, &key);
    const std::int32_t kind = Atlas::Strm_Read8(s);
    AddEntry(key, kind)->ReadValue(s);
  }
}

// Files.

bool CFileINI::OnError(std::int32_t) { return false; }
CINIEntry* CFileINI::CreateEntry(const std::string&) { return nullptr; }
CINISection* CFileINI::CreateSection(const std::string&) { return nullptr; }

void CFileINI::Clear() {
  current_ = nullptr;
  sections_.clear();
  comments_.clear();
}

CINISection* CFileINI::FindSection(const std::string& name) {
  const std::int32_t i = FindSectionIndex(name);
  return i < 0 ? nullptr : &sections_[std::size_t(i)];
}

std::int32_t CFileINI::FindSectionIndex(const std::string& name) const {
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if (EqualsNoCase(sections_[i].name_, name)) return std::int32_t(i);
  return -1;
}

bool CFileINI::IsSectionRead(const std::string& name) {
  const CINISection* s = FindSection(name);
  return s && (s->flags_ & kINIRead);
}

CINIEntry* CFileINI::FindEntry(const std::string& section, const std::string& key) {
  CINISection* s = FindSection(section);
  return s ? s->FindEntry(key) : nullptr;
}

CINISection* CFileINI::AddSection(const std::string& name) {
  if (CINISection* s = FindSection(name)) return s;
  return &sections_.emplace_back(name);
}

CINISection* CFileINI::DeclareSection(const std::string& name, const INIKeyDescriptor* keys, std::int32_t count) {
  CINISection* s = AddSection(name);
  for (std::int32_t i = 0; i < count; ++i) {
    CINIEntry* e = s->AddEntry(keys[i].key, keys[i].kind);
    if (keys[i].defaultText) e->ParseValue(keys[i].defaultText);
  }
  return s;
}

CINISection* CFileINI::AppendSectionCopy(const CINISection& section, const char* name) {
  CINISection& copy = sections_.emplace_back(section);
  copy.ClearFlags(kINIRead | kINISet);
  copy.name_ = name ? name : "";
  return &copy;
}

bool CFileINI::ReadHeader(const std::string& name, bool* skipping) {
  current_ = FindSection(name);
  if (!current_) current_ = CreateSection(name);
  *skipping = false;
  if (!current_) {
    if (OnError(kINIUnknownSection)) return false;
    *skipping = true;
    return true;
  }
  if (current_->flags_ & kINIRead) {
    if (OnError(kINISectionTwice)) return false;
    // The second occurrence is read as if it were the first.
    current_->ClearFlags(kINIRead);
  }
  SetFlagBits(current_->flags_, kINIRead);
  return true;
}

std::int32_t CFileINI::ReadKeyLine(bool legacyQuotes, bool* stop) {
  if (!current_) return kINIKeyBeforeSection;
  if (!SplitKeyValue(line_, &key_, &value_, '=')) return kININoEquals;
  CINIEntry* entry = current_->FindEntry(key_);
  if (!entry) entry = CreateEntry(key_);
  if (!entry) return kINIUnknownKey;
  if ((entry->flags_ & kINIRead) && OnError(kINIKeyTwice)) {
    *stop = true;
    return 0;
  }
  return entry->ParseValue(value_, legacyQuotes) ? 0 : kINIBadValue;
}

bool CFileINI::Read() {
  lineNumber_ = 0;
  current_ = nullptr;
  // A folder, a device or a pipe opens but is no file: it reads as one that
  // cannot be opened.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path_, error)) return true;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return true;
  // A read that fails midway ends like a stopped one: what was read stays,
  // the caller drops the file.
  try {
    return ReadLines(in);
  } catch (const std::exception&) {
    return false;
  }
}

bool CFileINI::ReadLines(std::istream& in) {
  // Typographic quotes of older, non-UTF-8 files are quotes there only.
  const bool legacyQuotes = !FileIsUTF8(in);
  in.clear();
  in.seekg(0);
  bool skipping = false;
  for (INILine got; (got = ReadTrimmedLine(in, &line_)) != INILine::kEnd;) {
    ++lineNumber_;
    if (got == INILine::kTooLong) {
      if (OnError(kINILineTooLong)) return false;
      continue;
    }
    if (line_.empty() || line_[0] == ';' || StartsWith(line_, "--", false)) continue;
    std::string name = line_;
    if (StripEnclosing(name, '[', ']')) {
      if (!ReadHeader(name, &skipping)) return false;
      continue;
    }
    if (skipping) continue;
    bool stop = false;
    const std::int32_t problem = ReadKeyLine(legacyQuotes, &stop);
    if (stop || (problem != 0 && OnError(problem))) return false;
  }
  return true;
}

std::string CFileINI::Text() const {
  std::string out;
  WriteCommentLines(out, comments_);
  for (const CINISection& s : sections_) {
    if (!(s.flags_ & (kINIRead | kINISet))) continue;
    s.WriteText(out);
    out += "\r\n";
  }
  return out;
}

bool CFileINI::Write() {
  if (path_.empty()) return false;
  const std::string text = Text();
  try {
    Atlas::FS_SafeSave save(Atlas::FS_Locator(path_.c_str()), Atlas::kStrmWrite);
    if (!text.empty()) save.Stream().Write(text.data(), std::uint32_t(text.size()));
    save.Commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void CFileINI::WriteState(Atlas::Strm_Stream& s) const {
  Atlas::Strm_Write32(s, std::uint32_t(sections_.size()));
  for (const CINISection& section : sections_) section.WriteState(s);
}

void CFileINI::ReadState(Atlas::Strm_Stream& s) {
  // A section takes at least its name's count and its entry count.
  const std::int32_t count = ReadCount(s, 8);
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name;
    ReadCountedText(s, &name);
    AddSection(name)->ReadState(s);
  }
}

void CFileINI::TakeValuesFrom(CFileINI& other) {
  for (CINISection& mine : sections_) {
    CINISection* theirs = other.FindSection(mine.name_);
    if (!theirs) continue;
    for (CINIEntry& e : mine.entries_) {
      const CINIEntry* o = theirs->FindEntry(e.key_);
      if (!o || o->kind_ != e.kind_ || !o->HasValue()) continue;
      e.text_ = o->text_;
      e.integer_ = o->integer_;
      e.real_ = o->real_;
      SetFlagBits(e.flags_, kINISet);
    }
  }
}

void CFileINI::FindSectionsByPrefix(const std::string& prefix, std::vector<std::int32_t>& indexes) const {
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if ((sections_[i].flags_ & kINIRead) && StartsWith(sections_[i].name_, prefix, true))
      indexes.push_back(std::int32_t(i));
}

void CFileINI::FolderLocation(Atlas::FS_Locator& out) const {
  GetLocation(out);
  if (!out.IsEmpty()) out.RemoveLeaf();
}

std::string CFileINI::FileName() const { return TextAfterLast(TextAfterLast(path_, '/'), '\\'); }
