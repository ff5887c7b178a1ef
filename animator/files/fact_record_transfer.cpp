/*
 * Spells out the fields of the FACT file records in file order and moves them between a stream and
 * the structs in memory. The record functions pass a lambda that lists the fields, and that one
 * list serves mode 0 (read) and mode 1 (write), so moving, adding or dropping a call changes the
 * file format. FACT chunks go through FactTransferRecord, control-file records through
 * BoundedRecord, which holds the writer to the given size too. The shader functions also write
 * data of variable length outside such a list. The FactRecordWriters methods at the end only
 * forward to these functions.
 */
#include "animator/files/fact_record_transfer.h"

#include "animator/files/fact_fields.h"
#include "animator/scene/record_defaults.h"
#include "base/file_info_record.h"
#include "base/files/strm_stream.h"

using Atlas::Strm_Stream;

namespace {

// Value 0x2000, set in flags3 while reading a material record too short to hold that word.
constexpr std::uint32_t kFlags3DefaultLinkBit = 1u << 13;

// Control-file records are bounded when written too.
template <class Record, class Transfer>
void BoundedRecord(Strm_Stream& s, Record* record, std::int32_t size, int mode, Transfer fields) {
  // The whole mode value is compared, without the masking to 16 bits that TransferModeOf does, and
  // 2 does not skip here: it leaves the stream where it is.
  if (mode != 0 && mode != 1) return;
  FactFields f(s, size, mode);
  fields(f, *record);
  f.Finish();
}

}  // namespace

void TransferObjectHeader(Strm_Stream& s, GroupInfoRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, GroupInfoRecord& g) {
    f.Word(&g.coordinateCount);
    f.Word(&g.polygonCount);
    // A reader steps over these four bytes and leaves reserved8 as the caller set it, while a
    // writer sends the field's own value.
    if (f.Reading()) f.Skip(4);
    else f.Word(&g.reserved8);
    f.Box(g.box);
    f.Word(&g.flags);
    f.Name32(g.name);
    f.Word(&g.modeWord);
    f.Half(&g.modeValue);
    f.Matrix(&g.matrix1);
    f.Matrix(&g.matrix2);
    f.Matrix(&g.matrix3);
    f.Matrix(&g.matrix4);
    f.Word(&g.fileNumber1);
    f.Word(&g.fileNumber2);
    f.Word(&g.reserved854);
  });
}

// The number in a name such as real14 or colour80 is the field's byte offset in the file record:
// reals50 holds 7 floats, 50 + 28 = 78, flags2 takes two bytes, and colour80 follows.
void TransferMaterialAttributes(Strm_Stream& s, MaterialAttributes* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, MaterialAttributes& a) {
    f.Half(&a.flags1);
    f.Colour(&a.colour1);
    f.Colour(&a.colour2);
    f.Colour(&a.colour3);
    f.Float(&a.real14);
    f.Colour(&a.colour18);
    f.Float(&a.real22);
    f.Colour(&a.colour26);
    f.Colour(&a.colour30);
    f.Float(&a.real34);
    f.Float(&a.real38);
    f.Colour(&a.colour42);
    f.Colour(&a.colour46);
    f.Floats(a.reals50, 7);
    f.Half(&a.flags2);
    f.Colour(&a.colour80);
    f.Float(&a.real84);
    f.Colour(&a.colour88);
    f.Floats(a.reals92, 9);
    f.Word(&a.word128);
    f.Word(&a.word132);
    f.Float(&a.real136);
    f.Word(&a.word140);
    f.Word(&a.word144);
    f.Floats(a.reals148, 6);
    f.Colour(&a.colour172);
    f.Floats(a.reals176, 5);
    f.Colour(&a.colour196);
    f.Floats(a.reals200, 3);
    f.Word(&a.word212);
    f.Floats(a.reals216, 8);
    // This word takes bytes 248 to 251, so a record of 248 bytes stops just short of it. The float
    // tested below is then the one at byte 188: 0.5 there sets bit 13, while 0 or less leaves
    // flags3 as the caller had it.
    f.Word(&a.flags3);
    // Older records end before flag word 3: a positive fourth float at 176
    // stood for what bit 13 says now.
    if (f.Reading() && !f.Active() && a.reals176[3] > 0) a.flags3 |= kFlags3DefaultLinkBit;
    // The bit 13 test stands before these two floats on purpose of order: placed after them, it
    // would also take a 252-byte record, which does hold flag word 3, for an old one.
    f.Float(&a.real252);
    f.Float(&a.real256);
  });
}

