#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "AppFolders.h"
#include "Utils.h"
#include "objects/KVClip.h"
#include "platform/audio/SoundChannel.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/symbols/Symbol.h"
#include "platform/testing/Driver.h"
#include "platform/text/TextField.h"
#include "utils/Utils.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace {
struct ScaleGuard {
  ~ScaleGuard() {
    Utils::scaleMultiplier = 1;
    Utils::FontSizeScaleMultiplier = 1;
  }
};

Ref<Shape> picture(double w, double h) {
  auto s = make<Shape>();
  s->graphics().beginFill(0x336699);
  s->graphics().drawRect(0, 0, w, h);
  s->graphics().endFill();
  return s;
}
}  // namespace

TEST(UtilsScaling, FontSizeConversionRoundsHalfUp) {
  ScaleGuard guard;
  struct Case {
    double stageHeight, fontMultiplier;
    int n, expected;
  } cases[] = {
      {800, 0.5, 20, 10},  {1080, 1, 20, 36}, {1080, 1, 25, 46},
      {1080, 0.5, 25, 23}, {800, 1, 25, 25},  {800, 0.5, 25, 13},
  };
  for (const auto& c : cases) {
    Utils::scaleMultiplier = c.stageHeight / 800;
    Utils::FontSizeScaleMultiplier = c.fontMultiplier;
    EXPECT_EQ(Utils::fontSizeConversion(c.n), c.expected) << c.stageHeight << " " << c.n;
  }
  Utils::scaleMultiplier = 1.35;
  EXPECT_DOUBLE_EQ(Utils::scaleMultiply(100), 135);
}

TEST(UtilsLayout, BestFitCropAndCentre) {
  struct Case {
    bool cover;
    double boxW, boxH, w, h;
  } cases[] = {
      {false, 100, 100, 100, 50}, {false, 400, 100, 200, 100}, {false, 200, 100, 200, 100},
      {true, 100, 100, 200, 100}, {true, 400, 100, 400, 200},
  };
  for (const auto& c : cases) {
    auto p = picture(200, 100);
    if (c.cover) {
      Utils::crop(*p, c.boxW, c.boxH);
    } else {
      Utils::bestFit(*p, c.boxW, c.boxH);
    }
    EXPECT_DOUBLE_EQ(p->width(), c.w) << c.cover << " " << c.boxW << "x" << c.boxH;
    EXPECT_DOUBLE_EQ(p->height(), c.h) << c.cover << " " << c.boxW << "x" << c.boxH;
  }

  auto p = picture(200, 100);
  Utils::bestFit(*p, 100, 100, true);
  EXPECT_DOUBLE_EQ(p->x(), 0);
  EXPECT_DOUBLE_EQ(p->y(), 25);
  Utils::centerMC(*p, 0, 300);  // width 0 leaves x alone
  EXPECT_DOUBLE_EQ(p->y(), 125);

  // Nothing drawn: nothing to fit, and no NaN scale.
  auto empty = make<Shape>();
  Utils::bestFit(*empty, 100, 100);
  Utils::crop(*empty, 100, 100);
  EXPECT_EQ(empty->scaleX(), 1);
}

TEST(UtilsLayout, ScaleToOneSideKeepsTheTurnedObjectOnScreen) {
  auto p = picture(200, 100);
  p->setScale(3);
  Utils::scaleToWidth(*p, 50);
  EXPECT_DOUBLE_EQ(p->width(), 50);
  EXPECT_DOUBLE_EQ(p->height(), 25);

  p->setRotation(90);
  Utils::scaleToWidth(*p, 50);  // 50 wide on screen once turned
  EXPECT_NEAR(p->width(), 50, 1e-9);
  EXPECT_NEAR(p->height(), 100, 1e-9);
  EXPECT_EQ(p->rotation(), 90);

  auto q = picture(200, 100);
  Utils::scaleToHeight(*q, 30);
  EXPECT_DOUBLE_EQ(q->width(), 60);
  EXPECT_DOUBLE_EQ(q->height(), 30);
}

