/*
 * Tracks nested blocks on a stack while they are written or read. BeginWrite puts out the type and
 * a zero size that EndWrite later fills in; BeginRead takes both from the stream, and EndRead
 * checks that exactly the declared body was consumed. The first open block sets the mode and
 * closing it restores the earlier one, so reading and writing cannot mix while a block is open.
 * Typed blocks wrap their whole sequence in Undoing, so a failure midway also takes back the steps
 * that had succeeded.
 */
#include "base/files/iff_dispatcher.h"

namespace {

constexpr Atlas::FourCC kVersionBlock = Atlas::MakeFourCC("vers");
constexpr Atlas::FourCC kSignatureBlock = Atlas::MakeFourCC("sgtr");
constexpr Atlas::FourCC kStringBlock = Atlas::MakeFourCC("strg");

void WriteWordBlock(FWStream& stream, IFFDispatcher& dispatcher, Atlas::FourCC type, std::uint32_t value) {
  // BeginWrite undoes only its own failure; without this outer Undoing, a failed value write would
  // leave the block open on the stack.
  dispatcher.Undoing(stream, [&] {
    dispatcher.BeginWrite(stream, type);
    stream.WriteUInt32(value);
    dispatcher.EndWrite(stream, type);
  });
}

void ReadWordBlock(FWStream& stream, IFFDispatcher& dispatcher, Atlas::FourCC expected, std::uint32_t& value) {
  dispatcher.Undoing(stream, [&] {
    Atlas::FourCC type = 0;
    std::uint32_t size = 0;
    dispatcher.BeginRead(stream, type, size);
    if (type != expected) throw IFFUnexpectedIFF();
    if (size != 4) throw IFFUnexpectedSize();
    const std::uint32_t read = stream.ReadUInt32();
    dispatcher.EndRead(stream, type, size);
    // Assigned last, once the block has closed properly, so a failed read leaves the caller's
    // value as it was.
    value = read;
  });
}

}  // namespace

void IFFDispatcher::DropTo(std::size_t depth) {
  while (stack_.size() > depth) {
    mode_ = stack_.back().previousMode;
    stack_.pop_back();
  }
}

void IFFDispatcher::BeginWrite(FWStream& stream, Atlas::FourCC type) {
  Undoing(stream, [&] {
    if (mode_ == kReading) throw IFFUnexpectedMode();
    stream.WriteUInt32(type);
    const std::int64_t sizePosition = stream.WriteSizePlaceholder();
    stack_.push_back({mode_, type, sizePosition, 0});
    mode_ = kWriting;
  });
}

void IFFDispatcher::EndWrite(FWStream& stream, Atlas::FourCC type) {
  Undoing(stream, [&] {
    if (stack_.empty()) throw IFFBlockNotOpen();
    if (mode_ == kReading) throw IFFUnexpectedMode();
    const OpenBlock& block = stack_.back();
    if (block.type != type) throw IFFUnexpectedIFF();
    // The size covers the body alone, without the type or the size field. With the size field at 4
    // and the body ending at 12, it is 12 - 4 - 4 = 4.
    stream.PatchInt32At(block.sizePosition, std::int32_t(stream.GetPosition() - block.sizePosition - 4));
    // block refers to the top of the stack, so its mode must be taken before pop_back destroys it.
    mode_ = block.previousMode;
    stack_.pop_back();
  });
}

void IFFDispatcher::BeginRead(FWStream& stream, Atlas::FourCC& type, std::uint32_t& size) {
  Undoing(stream, [&] {
    if (mode_ == kWriting) throw IFFUnexpectedMode();
    const Atlas::FourCC readType = stream.ReadUInt32();
    const std::int64_t sizePosition = stream.GetPosition();
    const std::uint32_t declared = stream.ReadUInt32();
    stack_.push_back({mode_, readType, sizePosition, declared});
    mode_ = kReading;
    // The outputs are set after push_back, which can throw, so they change only when the block is
    // really open.
    type = readType;
    size = declared;
  });
}

void IFFDispatcher::EndRead(FWStream& stream, Atlas::FourCC type, std::uint32_t size) {
  Undoing(stream, [&] {
    if (stack_.empty()) throw IFFBlockNotOpen();
    if (mode_ != kReading) throw IFFUnexpectedMode();
    const OpenBlock& block = stack_.back();
    if (block.type != type) throw IFFUnexpectedIFF();
    if (block.declaredSize != size) throw IFFUnexpectedSize();
    // The body must be used up exactly: with the size field at 4 and a size of 4, the position
    // must be 12. A reader has to skip whatever it does not want before ending the block.
    if (stream.GetPosition() - block.sizePosition != std::int64_t(block.declaredSize) + 4) throw IFFUnexpectedSize();
    mode_ = block.previousMode;
    stack_.pop_back();
  });
}

void IFFWriteVersion(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t version) {
  WriteWordBlock(stream, dispatcher, kVersionBlock, version);
}

void IFFReadVersion(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t& version) {
  ReadWordBlock(stream, dispatcher, kVersionBlock, version);
}

void IFFWriteSignature(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t signature) {
  WriteWordBlock(stream, dispatcher, kSignatureBlock, signature);
}

void IFFReadSignature(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t& signature) {
  ReadWordBlock(stream, dispatcher, kSignatureBlock, signature);
}

void IFFWriteString(FWStream& stream, IFFDispatcher& dispatcher, const FWString& text) {
  dispatcher.Undoing(stream, [&] {
    dispatcher.BeginWrite(stream, kStringBlock);
    // A version byte precedes the characters, which have no terminator; the block size gives their
    // number. A text of 3 characters makes a size of 4.
    stream.WriteInt8(1);
    stream.Write(text.Data(), text.Length());
    dispatcher.EndWrite(stream, kStringBlock);
  });
}

void IFFReadString(FWStream& stream, IFFDispatcher& dispatcher, FWString& text) {
  dispatcher.Undoing(stream, [&] {
    Atlas::FourCC type = 0;
    std::uint32_t size = 0;
    dispatcher.BeginRead(stream, type, size);
    if (type != kStringBlock) throw IFFUnexpectedIFF();
    // Checked before SetLength, so a damaged size cannot ask for more memory than the stream has
    // bytes left.
    if (size == 0 || std::int64_t(size) > stream.GetSize() - stream.GetPosition()) throw IFFUnexpectedSize();
    if (stream.ReadInt8() != 1) throw IFFUnknownVersion();
    FWDynamicString read;
    read.SetLength(size - 1);
    stream.Read(read.Data(), size - 1);
    dispatcher.EndRead(stream, type, size);
    text = read;
  });
}
