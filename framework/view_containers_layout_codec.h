#pragma once
// The records of the view containers in the source form of layouts.  A
// branching control's record adds to the view record (view_layout_codec.h):
//
//   branches 3          the stored page count (by default the number of
//                       BranchItem sub-views that lead its sub-views)
//   current page2       the current page, by name
//
// It is written in layout format 2 only; records of format 1 are read.
// The branching control itself has no class name of its own: its
// subclasses' codecs build on these.

#include <cstdint>

#include "framework/view_layout_codec.h"

struct FWBranchingRecordFields {
  FWViewRecordFields view;
  std::int32_t branchCount = 0;
  bool countGiven = false;
  std::int32_t current = 0;  // object number, 0 for none
};

bool FWTakeBranchingStatement(const std::string& keyword, FWLayoutViewSource& view, FWBranchingRecordFields& fields);
// Fails the statements when the layout is of format 1.
void FWWriteBranchingRecord(FWLayoutViewSource& view, const FWBranchingRecordFields& fields, FWMemoryStream& out);
bool FWReadBranchingRecord(FWMemoryStream& in, std::int32_t format, FWBranchingRecordFields& fields,
                           FWLayoutRecordText& out);
void FWAddBranchingStatements(const FWBranchingRecordFields& fields, FWLayoutRecordText& out);
// A codec for a class whose record is the branching control's alone.
FWLayoutClassCodec FWBranchingRecordCodec(const std::string& className);
