#pragma once
// Views made by class name: every view class has one static factory,
// listed in the process-wide factory list in the order of construction;
// layouts name the class of each view record.

#include "base/files/serial_stream.h"
#include "base/fw_string.h"
#include "framework/fw_list.h"

class FWView;

template <class T>
class ObjectFactory {
 public:
  explicit ObjectFactory(const char* className) : name_(className) {
    if (!list_) list_ = new FWList<ObjectFactory>(false);
    list_->Append(&node_, this);
  }
  virtual ~ObjectFactory() {
    if (!list_) return;
    list_->Remove(&node_);
    if (list_->Count() == 0) {
      delete list_;
      list_ = nullptr;
    }
  }
  ObjectFactory(const ObjectFactory&) = delete;
  ObjectFactory& operator=(const ObjectFactory&) = delete;

  // A new object of the class, or null.
  virtual T* Create() const = 0;
  virtual const FWString& GetClassName() const { return name_; }

  // The factories, first constructed first; null while there are none.
  static FWList<ObjectFactory>* List() { return list_; }

 private:
  inline static FWList<ObjectFactory>* list_ = nullptr;
  ListNode<ObjectFactory> node_;
  FWStr<255> name_;
};

template <class T, class X>
class SubClassFactory : public ObjectFactory<T> {
 public:
  using ObjectFactory<T>::ObjectFactory;
  T* Create() const override { return new X; }
};

// Every framework view class's factory is registered before main starts;
// calling this keeps their object file in the program.
void FWLinkViewFactories();

// The first factory whose class name equals the name; null when none.
const ObjectFactory<FWView>* FindViewFactory(const FWString& className);

// Reads one view record: the class name with its NUL, the signed 32-bit
// length of the view's data and the data.  A class without a factory is
// skipped by the length and yields null.  Throws FWReadFailedException when
// the length is negative or beyond the data, or the view read past its
// record; reading always continues at the record's stated end.
FWView* ReadViewFromStream(SerialStream& stream);
