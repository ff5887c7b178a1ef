#pragma once
// Reader of the renderer's small settings files: one or more values per line,
// separated by spaces, commas or tabs.  It walks the file line by line over
// the buffered input stream and splits the current line into tokens; callers
// decide what a line means.  One file is read at a time.
#include <cstdint>

#include "renderer/services/files/UFile.h"

void TextOpenInFile(UFFileRec* file);
void TextCloseInFile(UFFileRec* file);
bool TextEndOfInput(UFFileRec* file);
// Moves to the next line; lines end at CR, LF, CR LF or LF CR.
void TextReadLn(UFFileRec* file);
// The next token of the current line (a temporary); never moves to the next line.
unsigned char* TextReadWord(UFFileRec* file);
// The next token's leading decimal digits, with a leading "-"; 0 when none.
std::int32_t TextReadInt(UFFileRec* file);
std::int32_t TextReadLnInt(UFFileRec* file);
// Non-finite values and negative zero read as 0.
double TextReadLnReal(UFFileRec* file);
// The unconsumed rest of the current line as it stands.
unsigned char* TextReadLnString(UFFileRec* file);
