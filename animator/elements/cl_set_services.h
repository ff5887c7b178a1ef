#pragma once
// The CLSet: matrices kept per pair of elements.  Undo keeps its whole
// state, written and read by its own serialisation.
#include "base/service_slot.h"

struct Element;
namespace Atlas {
struct Matrix4;
class Strm_Stream;
}  // namespace Atlas

class CLSetServices {
 public:
  virtual ~CLSetServices() = default;
  // Whether storing the matrix for the pair would change the set.
  virtual bool CLSet_Alters(Element* first, Element* second, const Atlas::Matrix4* matrix) = 0;
  virtual void CLSet_Serialize(Atlas::Strm_Stream& s, bool writing) = 0;
};
using CLSets = ServiceSlot<CLSetServices>;
