#pragma once
// The source form of window layouts ('WINT') for the resource compiler: a
// nested tree of views compiled into the bytes the view manager reads, and
// dumped back.
//
//   resource 'WINT' 128 {
//       format 2                     # the layout format (2 when left out)
//       ids 1003                     # the id counter
//       view ParentWindow {
//           frame 0 0 300 200        # left top right bottom
//           view FWView ok {         # a class, then a name others refer to
//               frame 10 10 80 30
//               focusable tab 1 id 3 label "OK"
//           }
//           view Meter raw { 0102 }  # a record given as its bytes
//       }
//   }
//
// Views are numbered from 1 in the order they are written (the records'
// order); the tree links of each record follow from the nesting.  Each view
// class has a codec for its statements, kept beside the class that reads
// the record and registered in the compiler.  A record of a class without
// one is given raw (its data after the length); its sub-views still nest.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/files/fw_memory_stream.h"
#include "base/files/resource_source.h"

// One view of the source while its record is written.
class FWLayoutViewSource {
 public:
  virtual ~FWLayoutViewSource() = default;
  // The view's own statements (its sub-views are not among them).
  virtual Atlas::ResourceSourceCursor& Statements() = 0;
  virtual std::int32_t Number() const = 0;
  // Parent, first child, previous and next sibling; 0 for none.
  virtual std::array<std::int32_t, 4> Links() const = 0;
  // The number of the view with that name; fails the statement when none.
  virtual std::int32_t Reference(const std::string& name) = 0;
  // The class names of the sub-views, in order.
  virtual std::vector<std::string> ChildClasses() const = 0;
  virtual std::int32_t LayoutFormat() const = 0;
};

// A statement of the dump: its text, then the names of the views it refers to.
struct FWLayoutStatement {
  std::string text;
  std::vector<std::int32_t> references;
};

// What a record says of its view, for the dump.
struct FWLayoutRecordText {
  std::int32_t number = 0;
  std::array<std::int32_t, 4> links{};  // parent, first child, previous, next
  std::vector<FWLayoutStatement> statements;
};

struct FWLayoutClassCodec {
  // The record's data (after its length) for the view's statements; errors
  // through the statements' cursor.
  std::function<void(FWLayoutViewSource& view, FWMemoryStream& out)> encode;
  // The statements of a record's data in a layout of the format; false when
  // the data have no readable form (the dump then gives them raw).  Reads
  // throw on data that end early.
  std::function<bool(FWMemoryStream& in, std::int32_t format, FWLayoutRecordText& out)> decode;
};

class FWLayoutCodecs {
 public:
  // Throws std::logic_error when the class has a codec already.
  void Register(const std::string& className, FWLayoutClassCodec codec);
  const FWLayoutClassCodec* Find(const std::string& className) const;

 private:
  std::map<std::string, FWLayoutClassCodec> codecs_;
};

// The 'WINT' encoder over the class codecs.
Atlas::ResourceEncoder FWMakeWindowLayoutEncoder(std::shared_ptr<const FWLayoutCodecs> codecs);

// The framework's own view classes: "FWView", "ParentWindow", "BranchItem" and
// the controls (framework/controls/controls_layout_codec.h).
void RegisterFrameworkLayoutCodecs(FWLayoutCodecs& codecs);
