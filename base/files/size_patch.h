#pragma once
// Back-patching a value written after the fact (a chunk's size, a count):
// the one mechanism under the chunk stack, the chunk scopes and the framework
// stream's PatchInt32At, for both stream families.
//
// The stream goes to the field, the value is written, and the stream comes
// back to where it was.  When the write fails the stream is still put back
// before the failure is passed on, so nothing written afterwards can land on
// the field; file streams keep the failure, so the document cannot be
// committed with the field unpatched.
#include <utility>

namespace Atlas {

template <class Stream, class Position, class WriteValue>
void PatchAtPosition(Stream& stream, Position field, WriteValue&& writeValue) {
  const auto end = stream.GetPosition();
  stream.SetPosition(field);
  try {
    std::forward<WriteValue>(writeValue)();
  } catch (...) {
    try {
      stream.SetPosition(end);
    } catch (...) {
      // The write's failure is the one to report.
    }
    throw;
  }
  stream.SetPosition(end);
}

}  // namespace Atlas
