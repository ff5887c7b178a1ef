#pragma once
// The view record in the source form of layouts (window_layout_text.h).
// Statements, any order, each once unless said:
//
//   frame 10 20 110 40       left, top, right, bottom
//   offset 0 0               content offset, horizontal then vertical
//   disabled  default  cancel  hidden  focusable
//   label "text"  id 3  tab 1
//   dependent name           once per dependent, in order
//
// Classes whose records add fields after the view record take these with
// their own (FWTakeViewStatement).

#include <cstdint>
#include <string>
#include <vector>

#include "base/fw_rect.h"
#include "framework/window_layout_text.h"

struct FWViewRecordFields {
  bool disabled = false;
  FWPoint offset;
  FWRect frame;
  bool isDefault = false;
  bool isCancel = false;
  bool shown = true;
  std::string label;
  std::int32_t itemId = 0;
  std::int32_t tabIndex = 0;
  bool focusable = false;
  std::vector<std::int32_t> dependents;
};

// Takes the arguments of a view-record statement; false when the keyword is
// none of them.
bool FWTakeViewStatement(const std::string& keyword, FWLayoutViewSource& view, FWViewRecordFields& fields);
void FWWriteViewRecord(const FWLayoutViewSource& view, const FWViewRecordFields& fields, FWMemoryStream& out);
// Reads a view record into the fields and the record's number and links;
// false when it has no readable form.
bool FWReadViewRecord(FWMemoryStream& in, FWViewRecordFields& fields, FWLayoutRecordText& out);
void FWAddViewStatements(const FWViewRecordFields& fields, FWLayoutRecordText& out);
// The codec of classes whose record is the view record alone.
FWLayoutClassCodec FWViewRecordCodec(const std::string& className);
