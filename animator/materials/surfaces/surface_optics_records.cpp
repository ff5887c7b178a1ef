/*
 * Converts a surface between the flat material record and the object file's optics, using one list
 * of field pairs for both directions. ForEachPair walks the list and the visitor decides which
 * side is written: ToOptics fills the optics, FromOptics the record. Reading from an owner and
 * storing into one both pass through a temporary record.
 */
#include "animator/materials/surfaces/surface_optics_records.h"

#include "animator/materials/surfaces/surface_records.h"

namespace {

// Visits every pair of fields the two forms share, in the record's order.
template <class Record, class Optics, class Visit>
void ForEachPair(Record& r, Optics& o, Visit visit) {
  // A field left out of this list is carried in neither direction, without any error. The side
  // being read arrives as const, so a visitor of the wrong direction does not compile.
  visit(r.flgc, o.flgc), visit(r.flgo, o.flgo), visit(r.flgr, o.flgr);
  visit(r.refc, o.refc), visit(r.refm, o.refm), visit(r.refo, o.refo), visit(r.refa, o.refa);
  visit(r.spcc, o.spcc), visit(r.spcm, o.spcm), visit(r.spcg, o.spcg), visit(r.spcs, o.spcs), visit(r.spco, o.spco);
  visit(r.glgiWord, o.glgiWord);
  for (int i = 0; i < 4; ++i) visit(r.glgi[i], o.glgi[i]);
  visit(r.rflc, o.rflc), visit(r.rflm, o.rflm), visit(r.rflo, o.rflo), visit(r.rfla, o.rfla);
  visit(r.rfba, o.rfba), visit(r.rfbs, o.rfbs), visit(r.rfbd, o.rfbd);
  visit(r.rrba, o.rrba), visit(r.rrbs, o.rrbs), visit(r.rrbd, o.rrbd);
  visit(r.trpc, o.trpc), visit(r.trpo, o.trpo), visit(r.tndx, o.tndx), visit(r.tmat, o.tmat), visit(r.ttpe, o.ttpe);
  visit(r.tpec, o.tpec), visit(r.tpef, o.tpef), visit(r.tpem, o.tpem), visit(r.tpet, o.tpet);
  visit(r.trmc, o.trmc), visit(r.trmm, o.trmm), visit(r.trmo, o.trmo), visit(r.trma, o.trma);
  visit(r.ambc, o.ambc), visit(r.ambm, o.ambm), visit(r.lumc, o.lumc), visit(r.lumm, o.lumm), visit(r.ltpe, o.ltpe);
  visit(r.glwc, o.glwc), visit(r.glwm, o.glwm);
  visit(r.olpc, o.olpc), visit(r.olpt, o.olpt), visit(r.olec, o.olec), visit(r.olet, o.olet);
  visit(r.olsc, o.olsc), visit(r.olst, o.olst);
  visit(r.dism, o.dism), visit(r.rddo, o.rddo), visit(r.rddl, o.rddl);
  visit(r.csra, o.csra), visit(r.csrf, o.csrf), visit(r.csrd, o.csrd), visit(r.csrr, o.csrr), visit(r.csri, o.csri);
  visit(r.volt, o.volt), visit(r.csla, o.csla), visit(r.cslc, o.cslc);
  visit(r.cslf, o.cslf), visit(r.csld, o.csld), visit(r.cslr, o.cslr);
  visit(r.rlfb, o.rlfb), visit(r.rlff, o.rlff), visit(r.rlfd, o.rlfd);
  visit(r.trla, o.trla), visit(r.trlt, o.trlt), visit(r.trlc, o.trlc);
  visit(r.trls, o.trls), visit(r.trlf, o.trlf), visit(r.trsf, o.trsf);
}

struct ToOptics {
  void operator()(const MaterialColor& c, SurfaceColour& o) const { o = {{c.red, c.green, c.blue, c.alpha}}; }
  void operator()(double r, double& o) const { o = r; }
  // The bits pass unchanged: -1 becomes 0xFFFFFFFF here, and FromOptics turns it back into -1.
  void operator()(std::int32_t r, std::uint32_t& o) const { o = std::uint32_t(r); }
};
struct FromOptics {
  // The record's colour starts with alpha while the optics end with it, so rgba {0.2, 0.4, 0.6, 1}
  // is stored as alpha 1, red 0.2, green 0.4, blue 0.6.
  void operator()(MaterialColor& c, const SurfaceColour& o) const { c = {o.rgba[3], o.rgba[0], o.rgba[1], o.rgba[2]}; }
  void operator()(double& r, double o) const { r = o; }
  void operator()(std::int32_t& r, std::uint32_t o) const { r = std::int32_t(o); }
};

}  // namespace

SurfaceOptics SurfaceOpticsFromRecord(const MaterialRecord& record) {
  SurfaceOptics optics;
  ForEachPair(record, optics, ToOptics());
  return optics;
}

MaterialRecord SurfaceRecordFromOptics(const SurfaceOptics& optics) {
  MaterialRecord record;
  // Gives record fields that have no partner in the optics their initial values before the pairs
  // are laid over them.
  MaterialInit(&record);
  ForEachPair(record, optics, FromOptics());
  return record;
}

void SurfaceOpticsMake(const Element* owner, double time, SurfaceOptics* out) {
  if (!out) return;
  MaterialRecord record;
  // Comes before the read, so that a field Surface_ReadRecord does not set still holds an initial
  // value.
  MaterialInit(&record);
  Surface_ReadRecord(&record, owner, time);
  *out = SurfaceOpticsFromRecord(record);
}

// Writes the whole surface, not just differences. To change a single field, start from the result
// of SurfaceOpticsMake instead of an empty SurfaceOptics.
void SurfaceOpticsApply(Element* owner, const SurfaceOptics& optics) {
  Surface_WriteRecord(SurfaceRecordFromOptics(optics), owner, 3);
}