void TransferUnitColorRecord(Strm_Stream& s, UnitColorRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, UnitColorRecord& u) {
    f.Word(&u.flags);
    // Colour and width alternate, three pairs of 8 bytes after the flags: 4 + 3 * 8 = 28 bytes.
    for (auto& pair : u.pairs) {
      f.Colour(&pair.colour);
      f.Float(&pair.width);
    }
  });
}

void TransferMatrixRecord(Strm_Stream& s, MatrixRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, MatrixRecord& m) {
    f.Word(&m.flags);
    f.Float(&m.threshold);
    f.Word(&m.layers);
    f.Matrix(&m.matrix);
  });
}

void TransferObjectTransformRecord(Strm_Stream& s, LinkFileRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, LinkFileRecord& l) {
    f.Half(&l.jointType);
    f.Vector(l.pmin);
    f.Vector(l.pmax);
    f.Vector(l.rmin);
    f.Vector(l.rmax);
    f.Vector(l.loff);
    f.Vector(l.poff);
    f.Vector(l.prot);
    f.Vector(l.lrot);
    f.Matrix(&l.matrix);
    f.Word(&l.flags);
    // The ninth vector stands apart from the others, at byte 486. A chunk that ends there leaves
    // pres at the caller's default.
    f.Vector(l.pres);
  });
}

void TransferJointRecord(Strm_Stream& s, JointFileRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, JointFileRecord& j) {
    f.Word(&j.jointType);
    f.Word(&j.jointFlags);
    // The order in this list is the file order, eight triples of 8-byte doubles: 8 + 8 * 24 = 200
    // bytes. The r limits come before the p limits, the reverse of TransferObjectTransformRecord.
    for (double* v : {j.rmin, j.rmax, j.pmin, j.pmax, j.rcnt, j.stif, j.vscs, j.grvt}) f.Doubles(v, 3);
  });
}

void TransferScaleRecord(Strm_Stream& s, ScaleRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, ScaleRecord& sc) {
    for (auto& v : sc.vectors) f.Vector(v);
    f.Vector(sc.scale);
  });
}

void TransferFileInfo(Strm_Stream& s, FileInfoRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, FileInfoRecord& fi) {
    f.Word(&fi.coordinateCount);
    f.Word(&fi.polygonCount);
    f.Word(&fi.objectCount);
    // Box takes six floats in a row, minimum corner first, while the record keeps two arrays. The
    // local copy is filled beforehand because a writer sends it.
    float box[6] = {fi.boxMin[0], fi.boxMin[1], fi.boxMin[2], fi.boxMax[0], fi.boxMax[1], fi.boxMax[2]};
    f.Box(box);
    // Copied back only when the chunk held the box; a shorter chunk leaves both corners as the
    // caller set them.
    if (f.Reading() && f.Active())
      for (int i = 0; i < 3; ++i) {
        fi.boxMin[i] = box[i];
        fi.boxMax[i] = box[3 + i];
      }
    f.Word(&fi.reserved);
    f.Floats(fi.reservedFloats, 3);
  });
}

// A reader starts from the defaults: older files hold a prefix of the record.
void TransferTextureMap(Strm_Stream& s, MapRecordBody* r, std::int32_t size, int mode) {
  // Done for a reader only, since in mode 1 the record holds the values to write, and before the
  // transfer, which fills just the fields the chunk holds.
  if (mode == 0) InitMapAttributeRecord(r);
  FactTransferRecord(s, r, size, mode, [](FactFields& f, MapRecordBody& m) {
    f.Half(&m.flags);
    f.Half(&m.mode);
    f.Name32(m.name4);
    f.Half(&m.projection);
    f.Name32(m.name38);
    f.Matrix(&m.matrix);
    f.Name32(m.name262);
    f.Rect(m.rect);
    f.Vector(m.centre);
    f.Vector(m.scale);
    f.Word(&m.fileIndex);
    f.Name32(m.name378);
    f.Extended(&m.value);
    f.Matrix(&m.matrix2);
    f.Word(&m.frameIndex);
    f.Float(&m.real618);
    f.Float(&m.minBlur);
    f.Half(&m.blurSamples);
    // Ten vectors of 36 bytes run from byte 628 to the end of the record: 628 + 360 = 988.
    for (auto& v : m.vectors628) f.Vector(v);
  });
}

