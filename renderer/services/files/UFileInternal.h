#pragma once
// Shared by the file layer's source files only.
#include <cstdint>
#include <string>

#include "base/fourcc.h"
#include "renderer/services/files/UFile.h"

inline constexpr std::uint32_t kFileLayerTag = Atlas::MakeFourCC("ANIO");

// A memory-budget copy of s; on failure reports memory error "ANIO" code with the size.
char* UFDupString(const char* s, std::int32_t code);
void UFFreeString(char* s);
// Reports system error "ANIO" code with the current errno.
void UFReportErrno(std::int32_t code, const UFFileRec* file);
// Gives the record a new path (taking ownership) and refills its spec.
void UFAdoptPath(UFFileRec* file, char* path);
// A record for the resolved name, its `name` a copy of the path; null on failure.
UFFileRec* UFMakeRecord(const char* name);
// The job's files (UFileJobFiles.cpp).  UFNoteCreated: the job created or
// replaced the file; UFNoteDeleted: it is gone; UFNotePending: a replacement
// sibling is being written (true) or was finished (false); UFNoteTempFolder:
// the folder the layer now puts temporary files in; UFForgetCreated: a new job.
// UFNoteAppending: data is being appended to the file after its first `end`
// bytes (true) or the append was finished or taken back (false).
void UFNoteCreated(const char* path);
void UFNoteDeleted(const char* path);
void UFNotePending(const char* sibling, bool pending);
void UFNoteAppending(const char* path, std::int64_t end, bool pending);
void UFNoteTempFolder(const char* folder);
void UFForgetCreated();
// The path's folder with every link and ".." resolved, then its last
// component as it stands; empty when it cannot be had.
std::string UFResolvePath(const char* path);
// An absolute path, or one with a '/' after its first character, is taken as
// it stands; any other name lies in the home folder.
bool UFHasFolderPart(const char* s);
// The part of path after its last '/', or the whole path.
const char* UFLastComponent(const char* path);
