#pragma once
// The top-level FORMs of the project file that other subsystems own: each
// registers the writer and the reader of its FORM type here.  The container
// writes the FORMs in its fixed order; one that is written always but has no
// writer yet goes out empty, and one written only when there is something
// to write is left out.  A FORM type without a reader is skipped.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;

// What a reader learns about the read it belongs to.
struct ProjectReadContext {
  bool merge = false;
  Element* parent = nullptr;  // a merge's parent for elements left without one
  std::int16_t version = 0;   // the file's 'vrsn'
};

// Writes the whole FORM (header included), or nothing when there is
// nothing to store.
using ProjectFormWriter = std::function<void(Atlas::Strm_Stream& s)>;
// Reads a FORM body of `size` bytes (the stream is bounded to it).
using ProjectFormReader = std::function<void(Atlas::Strm_Stream& s, std::uint32_t size, const ProjectReadContext&)>;

// Either may be empty.  Registering a type again replaces its handlers.
void ProjectForms_Register(Atlas::FourCC formType, ProjectFormWriter writer, ProjectFormReader reader);
void ProjectForms_Unregister(Atlas::FourCC formType);
// Tests and shut-down: no FORM, count or file source registered.
void ProjectForms_Reset();
const ProjectFormWriter* ProjectForms_Writer(Atlas::FourCC formType);
const ProjectFormReader* ProjectForms_Reader(Atlas::FourCC formType);

// The window records inside FORM 'wndl' after its 'scrn' and 'dktp', read
// back as FORM 'wndw'.
constexpr Atlas::FourCC kFormWindowRecord = Atlas::MakeFourCC("wndw");

// Progress steps a write takes beyond the elements (plug-in instances, the
// layout window): every registered count is added.
void ProjectForms_RegisterProgressCount(std::function<std::int32_t()> count);
std::int32_t ProjectForms_ExtraProgress();

// One external file of the file table.
struct FileTableEntry {
  Atlas::FS_Locator location;  // its kind word is the file type
  std::uint32_t flags = 0;     // 0 files of elements, 16 plug-in files (bit 31 as the plug-in says)
};
// Owners of external files (texture maps, morph targets, plug-ins,
// rotoscopes) add theirs in the table's order; the model files come first.
void ProjectForms_RegisterFileSource(std::function<void(std::vector<FileTableEntry>&)> source);
void ProjectForms_CollectFiles(std::vector<FileTableEntry>& out);
