#include "framework/view_factory.h"

#include <memory>

#include "base/fw_exception.h"
#include "framework/view.h"

const ObjectFactory<FWView>* FindViewFactory(const FWString& className) {
  FWLinkViewFactories();
  FWList<ObjectFactory<FWView>>* list = ObjectFactory<FWView>::List();
  if (!list) return nullptr;
  for (ListNode<ObjectFactory<FWView>>* n = list->Head(); n; n = n->next)
    if (n->item->GetClassName() == className) return n->item;
  return nullptr;
}

FWView* ReadViewFromStream(SerialStream& stream) {
  FWStr<255> className;
  stream.ReadString(className);
  const std::int32_t length = stream.ReadInt32();
  FWMemoryStream& bytes = stream.Stream();
  const std::int64_t start = bytes.GetPosition();
  if (length < 0 || length > bytes.GetSize() - start) throw FWReadFailedException();
  const std::int64_t end = start + length;
  const ObjectFactory<FWView>* factory = FindViewFactory(className);
  std::unique_ptr<FWView> view(factory ? factory->Create() : nullptr);
  if (view) {
    view->ReadFrom(stream);
    if (bytes.GetPosition() > end) throw FWReadFailedException();
  }
  bytes.SetPosition(end);
  return view.release();
}