void TransferTextureMapExtra(Strm_Stream& s, MapExtraRecord* r, std::int32_t size, int mode) {
  // Same rule as in TransferTextureMap: defaults first, then the fields that are present over
  // them.
  if (mode == 0) InitMapExtensionRecord(r);
  FactTransferRecord(s, r, size, mode, [](FactFields& f, MapExtraRecord& m) {
    f.Word(&m.word0);
    f.Rect(m.rect);
    for (auto& v : m.vectors) f.Vector(v);
    f.Half(&m.half116);
    f.Word(&m.word118);
    for (double& v : m.reals) f.Extended(&v);
  });
}

void TransferCameraInfo(Strm_Stream& s, CameraInfoRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, CameraInfoRecord& c) {
    f.Word(&c.flags1);
    f.Word(&c.flags2);
    f.Name32(c.name);
    f.Word(&c.reserved);
    // The float after this half word starts at byte 46, with no padding between them, unlike in
    // TransferSmokeInfo.
    f.Half(&c.reservedHalf);
    f.Float(&c.parameter);
    f.Float(&c.roll);
    f.Vector(c.position);
    f.Vector(c.rotation);
    f.Word(&c.fileNumber1);
    f.Word(&c.fileNumber2);
  });
}

void TransferCameraAttributes(Strm_Stream& s, CameraRenderRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, CameraRenderRecord& c) {
    f.Name32(c.name);
    f.Word(&c.width);
    f.Word(&c.height);
    f.Float(&c.pixelAspect);
    f.Word(&c.settingA);
    f.Half(&c.settingB);
    f.Half(&c.settingC);
    f.Half(&c.settingD);
    f.Half(&c.settingE);
    // Carried in spite of its name, because the later fields must keep their offsets: 56 + 16 =
    // 72, where double72 begins.
    f.Bytes(c.unused56, 16);
    f.Double(&c.double72);
    f.Double(&c.unused80);
    f.Bytes(c.bytes88, 12);
    f.Half(&c.filmPreset);
    // Two bytes that bring the next floats from 102 to 104. Each Pad in this record follows an odd
    // run of half words; the last one fills the record up to 148 bytes.
    f.Pad();
    f.Floats(c.settingsPQRS, 4);
    f.Half(&c.settingF);
    f.Pad();
    f.Word(&c.settingG);
    f.Word(&c.settingH);
    f.Half(&c.settingI);
    f.Half(&c.settingJ);
    f.Float(&c.settingK);
    f.Half(&c.settingL);
    f.Half(&c.settingM);
    f.Half(&c.settingN);
    f.Pad();
  });
}

void TransferLightInfo(Strm_Stream& s, LightInfoRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, LightInfoRecord& l) {
    f.Word(&l.flags1);
    f.Word(&l.flags2);
    f.Name32(l.name);
    f.Word(&l.reserved);
    f.Half(&l.reservedHalf);
    f.Half(&l.modeValue);
    f.Vector(l.position);
    f.Vector(l.rotation);
    f.Word(&l.fileNumber1);
    f.Word(&l.fileNumber2);
    // Comes last here, at byte 128, while TransferCameraInfo has its roll before the position.
    f.Float(&l.roll);
  });
}

void TransferLightAttributes(Strm_Stream& s, LightAttributesRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, LightAttributesRecord& l) {
    f.Colour(&l.colour);
    // Extended puts each double into 12 bytes, so six values after the 4-byte colour make 76
    // bytes.
    for (double& v : l.values) f.Extended(&v);
  });
}