TEST(UtilsText, HtmlTextUsesTheLatoFaces) {
  EXPECT_EQ(Utils::htmlText("<bi>x</bi>"), "<font face=\"Lato Bold Italic\">x</font>");
  EXPECT_EQ(Utils::htmlText("<b>a</b> <i>b</i>"),
            "<font face=\"Lato Bold\">a</font> <font face=\"Lato Italic\">b</font>");
  EXPECT_EQ(Utils::htmlText("a\r\nb\nc\r"), "a<br>b\nc\r");  // a lone LF or CR stays
  EXPECT_EQ(Utils::htmlText("a\r\nb", false), "a\r\nb");

  // The field reads the faces: bold italic, not bold followed by a stray "i".
  auto field = Utils::tf(20, "222222");
  field->setHtmlText(Utils::htmlText("<bi>Take</bi> one"));
  EXPECT_EQ(field->text(), "Take one");
  EXPECT_EQ(field->getTextFormat(0, 4).font, std::optional<std::string>("Lato Bold Italic"));
  EXPECT_EQ(field->getTextFormat(5, 8).font, std::optional<std::string>("Lato"));
}

TEST(UtilsText, NewFieldAndTextHelpers) {
  auto field = Utils::tf(18, "ff0000", "center");
  EXPECT_EQ(field->autoSize(), TextFieldAutoSize::Center);
  EXPECT_FALSE(field->selectable());
  EXPECT_FALSE(field->multiline());
  EXPECT_EQ(field->defaultTextFormat().size, std::optional<double>(18));
  EXPECT_EQ(field->defaultTextFormat().align, std::optional(TextFormatAlign::Center));
  field->setText("Hello");

  Utils::tfBold(*field);
  EXPECT_EQ(field->getTextFormat().bold, std::optional(true));
  EXPECT_EQ(field->getTextFormat().italic, std::optional(false));
  Utils::tfNormal(*field);
  EXPECT_EQ(field->getTextFormat().bold, std::optional(false));
  EXPECT_EQ(field->getTextFormat().font, std::optional<std::string>("Lato"));

  // Colour and size reach text added later too.
  Utils::textfieldColor(*field, "00ff00");
  Utils::fontSize(*field, 30);
  field->appendText(" there");
  EXPECT_EQ(field->getTextFormat().color, std::optional<std::uint32_t>(0x00ff00));
  EXPECT_EQ(field->getTextFormat().size, std::optional<double>(30));

  Utils::addTextOutline(*field, "ffffff", 2);
  ASSERT_EQ(field->filters().size(), 1u);
  EXPECT_EQ(field->filters()[0].color, 0xffffffu);
  EXPECT_EQ(field->filters()[0].blurX, 2);
  EXPECT_EQ(field->filters()[0].strength, 999);
  EXPECT_FALSE(field->filters()[0].knockout);
}

TEST(UtilsData, CdataSurvivesAParserRoundTrip) {
  for (std::string text : {"plain", "a]]>b", "]]>]]>", "", "<tag> & ]] > ]]"}) {
    auto doc = Utils::xmlResult("<r>" + Utils::cdata(text) + "</r>");
    std::string back;
    for (auto n : doc->child("r").children()) back += n.value();
    EXPECT_EQ(back, text);
  }
}

TEST(UtilsData, XmlResultDropsDefaultNamespacesOnly) {
  auto doc = Utils::xmlResult(
      "<root XMLNS=\"http://example.org/a\"><item xmlns=\"u\" id=\"3\">x</item></root>");
  EXPECT_STREQ(doc->child("root").child("item").attribute("id").value(), "3");

  auto prefixed = Utils::xmlResult("<r xmlns:p=\"urn:p\"><p:a/></r>");
  EXPECT_STREQ(prefixed->child("r").attribute("xmlns:p").value(), "urn:p");

  pugi::xml_parse_result status;
  auto broken = Utils::xmlResult("<catalog><song>", &status);
  EXPECT_FALSE(status);
  EXPECT_FALSE(broken->first_child());
}

