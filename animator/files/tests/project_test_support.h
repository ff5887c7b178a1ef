#pragma once
// Doubles and small helpers shared by the project file tests.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animator/files/project_element_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"
#include "base/user_hooks.h"

namespace project_test {

class RecordingFeedback : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override {
    alerts.push_back({kind, std::string(text.CString())});
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return answer; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString&) override { ++statusDepth; }
  void User_PopStatus() override { --statusDepth; }
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {
    ++phaseDepth;
  }
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override { --phaseDepth; }
  std::vector<std::pair<std::int16_t, std::string>> alerts;
  int statusDepth = 0;
  int phaseDepth = 0;
  ThreeWayAnswer answer = kAnswerCancel;
};

// An empty scene with the project's element chunks registered, and the
// readers' tables left empty afterwards.
inline void StartProjectFiles() {
  ElementList_DeleteAll();
  ProjectForms_Reset();
  ProjectResolvers_Reset();
  Project_State() = ProjectState();
  ProjectElementChunks_Register();
}
inline void StopProjectFiles() {
  ProjectForms_Reset();
  ProjectResolvers_Reset();
}

// Installs the feedback double for a scope.
struct FeedbackScope {
  RecordingFeedback feedback;
  FeedbackScope() { UserFeedback::Install(&feedback); }
  ~FeedbackScope() { UserFeedback::Install(nullptr); }
};

// A cancel key that is pressed after `after` polls.
struct CancelAfter {
  explicit CancelAfter(int after) {
    static int left;
    left = after;
    UserHooks hooks;
    hooks.pollCancelKey = [](std::uint8_t& cancelled) {
      if (--left < 0) cancelled = 1;
    };
    saved = User_SetHooks(hooks);
  }
  ~CancelAfter() { User_SetHooks(saved); }
  UserHooks saved;
};

struct TopChunk {
  std::string id;
  std::string formType;
  std::uint32_t size = 0;      // as stored
  std::uint32_t position = 0;  // of the header
};

inline std::string Text(Atlas::FourCC code) {
  char t[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
  return t;
}

// The top-level chunks of a stream, read plainly.
inline std::vector<TopChunk> TopChunks(Atlas::Strm_MemoryStream& s) {
  std::vector<TopChunk> out;
  s.SetPosition(0);
  while (s.GetPosition() + 8 <= s.GetSize()) {
    TopChunk c;
    c.position = s.GetPosition();
    c.id = Text(Atlas::Strm_Read32(s));
    c.size = Atlas::Strm_Read32(s);
    if (c.id == "FORM") c.formType = Text(Atlas::Strm_Read32(s));
    out.push_back(c);
    s.SetPosition(c.position + 8 + c.size);
  }
  s.SetPosition(0);
  return out;
}

// Where two saves part: the byte and the top-level chunk holding it in the
// first; empty when they are the same.
inline std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) {
      Atlas::Strm_MemoryStream top;
      top.Write(a.data(), std::uint32_t(a.size()));
      std::string where;
      for (const TopChunk& c : TopChunks(top))
        if (c.position <= i) where = c.id + " " + c.formType;
      return "byte " + std::to_string(i) + " in " + where;
    }
  return a.size() == b.size() ? "" : "the sizes";
}

// The body of the first FORM (after its type) in the stream or the bytes, at position 0.
inline void FormBody(Atlas::Strm_MemoryStream& s, Atlas::Strm_MemoryStream& body) {
  const TopChunk c = TopChunks(s).at(0);
  body.Write(s.Data() + c.position + 12, c.size - 4);
  body.SetPosition(0);
}
inline void FormBody(const std::vector<std::uint8_t>& bytes, Atlas::Strm_MemoryStream& body) {
  Atlas::Strm_MemoryStream s;
  s.SetContents(bytes.data(), std::uint32_t(bytes.size()));
  FormBody(s, body);
}

// The bytes `write` puts into an empty stream.
template <class Write>
std::vector<std::uint8_t> WrittenBytes(Write write) {
  Atlas::Strm_MemoryStream s;
  write(s);
  return {s.Data(), s.Data() + s.Size()};
}

// Big-endian bytes of a value, as chunk bodies hold them.
inline std::vector<std::uint8_t> Be16(std::uint16_t v) { return {std::uint8_t(v >> 8), std::uint8_t(v)}; }
inline std::vector<std::uint8_t> Be32(std::uint32_t v) {
  return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}
inline void WriteChunk(Atlas::Strm_Stream& s, const char (&id)[5], const std::vector<std::uint8_t>& body) {
  ChunkWriteHeader(s, Atlas::MakeFourCC(id), std::uint32_t(body.size()));
  if (!body.empty()) s.Write(body.data(), std::uint32_t(body.size()));
}

inline void WriteVersion(Atlas::Strm_Stream& s, std::int16_t version) {
  ChunkWriteHeader(s, Atlas::MakeFourCC("vrsn"), 2);
  Atlas::Strm_Write16(s, std::uint16_t(version));
}

// Plain full elements for every kind a test names, made and freed through
// the kind table as the readers make them.
class PlainKindRoutines : public ElementKindRoutines {
 public:
  explicit PlainKindRoutines(std::int32_t kind) : kind_(kind) {}
  Element* Create(const FWString* name) override {
    auto* e = new Element;
    Element_InitFull(e, kind_);
    if (name) CountedName_FromString(*name, e->name);
    return e;
  }
  void Copy(const Element*, Element*) override {}
  void Free(Element* e) override {
    Element_FreeParts(e);
    delete e;
  }

 private:
  std::int32_t kind_;
};

struct PlainKinds {
  explicit PlainKinds(std::vector<std::int32_t> kinds) : kinds_(std::move(kinds)) {
    Element_ResetRegistry();
    for (std::int32_t k : kinds_) {
      Element_RegisterKind(k);
      routines_.push_back(std::make_unique<PlainKindRoutines>(k));
      Element_SetKindRoutines(k, routines_.back().get());
    }
  }
  ~PlainKinds() {
    ElementList_DeleteAll();
    for (std::int32_t k : kinds_) Element_SetKindRoutines(k, nullptr);
    Element_ResetRegistry();
  }
  Element* Add(std::int32_t kind) {
    Element* e = Element_Create(kind);
    Element_AddToScene(e);
    return e;
  }

 private:
  std::vector<std::int32_t> kinds_;
  std::vector<std::unique_ptr<PlainKindRoutines>> routines_;
};

inline std::vector<std::uint8_t> BeDouble(double v) {
  Atlas::Strm_MemoryStream s;
  Atlas::Strm_WriteDouble(s, v);
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// Hands `read` (stream, size) a stream of the bytes; false when it ended in
// a read error.
template <class Read>
bool ReadsWithoutError(const std::vector<std::uint8_t>& data, Read read) {
  Atlas::Strm_MemoryStream s;
  s.SetContents(data.data(), std::uint32_t(data.size()));
  s.SetPosition(0);
  try {
    read(s, std::uint32_t(data.size()));
    return true;
  } catch (const Atlas::FS_Exception&) {
    return false;
  }
}

// Feeds `read` (bytes, true when read) every cut of the bytes, shortest
// first, and `after` the cut once each has been read; answers how many
// failed.
template <class Read, class After>
int FailedCuts(const std::vector<std::uint8_t>& bytes, Read read, After after) {
  int failed = 0;
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    failed += !read(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
    after(cut);
  }
  return failed;
}
template <class Read>
int FailedCuts(const std::vector<std::uint8_t>& bytes, Read read) {
  return FailedCuts(bytes, read, [](std::size_t) {});
}

}  // namespace project_test