void TransferLightEffect(Strm_Stream& s, LightGlowFogRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, LightGlowFogRecord& l) {
    f.Colour(&l.colour1);
    f.Colour(&l.colour2);
    for (double& v : l.values) f.Extended(&v);
  });
}

void TransferLightShadow(Strm_Stream& s, LightShadowRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, LightShadowRecord& l) {
    f.Half(&l.modeValue);
    f.Pad();
    f.Word(&l.words[0]);
    f.Word(&l.words[1]);
    f.Half(&l.halves[0]);
    f.Half(&l.halves[1]);
    f.Floats(l.reals, 5);
    f.Half(&l.reserved);
    f.Half(&l.half4080);
    f.Float(&l.real4000);
    f.Colour(&l.colour);
  });
}

void TransferSmokeInfo(Strm_Stream& s, SmokeSettingsRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, SmokeSettingsRecord& sm) {
    f.Word(&sm.flags1);
    f.Word(&sm.flags2);
    f.Name32(sm.name);
    f.Word(&sm.word40);
    f.Half(&sm.half44);
    f.Pad();
    // Plain 8-byte doubles, from byte 48 to byte 120, not the 12-byte form of the light records.
    f.Doubles(sm.settings, 9);
    f.Word(&sm.fileNumber1);
    f.Word(&sm.fileNumber2);
  });
}

void TransferSmokeAttributes(Strm_Stream& s, SmokeAttributeRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, SmokeAttributeRecord& sm) { f.Doubles(sm.values, 7); });
}

void TransferSmokeState(Strm_Stream& s, SmokeParticleRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, SmokeParticleRecord& sm) {
    for (std::int32_t& v : sm.values) f.Word(&v);
  });
}

// The short layout of GroupInfoRecord, 196 bytes against 858. matrix1 comes first and takes 128
// bytes instead of 192. The counts, the mode fields and matrix2 to matrix4 are not carried, so a
// reader leaves them as they were.
void TransferInstanceRecord(Strm_Stream& s, GroupInfoRecord* r, std::int32_t size, int mode) {
  BoundedRecord(s, r, size, mode, [](FactFields& f, GroupInfoRecord& g) {
    f.DMatrix(&g.matrix1);
    f.Box(g.box);
    f.Word(&g.flags);
    f.Name32(g.name);
    f.Word(&g.fileNumber1);
    f.Word(&g.fileNumber2);
  });
}

// Unlike TransferTextureMap this sets no defaults, so a reader needs a record that is already
// initialised. The four names, real618 and vectors628 are not part of this layout.
void TransferMapRecordShort(Strm_Stream& s, MapRecordBody* r, std::int32_t size, int mode) {
  BoundedRecord(s, r, size, mode, [](FactFields& f, MapRecordBody& m) {
    f.Half(&m.flags);
    f.Half(&m.mode);
    f.Half(&m.projection);
    f.DMatrix(&m.matrix);
    f.Rect(m.rect);
    // The file holds centre, scale and value as 4-byte floats, so they pass through locals. These
    // start from the record because a writer sends them and because a reader whose chunk ends
    // early copies them back below.
    float centre[3] = {float(m.centre[0]), float(m.centre[1]), float(m.centre[2])};
    float scale[3] = {float(m.scale[0]), float(m.scale[1]), float(m.scale[2])};
    f.FVector(centre);
    f.FVector(scale);
    float value = float(m.value);
    f.Word(&m.fileIndex);
    f.Float(&value);
    // Takes 72 bytes, nine doubles, where the matrix before it takes sixteen.
    f.DMatrix3(&m.matrix2);
    f.Word(&m.frameIndex);
    f.Float(&m.minBlur);
    f.Half(&m.blurSamples);
    // Left out when writing, where copying back would replace the caller's numbers with their
    // float roundings.
    if (f.Reading()) {
      for (int i = 0; i < 3; ++i) {
        m.centre[i] = centre[i];
        m.scale[i] = scale[i];
      }
      m.value = value;
    }
  });
}

