#pragma once
// Writing the whole project file: the top-level chunks in their fixed order,
// each owner's FORM through its registered writer (project_forms.h).
#include <cstdint>
#include <functional>
#include <vector>

#include "animator/files/project_forms.h"
#include "base/fw_string.h"

namespace Atlas {
class Strm_Stream;
}

// True when the project was written; false when the user cancelled (the
// stream then holds a partial file for the caller to discard).  Write errors
// leave as the stream's exceptions after the cursor, status and progress
// are popped.  A curve too long for the file raises ProjectCurveTooLongX
// before its FORM is written.
bool WriteProject(Atlas::Strm_Stream& s, const FWString& documentName, const FWString& annotation);
bool WriteProjectNamed(Atlas::Strm_Stream& s, const FWString& documentName);

// Progress steps of the elements and records a write walks.
std::int32_t ProjectProgressTotal();

// The 'FTBL' chunk of the external files the scene needs; a location met
// twice (same file type and path) is entered once.
void WriteFileTable(Atlas::Strm_Stream& s);
void WriteFileTable(Atlas::Strm_Stream& s, const std::vector<FileTableEntry>& files);

// Work the open dialogs do before a write (committing pending edits).
void ProjectWriter_SetBeforeWrite(std::function<void()> hook);

// Model files and display meshes are referred to by their place in their
// lists, numbered 1, 2, 3 ... before every write.
std::int32_t ModelFileNumber(const struct Element* modelFile);
struct Element* ModelFileByNumber(std::int32_t number);

// Advances the write's progress by one and polls the cancel key.
void ProjectWriteStep();
