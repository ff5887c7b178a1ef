#pragma once
// The framework clipboard: a list of items, at most one of each exact
// class.  Copy commands put their item and then write the system clipboard;
// paste commands read the system clipboard and then take their item.  Only
// text and images cross to other programs.
#include <cstddef>
#include <memory>
#include <typeinfo>
#include <vector>

#include "base/fw_string.h"
#include "framework/system_clipboard.h"

class ImageBuffer;

class FWClipboardData {
 public:
  virtual ~FWClipboardData() = default;
};

class FWClipboardText : public FWClipboardData {
 public:
  explicit FWClipboardText(const FWString& text) : text_(text) {}
  const FWDynamicString& GetText() const { return text_; }

 private:
  FWDynamicString text_;
};

class FWClipboardImage : public FWClipboardData {
 public:
  // Keeps a copy of the image (same rectangle and depth).
  explicit FWClipboardImage(const ImageBuffer& image);
  ~FWClipboardImage() override;
  ImageBuffer* GetImage() const { return image_.get(); }

 private:
  std::unique_ptr<ImageBuffer> image_;
};

class FWClipboard {
 public:
  // Bounds on what other programs' data may bring in.
  static constexpr std::size_t kMaxTextBytes = std::size_t(16) << 20;
  static constexpr std::size_t kMaxImageBytes = std::size_t(64) << 20;

  bool HasData(const std::type_info& kind) const { return GetData(kind) != nullptr; }
  FWClipboardData* GetData(const std::type_info& kind) const;
  template <class T>
  T* Get() const {
    return static_cast<T*>(GetData(typeid(T)));
  }
  // Takes the item over; one of the same class is replaced in its place.
  void SetData(FWClipboardData* item);
  void Clear() { items_.clear(); }
  std::size_t Count() const { return items_.size(); }
  FWClipboardData* At(std::size_t i) const { return items_[i].get(); }

  // Text wins: with a text item only the text is offered, else the image
  // item as PNG, else nothing (the program still takes the clipboard).  The
  // program's own forms go with them under private targets.
  void WriteSystemClipboard(std::vector<FWClipboardOffer> privateOffers = {});
  // At most one item comes in: text (UTF-8, else Latin-1), else a PNG image
  // made fully opaque.  Data too large or not decodable counts as absent;
  // with nothing usable the framework clipboard keeps what it had.
  void ReadSystemClipboard();

 private:
  std::vector<std::unique_ptr<FWClipboardData>> items_;
};

FWClipboard* FWGetClipboard();