void TransferShaderRecord(Strm_Stream& s, ShaderRecord* r, std::int32_t size, int mode) {
  // The caller's size plays no part in writing. The fixed fields take 80 bytes, the length word
  // sits at 80 and the data starts at 84, so 10 bytes of data give a record of 94.
  if (mode == 1) {
    FactFields f(s, -1, mode);
    f.Floats(r->head, 16);
    f.Float(&r->real64);
    f.Float(&r->real68);
    f.Word(&r->value72);
    f.Word(&r->fileIndex);
    std::uint32_t length = std::uint32_t(r->data.size());
    f.Word(&length);
    if (length) s.Write(r->data.data(), length);
    return;
  }
  // The list ends at fileIndex: a reader leaves the record's data vector as it was.
  FactTransferRecord(s, r, size, mode, [](FactFields& f, ShaderRecord& sh) {
    f.Floats(sh.head, 16);
    f.Float(&sh.real64);
    f.Float(&sh.real68);
    f.Word(&sh.value72);
    f.Word(&sh.fileIndex);
  });
}

void WriteShaderList(Strm_Stream& s, const std::vector<ShaderParameterEntry>& entries) {
  // The total counts itself and the entry count, 8 bytes, then a code word, a size word and the
  // payload for each entry. Payloads of 12 and 0 bytes give 8 + 20 + 8 = 36. It goes out ahead of
  // the entries, hence the separate pass to add it up.
  std::uint32_t total = 8;
  for (const ShaderParameterEntry& e : entries) total += 8 + std::uint32_t(e.payload.size());
  Atlas::Strm_Write32(s, total);
  Atlas::Strm_Write32(s, std::uint32_t(entries.size()));
  for (const ShaderParameterEntry& e : entries) {
    Atlas::Strm_Write32(s, e.code);
    Atlas::Strm_Write32(s, std::uint32_t(e.payload.size()));
    // An entry with no payload still has its code and a size of 0; payloads follow one another
    // without padding.
    if (!e.payload.empty()) s.Write(e.payload.data(), std::uint32_t(e.payload.size()));
  }
}

void TransferMeshRanges(Strm_Stream& s, MeshRangesRecord* r, std::int32_t size, int mode) {
  FactTransferRecord(s, r, size, mode, [](FactFields& f, MeshRangesRecord& m) {
    f.Word(&m.word0);
    // Four triples of 12 bytes after the first word make 52 bytes.
    for (auto& triple : m.triples) f.Words(triple, 3);
  });
}

// Uses the 196-byte layout, not that of TransferObjectHeader, although both take a
// GroupInfoRecord.
void FactRecordWriters::TransferGroupInfo(Strm_Stream& s, GroupInfoRecord* r, std::int32_t size, int mode) {
  TransferInstanceRecord(s, r, size, mode);
}

// The leading :: in the body picks the free function. Without it the name would find this member
// again and the call would never end. The same goes for the other methods that share a free
// function's name.
void FactRecordWriters::TransferMaterialAttributes(Strm_Stream& s, MaterialAttributes* r, std::int32_t size,
                                                   int mode) {
  ::TransferMaterialAttributes(s, r, size, mode);
}

void FactRecordWriters::TransferUnitColorRecord(Strm_Stream& s, UnitColorRecord* r, std::int32_t size, int mode) {
  ::TransferUnitColorRecord(s, r, size, mode);
}

void FactRecordWriters::TransferMatrixRecord(Strm_Stream& s, MatrixRecord* r, std::int32_t size, int mode) {
  ::TransferMatrixRecord(s, r, size, mode);
}

// Uses the 256-byte layout, not that of TransferTextureMap, although both take a MapRecordBody.
void FactRecordWriters::TransferMapRecord(Strm_Stream& s, MapRecordBody* r, std::int32_t size, int mode) {
  TransferMapRecordShort(s, r, size, mode);
}

void FactRecordWriters::TransferShaderRecord(Strm_Stream& s, ShaderRecord* r, std::int32_t size, int mode) {
  ::TransferShaderRecord(s, r, size, mode);
}

void FactRecordWriters::WriteShaderParameterList(Strm_Stream& s, const std::vector<ShaderParameterEntry>& entries) {
  WriteShaderList(s, entries);
}
