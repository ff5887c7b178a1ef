#pragma once
// A record that carries itself through the field transfer layer (read 0,
// write 1, skip 2); undo records hold it whole.  Records of other parts of
// the program that the transfers carry without knowing their fields derive
// from it.
namespace Atlas {
class Strm_Stream;
}

class OwnTransferRecord {
 public:
  virtual ~OwnTransferRecord() = default;
  virtual void Transfer(Atlas::Strm_Stream& s, int mode) = 0;
};
