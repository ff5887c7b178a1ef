/*
 * Attaches a flare plug-in instance to a light and maps a fade value onto the light's flare flags.
 * The fade step needs an attached instance and returns without change when there is none, so
 * attaching comes first.
 */
#include "animator/interchange/lightwave/lightwave_lens_flare.h"

#include <string>
#include <utility>

#include "animator/elements/records/light_record.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_instance.h"

namespace {

// A flare the scene attaches starts with this switch of the light's flare
// page off, as LightWave's own flares are.
constexpr int kFlareStartsOffBit = 5;

void SetBit(std::uint32_t& word, int bit, bool on) { word = on ? word | 1u << bit : word & ~(1u << bit); }

// Gallery indices start at 1, which leaves 0 to mean not found. The name is compared without its
// last extension; a name without a dot is compared whole.
std::int32_t FlareGalleryIndex() {
  const PlugInGallery* gallery = PlugInGetGallery(PlugInGalleryId::kFlare);
  if (!gallery) return 0;
  for (std::int32_t i = 1; i <= gallery->Count(); ++i) {
    FWStr<255> name;
    if (!gallery->Name(i, name)) continue;
    const std::string leaf(name.CString());
    if (leaf.substr(0, leaf.rfind('.')) == "LightFlare") return i;
  }
  return 0;
}

}  // namespace

void LightWaveAttachFlare(Element* light) {
  LightElement* l = Light_Record(light);
  PlugInGallery* gallery = PlugInGetGallery(PlugInGalleryId::kFlare);
  const std::int32_t index = FlareGalleryIndex();
  if (!l || !gallery || index == 0) return;
  PlugInInstance* flare = PlugInInstanceCreate(*gallery, index, PlugInHostCallbackFlare, light);
  if (!flare) return;
  // Reached only once the new instance exists, so a failed creation keeps the old flare. The old
  // one is unlinked before it is freed.
  if (PlugInInstance* old = std::exchange(l->flareInstance, flare)) {
    PlugInListRemove(old);
    PlugInInstanceFree(old, true);
  }
  SetBit(l->flareFlags, kFlareStartsOffBit, false);
}

void LightWaveSetFlareFade(Element* light, std::int32_t fade) {
  LightElement* l = Light_Record(light);
  if (!l || !l->flareInstance) return;
  // Bit 0 of fade is not used. A fade of 6 has bits 1 and 2 set, so flags 4 and 2 go on and 0 and
  // 3 go off.
  const auto bit = [fade](int n) { return (fade >> n & 1) != 0; };
  SetBit(l->flareFlags, 4, bit(1));
  SetBit(l->flareFlags, 2, bit(2));
  SetBit(l->flareFlags, 0, bit(3));
  SetBit(l->flareFlags, 3, bit(4));
  SetBit(l->flareFlags, 6, true);
}
