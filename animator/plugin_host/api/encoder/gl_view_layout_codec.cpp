/*
 * Converts the layout of a TW_GLView between text statements and its binary record, handing the
 * plain view's fields to the shared view helpers. Both directions must agree on the leading
 * version byte.
 */
#include "animator/plugin_host/api/encoder/gl_view_layout_codec.h"

#include <string>

#include "framework/view_layout_codec.h"

namespace {
// The view's record version, as TW_GLView reads it.
constexpr std::uint8_t kRecordVersion = 1;
}  // namespace

void RegisterGLViewLayoutCodec(FWLayoutCodecs& codecs) {
  FWLayoutClassCodec codec;
  codec.encode = [](FWLayoutViewSource& view, FWMemoryStream& out) {
    FWViewRecordFields base;
    Atlas::ResourceSourceCursor& s = view.Statements();
    while (!s.AtEnd()) {
      const std::string k = s.TakeWord();
      // A word the plain view does not know is reported by name.
      if (!FWTakeViewStatement(k, view, base)) s.Fail("\"" + k + "\" is no statement of a TW_GLView");
    }
    out.WriteUInt8(kRecordVersion);
    FWWriteViewRecord(view, base, out);
  };
  codec.decode = [](FWMemoryStream& in, std::int32_t, FWLayoutRecordText& out) {
    FWViewRecordFields base;
    // The order matters: the version byte precedes the record, and a mismatch stops before the
    // record is read.
    if (in.ReadUInt8() != kRecordVersion || !FWReadViewRecord(in, base, out)) return false;
    FWAddViewStatements(base, out);
    return true;
  };
  codecs.Register("TW_GLView", codec);
}