TEST(UtilsData, TextOperations) {
  EXPECT_EQ(Utils::trim("  a \n\t b\t\r\n\n c  "), "a\nb\n\nc");
  EXPECT_EQ(Utils::replaceAll("aaa", "aa", "a"), "aa");
  EXPECT_EQ(Utils::replaceAll("x-y-z", "-", "--"), "x--y--z");
  EXPECT_EQ(Utils::replaceAll("abc", "", "z"), "abc");
  EXPECT_EQ(Utils::strToVar("My Song #2 (\xC3\xA9)!"), "MySong2");

  struct {
    const char* name;
    const char* ext;
  } ext[] = {{"Song.MP3", "mp3"}, {"readme", "readme"}, {"a.b.Wav", "wav"}, {"x.", ""}};
  for (auto& c : ext) EXPECT_EQ(Utils::fileExtension(c.name), c.ext) << c.name;

  EXPECT_EQ(Utils::getXMLNum(""), 0);
  EXPECT_EQ(Utils::getXMLNum(" 2.5 "), 2.5);
  EXPECT_TRUE(std::isnan(Utils::getXMLNum("12px")));
  EXPECT_DOUBLE_EQ(Utils::getDistance(0, 0, 3, 4), 5);

  EXPECT_EQ(Utils::isoToDate("2020-01-02T03:04:05Z"), std::optional<std::time_t>(1577934245));
  EXPECT_EQ(Utils::isoToDate("1970-01-01T00:00:00Z"), std::optional<std::time_t>(0));
  for (const char* bad :
       {"yesterday", "2020-13-01T00:00:00Z", "2021-02-29T00:00:00Z", "2020-01-02T03:04:05", ""})
    EXPECT_FALSE(Utils::isoToDate(bad).has_value()) << bad;
}

TEST(UtilsData, PhoneModelFromScreenSize) {
  struct {
    int w, h;
    const char* model;
  } cases[] = {{1136, 640, "iPhone5"},  {640, 960, "iPhone4"}, {960, 640, "iPhone4"},
               {750, 1, "iPhone6"},     {2, 1334, "iPhone6"},  {1472, 828, "iPhone6+"},
               {1080, 1920, "iPhone5"}, {640, 640, "iPhone5"}};
  for (auto& c : cases) EXPECT_EQ(Utils::mobileDeviceType(c.w, c.h), c.model) << c.w << "x" << c.h;
  EXPECT_EQ(Utils::mobileDeviceType(1080, 1920, "tablet"), "tablet");
}

TEST(UtilsData, RandomNumbersAndOrders) {
  EXPECT_TRUE(Utils::shuffle(0).empty());
  std::vector<int> order = Utils::shuffle(10);
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  const std::vector<std::string> list = {"a", "b", "c", "d"};
  auto mixed = Utils::shuffleArray(list);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(std::is_permutation(mixed.begin(), mixed.end(), list.begin()));

  std::set<int> seen;
  bool floatAboveHi = false;
  for (int i = 0; i < 3000; ++i) {
    int r = Utils::randomInt(1, 6);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 6);
    seen.insert(r);
    double f = Utils::randomFloat(1, 6);
    ASSERT_GE(f, 1);
    ASSERT_LT(f, 7);
    floatAboveHi |= f > 6;
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_TRUE(floatAboveHi);
}

