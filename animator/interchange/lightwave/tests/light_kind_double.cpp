/*
 * Creates and frees light elements and installs those routines for the light kind. A new light
 * gets a name and two scalar channels, 4010 and 4020, both starting at 1280, while copying leaves
 * the target as it is. Uninstalling clears the kind's entry only if it still holds these routines.
 */
#include "light_kind_double.h"

#include "animator/channels/channel.h"
#include "animator/elements/records/light_record.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/kind_channel_tables.h"
#include "base/fw_string.h"

namespace {

constexpr double kMapSide = 1280;

class LightRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override {
    auto* l = new LightElement;
    Element_InitFull(l, kKindLight);
    FWDynamicString text;
    if (name)
      text = *name;
    else
      Element_DefaultName(kKindLight, text);
    Element_SetName(l, text);
    // The shadow map's sides, which the scene sets.
    ChannelListBuilder list;
    for (std::int32_t id : {4010, 4020}) {
      ChannelDeclaration d;
      d.valueKind = ChannelScalar;
      d.id = id;
      d.element = l;
      // The declaration keeps a pointer, so the default is a constant of the whole file and not a
      // local.
      d.defaultValue = &kMapSide;
      d.valueType = ValueTypeDouble;
      list.Add(d);
    }
    Channel* head = list.Release();
    Element_SetChannels(l, head);
    Channel_ResetRefCounts(head);
    return l;
  }
  void Copy(const Element*, Element*) override {}
  void Free(Element* element) override {
    // An element without a light record is left alone and not freed.
    LightElement* l = Light_Record(element);
    if (!l) return;
    Element_FreeParts(l);
    delete l;
  }
};

LightRoutines& Routines() {
  static LightRoutines routines;
  return routines;
}

}  // namespace

void LightKindDouble_Install() { Element_SetKindRoutines(kKindLight, &Routines()); }

void LightKindDouble_Uninstall() {
  if (Element_KindRoutines(kKindLight) == &Routines()) Element_SetKindRoutines(kKindLight, nullptr);
}
