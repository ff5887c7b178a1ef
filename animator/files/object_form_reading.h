#pragma once
// Reading an object file's FORM '3DFL' into elements: each object FORM
// becomes an element, hung into the hierarchy by the child counts of its
// info record; a group keeps a display mesh whose source record points at
// its geometry chunks in the file.
#include <cstdint>

#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;

// What an element reader made: the element (none when the FORM was passed
// over) and the two hierarchy numbers of its info record.
struct ObjectReadResult {
  Element* element = nullptr;
  std::int32_t childCount = 0;
  std::int32_t descendantCount = 0;
  // Groups and effectors: the box of their header, which the model file's
  // box takes in.
  bool hasBox = false;
  float box[6] = {};
};

// The per-kind element readers.  Each makes a new element (not yet in the
// scene) from a FORM body of `size` bytes at the stream's position and
// leaves the stream after it; n is the count of children still to come.
class ObjectFormReaderServices {
 public:
  virtual ~ObjectFormReaderServices() = default;
  virtual ObjectReadResult ReadObjectCamera(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n) = 0;
  virtual ObjectReadResult ReadObjectLight(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n) = 0;
  virtual ObjectReadResult ReadObjectSmoke(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n) = 0;
  // From the body of a group's FORM 'GHDR'.
  virtual ObjectReadResult ReadObjectGroup(Atlas::Strm_Stream& s, std::uint32_t size, Element* modelFile,
                                           std::int32_t n) = 0;
  virtual ObjectReadResult ReadObjectEffector(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n) = 0;
};
using ObjectFormReaders = ServiceSlot<ObjectFormReaderServices>;

// A FORM 'GRUP' body: the geometry sources first, then its 'GHDR' as a group
// when the faces slot holds a chunk with data, else as an effector.  A
// group gets a display mesh (use count 1, in the global list) with those
// sources.  The stream ends after the body.
ObjectReadResult ReadGroupForm(Atlas::Strm_Stream& s, std::uint32_t size, Element* modelFile, std::int32_t n);

// The objects of a FORM '3DFL' body: every element made joins the scene with
// the model file as its first link value, the index of its object FORM
// among the 'CAMR', 'LITE', 'GRUP', 'SMOK' and 'FORC' FORMs as its third
// and, for a 'GRUP', the FORM's position as its fourth.
bool ReadObjectForm(Atlas::Strm_Stream& s, std::uint32_t size, Element* modelFile);

// Reads the model file's object file: 1 read; 0 after a cancel, a read
// error (note alert, string list 25102 item 44 with the leaf name) or a file
// without a FORM '3DFL' (note alert, item 52: it is not an object file).
std::int32_t ReadModelFile(Element* modelFile);
// The note alert that the model file's object file could not be read
// (string list 25102 item 44 with the file's name).
void ModelFile_AlertReadFailed(const Element* modelFile);