TEST(UtilsData, SortRowsByANumericField) {
  std::vector<std::vector<std::string>> rows = {{"b", "10"}, {"a", "9"}, {"c", "x"}, {"d", "-1"}};
  Utils::sortArrayByIndexAscending(rows, 1);
  EXPECT_EQ(rows[0][0] + rows[1][0] + rows[2][0] + rows[3][0], "dabc");  // numeric, not text
  Utils::sortArrayDesc(rows, 1);
  EXPECT_EQ(rows[0][0] + rows[1][0] + rows[2][0] + rows[3][0], "cbad");
}

TEST(UtilsData, LoadParameters) {
  EXPECT_EQ(Utils::getLoadParameter("song"), "");
  Utils::setLoadParameters({{"song", "demo.mp3"}});
  EXPECT_EQ(Utils::getLoadParameter("song"), "demo.mp3");
  EXPECT_EQ(Utils::getLoadParameter("other"), "");
  Utils::setLoadParameters({});
}

TEST(UtilsDisplay, FillAndColourTransformsAsSeen) {
  platform::testing::Driver driver(200, 100);
  struct {
    const char* op;
    std::uint32_t expected;
  } cases[] = {{"none", 0xff0000},
               {"color", 0x0000ff},
               {"tint", 0x800080},
               {"bright+", 0xff8080},
               {"bright-", 0x800000}};
  for (auto& c : cases) {
    auto box = Utils::fill("ff0000");
    box->setWidth(50);
    box->setHeight(40);
    driver.stage().addChild(box);
    std::string op = c.op;
    if (op == "color") Utils::mcColor(*box, "0000ff");
    if (op == "tint") Utils::mcTint(*box, "0000ff", 0.5);
    if (op == "bright+") Utils::mcBrightness(*box, 0.5);
    if (op == "bright-") Utils::mcBrightness(*box, -0.5);
    driver.advance(20);
    std::uint32_t px = driver.rgb(25, 20);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(int((px >> shift) & 0xff), int((c.expected >> shift) & 0xff), 1) << op;
    EXPECT_NE(driver.rgb(60, 20), c.expected) << "the box is 50 wide";
    box->destroy();
  }
}

TEST(UtilsDisplay, TranscriberCentringAndPlainBox) {
  platform::testing::Driver driver(1280, 800);
  auto box = utils::Utils::fill(30, 20, "00ff00");
  EXPECT_DOUBLE_EQ(box->width(), 30);
  EXPECT_DOUBLE_EQ(box->height(), 20);
  driver.stage().addChild(box);
  utils::Utils::stageScaleSource = [] { return 2.0; };
  utils::Utils::centerMC(*box);
  EXPECT_DOUBLE_EQ(box->x(), 1280 / 2 / 2 - 15);
  EXPECT_DOUBLE_EQ(box->y(), 800 / 2 / 2 - 10);
  utils::Utils::stageScaleSource = nullptr;
  driver.stage().removeChild(box.get());
}

TEST(UtilsDisplay, AssetsChildrenAndChannels) {
  EXPECT_EQ(Utils::getAsset("NoSuchSymbol"), nullptr);
  EXPECT_EQ(Utils::getAsset("../etc/passwd"), nullptr);

  auto holder = make<KVClip>();
  for (int i = 0; i < 3; ++i) holder->addChild(make<Shape>());
  Utils::removeAllChildren(holder.get());
  EXPECT_EQ(holder->numChildren(), 0);
  Utils::removeAllChildren(nullptr);

  auto channel = make<SoundChannel>();
  Utils::setPan(channel.get(), -0.5);
  Utils::setVolume(channel.get(), 0.25);
  EXPECT_EQ(channel->pan(), -0.5);
  EXPECT_EQ(channel->volume(), 0.25);
  Utils::setVolume(nullptr, 1);

  auto p = picture(10, 10);
  Utils::pictureAlignment(*p, {{"scale", "50"}, {"xOffset", ""}, {"yOffset", "7"}});
  EXPECT_EQ(p->scaleX(), 0.5);
  EXPECT_EQ(p->x(), 0);
  EXPECT_EQ(p->y(), 7);
}
