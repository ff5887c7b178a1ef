// The framework clipboard and its crossing to the system clipboard, which
// the tests fill as another program would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/clipboard.h"
#include "framework/draw/image_buffer.h"
#include "framework/image_codec/png_file.h"
#include "framework/system_clipboard.h"

namespace {

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    auto memory = std::make_unique<FWMemorySystemClipboard>();
    system = memory.get();
    FWSetSystemClipboard(std::move(memory));
    FWGetClipboard()->Clear();
  }
  void TearDown() override { FWGetClipboard()->Clear(); }
  static std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
  static std::string Text() {
    auto* text = FWGetClipboard()->Get<FWClipboardText>();
    return text ? std::string(text->GetText().Data(), text->GetText().Length()) : "<none>";
  }
  static std::unique_ptr<ImageBuffer> Image(int w, int h, std::uint32_t pixel) {
    auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, w, h), 32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image->Row32(y)[x] = pixel;
    return image;
  }
  const FWClipboardOffer* Offer(const std::string& target) const {
    for (const auto& o : system->Offers())
      if (o.target == target) return &o;
    return nullptr;
  }
  FWMemorySystemClipboard* system = nullptr;
};

class OtherItem : public FWClipboardData {};

TEST_F(Clipboard, ItemsAreKeptOnePerExactClass) {
  FWClipboard* c = FWGetClipboard();
  c->SetData(new FWClipboardText(FWDynamicString("first")));
  auto image = Image(2, 2, 0xFF112233);
  c->SetData(new FWClipboardImage(*image));
  c->SetData(new OtherItem);
  c->SetData(new FWClipboardText(FWDynamicString("second")));
  ASSERT_EQ(c->Count(), 3u);
  // The second text took the first one's place; the image stayed beside it.
  EXPECT_EQ(Text(), "second");
  EXPECT_EQ(c->At(0), c->Get<FWClipboardText>());
  EXPECT_EQ(c->At(1), c->Get<FWClipboardImage>());
  EXPECT_EQ(c->Get<FWClipboardImage>()->GetImage()->Row32(1)[1], 0xFF112233u);
  // The base class is no item of its own.
  EXPECT_FALSE(c->HasData(typeid(FWClipboardData)));
  EXPECT_TRUE(c->HasData(typeid(OtherItem)));
  c->Clear();
  EXPECT_EQ(c->Count(), 0u);
}

TEST_F(Clipboard, WritingOffersTextOverImage) {
  FWClipboard* c = FWGetClipboard();
  auto image = Image(3, 2, 0xFF0000FF);
  c->SetData(new FWClipboardImage(*image));
  c->WriteSystemClipboard();
  ASSERT_NE(Offer("image/png"), nullptr);
  FWDecodedImage decoded;
  std::string error;
  ASSERT_TRUE(FWDecodePng(Offer("image/png")->bytes.data(), Offer("image/png")->bytes.size(), decoded, error));
  EXPECT_EQ(decoded.Width(), 3);
  EXPECT_EQ(decoded.At(2, 1), 0xFF0000FFu);

  c->SetData(new FWClipboardText(FWDynamicString("Grüße")));
  c->WriteSystemClipboard();
  EXPECT_EQ(Offer("image/png"), nullptr);
  ASSERT_NE(Offer("UTF8_STRING"), nullptr);
  EXPECT_EQ(Offer("UTF8_STRING")->bytes, Bytes("Grüße"));
  EXPECT_EQ(Offer("text/plain;charset=utf-8")->bytes, Bytes("Grüße"));
  EXPECT_EQ(Offer("STRING")->bytes, Bytes("Gr\xFC\xDF" "e"));

  // With neither item the program takes the clipboard and offers nothing.
  system->Publish({{"UTF8_STRING", Bytes("other")}});
  c->Clear();
  c->WriteSystemClipboard();
  EXPECT_TRUE(system->Offers().empty());
}

TEST_F(Clipboard, ReadingTakesOneUsableItem) {
  FWClipboard* c = FWGetClipboard();
  c->SetData(new OtherItem);
  // A PNG with a transparent pixel comes in fully opaque.
  auto image = Image(2, 2, 0x00345678);
  const auto png = FWEncodePngBGRA(image->GetPixels(), 2, 2, image->GetRowBytes());
  system->Publish({{"image/png", png}});
  c->ReadSystemClipboard();
  ASSERT_NE(c->Get<FWClipboardImage>(), nullptr);
  EXPECT_EQ(c->Get<FWClipboardImage>()->GetImage()->Row32(0)[0], 0xFF345678u);

  // Text wins and the image read earlier stays beside it, as does the other item.
  const struct {
    std::vector<FWClipboardOffer> offers;
    std::string text;
  } cases[] = {
      {{{"UTF8_STRING", Bytes("Grüße")}, {"STRING", Bytes("x")}, {"image/png", png}}, "Grüße"},
      {{{"STRING", Bytes("Gr\xFC\xDF" "e")}}, "Grüße"},
      {{{"UTF8_STRING", Bytes(std::string("cut\0here", 8))}}, "cut"},
      // Nothing usable: what was there stays.
      {{{"image/png", Bytes("not a png")}}, "cut"},
      {{}, "cut"},
  };
  for (const auto& k : cases) {
    system->Publish(k.offers);
    c->ReadSystemClipboard();
    EXPECT_EQ(Text(), k.text);
    EXPECT_EQ(c->Count(), 3u);
  }
}

TEST_F(Clipboard, OtherProgramsDataIsBounded) {
  FWClipboard* c = FWGetClipboard();
  system->Publish({{"UTF8_STRING", std::vector<std::uint8_t>(FWClipboard::kMaxTextBytes + 1, 'a')}});
  c->ReadSystemClipboard();
  EXPECT_FALSE(c->HasData(typeid(FWClipboardText)));
  // An image whose header claims more than the framework takes is absent.
  auto wide = Image(FWDecodedImage::kMaxSide + 1, 1, 0xFF000000);
  system->Publish({{"image/png", FWEncodePngBGRA(wide->GetPixels(), wide->Width(), 1, wide->GetRowBytes())}});
  c->ReadSystemClipboard();
  EXPECT_FALSE(c->HasData(typeid(FWClipboardImage)));
}

}  // namespace
