#include <gtest/gtest.h>

#include "objects/KVClip.h"
#include "objects/KVTextField.h"
#include "platform/display/Stage.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

using namespace platform;

TEST(KVTextFieldTest, BuiltFromSizeColourAndAlign) {
  auto field = make<KVTextField>(20, "222222", "center");
  EXPECT_EQ(field->defaultTextFormat().font, std::optional<std::string>("Lato"));
  EXPECT_EQ(field->defaultTextFormat().color, std::optional<std::uint32_t>(0x222222));
  EXPECT_EQ(field->defaultTextFormat().align, std::optional(TextFormatAlign::Center));
  EXPECT_EQ(field->autoSize(), TextFieldAutoSize::Center);
  EXPECT_FALSE(field->selectable());
  EXPECT_EQ(field->mTextColor, "222222");

  field->setX(10.4);
  field->setY(-2.5);
  EXPECT_DOUBLE_EQ(field->x(), 10.4);
  EXPECT_EQ(field->matrix().tx, 10);
  EXPECT_EQ(field->matrix().ty, -2);

  auto bold = make<KVTextField>(12, "000000", "right", "Lato Bold");
  EXPECT_EQ(bold->defaultTextFormat().font, std::optional<std::string>("Lato Bold"));
  EXPECT_EQ(bold->autoSize(), TextFieldAutoSize::Right);
}

TEST(KVTextFieldTest, InputWithEmptyPlaceholder) {
  platform::testing::Driver driver(400, 200);
  auto field = make<KVTextField>(20, "111111");
  field->setText("x");
  field->makeInput();
  field->setWidth(200);
  field->setPosition(10, 10);
  driver.stage().addChild(field);
  EXPECT_TRUE(field->isInput);
  EXPECT_EQ(field->type(), TextFieldType::Input);
  EXPECT_GT(field->height(), 4);
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(field->textColor(), 0xaaaaaau);  // empty counts as showing the placeholder

  driver.click(*field);
  driver.type("abc");
  EXPECT_EQ(field->text(), "abc");
  EXPECT_EQ(field->textColor(), 0xaaaaaau);  // re-coloured only on focus changes
  driver.click(300, 150);                    // focus out
  EXPECT_EQ(field->text(), "abc");
  EXPECT_EQ(field->textColor(), 0x111111u);
  driver.stage().removeChild(field.get());
}

TEST(KVTextFieldTest, InputWithPlaceholderTheUserLeftEmpty) {
  platform::testing::Driver driver(400, 200);
  auto field = make<KVTextField>(20, "111111");
  field->placeholder = "Catalog name";
  field->makeInput();
  field->setWidth(200);
  driver.stage().addChild(field);
  EXPECT_EQ(field->rawText(), "Catalog name");
  EXPECT_EQ(field->text(), "");

  driver.click(*field);
  EXPECT_EQ(field->rawText(), "");
  driver.click(300, 150);
  EXPECT_EQ(field->rawText(), "Catalog name");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(field->textColor(), 0xaaaaaau);

  driver.click(*field);
  driver.type("Mine");
  driver.click(300, 150);
  EXPECT_EQ(field->text(), "Mine");
  EXPECT_EQ(field->textColor(), 0x111111u);
  driver.stage().removeChild(field.get());
}

TEST(KVTextFieldTest, BlockedOutRenderingDrawsBarsInsteadOfText) {
  platform::testing::Driver driver(300, 100);
  auto holder = make<KVClip>();
  driver.stage().addChild(holder);
  auto field = make<KVTextField>(30, "000000");
  auto above = make<KVClip>();
  holder->addChild(field);
  holder->addChild(above);
  field->setPosition(20, 20);
  field->setDummyText("Hello world");

  KVClip* bars = field->dummyHolder();
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(holder->getChildIndex(bars), holder->getChildIndex(field.get()) + 1);
  EXPECT_FALSE(field->visible());
  driver.advance(20);
  auto m = field->getLineMetrics(0);
  int midX = int(20 + m.x + m.width / 2), midY = int(20 + m.ascent / 2);
  EXPECT_EQ(driver.rgb(midX, midY), 0x999999u);

  field->setVisible(false);
  driver.advance(20);
  EXPECT_EQ(driver.rgb(midX, midY), driver.rgb(1, 1));  // background only
  field->setVisible(true);
  field->setAlpha(0.5);
  EXPECT_EQ(bars->alpha(), 0.5);
  EXPECT_FALSE(field->visible());
  field->dispose();
  holder->destroy();
}
