/*
 * Checks BitmapData as a store of pixels and Bitmap as the display object that shows one. Colours
 * go in and come out as unpremultiplied ARGB, and the same values are then looked for in
 * snapshots, in PNG files read back and on the stage. Comparisons allow a difference of 2 where
 * partial alpha can round a channel.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PixelAssert.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Container.h"
#include "platform/display/Shape.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

using kvtest::colourNear;

TEST(BitmapData, PixelsReadAndWriteUnpremultiplied) {
  BitmapData img(8, 8);
  EXPECT_EQ(img.getPixel32(3, 3), 0u) << "starts transparent";
  img.setPixel32(1, 2, 0x80ff0000);
  img.setPixel32(2, 2, 0x40336699);
  EXPECT_EQ(img.getPixel32(1, 2), 0x80ff0000u);
  // Cairo stores premultiplied channels, which loses precision at low alpha: red 0x33 (51) at
  // alpha 0x40 (64) is kept as about 13 and reads back as 52.
  EXPECT_TRUE(colourNear(img.getPixel32(2, 2), 0x40336699, 2));
  // Writes outside the image are ignored, and reads outside it give 0.
  img.setPixel32(-1, 0, 0xffffffff);
  img.setPixel32(8, 0, 0xffffffff);
  EXPECT_EQ(img.getPixel32(-1, 0), 0u);
  EXPECT_EQ(img.getPixel32(0, 8), 0u);

  // The rectangle runs from -5 up to but not including 5, so only columns and rows 0 to 4 lie
  // inside the image.
  img.fillRect({-5, -5, 10, 10}, 0xff00ff00);
  EXPECT_EQ(img.getPixel32(0, 0), 0xff00ff00u);
  EXPECT_EQ(img.getPixel32(4, 4), 0xff00ff00u);
  EXPECT_EQ(img.getPixel32(5, 5), 0u) << "cut to the rectangle";
  img.fillRect({0, 0, 8, 8}, 0);
  EXPECT_EQ(img.getPixel32(1, 1), 0u) << "fillRect replaces, it does not paint over";

  // An image without transparency ignores the alpha it is given, in the initial fill as in later
  // writes, and reads back as 0xff.
  BitmapData opaque(4, 4, false, 0x00123456);
  EXPECT_EQ(opaque.getPixel32(0, 0), 0xff123456u);
  opaque.setPixel32(1, 1, 0x10abcdef);
  EXPECT_EQ(opaque.getPixel32(1, 1), 0xffabcdefu);
}

TEST(BitmapData, UnusableSizesGiveAnEmptyImage) {
  BitmapData negative(-3, 5);
  EXPECT_EQ(negative.width(), 0);
  // Wider than a cairo image surface can be. The result is an empty image that can still be asked
  // for pixels but not written to a file.
  BitmapData huge(100000, 10);
  EXPECT_EQ(huge.width(), 0);
  EXPECT_EQ(huge.getPixel32(0, 0), 0u);
  EXPECT_FALSE(huge.writePng(::testing::TempDir() + "/kv_huge.png"));
}

TEST(BitmapData, SnapshotIsCutToTheBoundsInTheObjectsOwnSpace) {
  auto clip = make<Container>();
  clip->graphics().beginFill(0xff0000);
  clip->graphics().drawRect(10, 20, 30, 40);
  auto inner = make<Shape>();
  inner->graphics().beginFill(0x0000ff);
  inner->graphics().drawRect(0, 0, 5, 5);
  inner->setPosition(10, 20);
  clip->addChild(inner);
  // The clip's own place and scale do not count.
  clip->setPosition(300, 300);
  clip->setScale(3);
  clip->setAlpha(0.2);

  auto snap = BitmapData::snapshot(*clip);
  ASSERT_EQ(snap->width(), 30);
  ASSERT_EQ(snap->height(), 40);
  // Snapshot pixel (0, 0) is the object's (10, 20), the corner of its bounds. So (2, 2) falls in
  // the 5 by 5 blue square, and (20, 30) on red alone.
  EXPECT_EQ(snap->getPixel32(2, 2), 0xff0000ffu);
  EXPECT_EQ(snap->getPixel32(20, 30), 0xffff0000u);
  EXPECT_EQ(snap->getPixel32(29, 39), 0xffff0000u);

  auto big = BitmapData::snapshot(*clip, 2);
  EXPECT_EQ(big->width(), 60);
  EXPECT_EQ(big->height(), 80);
  // At scale 2 the blue square covers pixels 0 to 9, so 9 and 11 lie on either side of its edge.
  EXPECT_EQ(big->getPixel32(9, 9), 0xff0000ffu);
  EXPECT_EQ(big->getPixel32(11, 11), 0xffff0000u);

  // A mask inside the snapshot clips in the object's own space too.
  auto window = make<Shape>();
  window->graphics().beginFill(0);
  window->graphics().drawRect(30, 50, 5, 5);
  clip->addChild(window);
  inner->setMask(window);
  auto masked = BitmapData::snapshot(*clip);
  EXPECT_EQ(masked->getPixel32(2, 2), 0xffff0000u) << "the blue square is outside its mask";
  inner->setPosition(30, 50);
  masked = BitmapData::snapshot(*clip);
  // The square now starts at the mask's corner (30, 50), which is (20, 30) in the snapshot, so
  // (22, 32) is inside both.
  EXPECT_EQ(masked->getPixel32(22, 32), 0xff0000ffu);

  auto nothing = make<Shape>();
  EXPECT_EQ(BitmapData::snapshot(*nothing)->width(), 0);
}

TEST(BitmapData, PngIsWrittenAndReadsBackWithItsPixels) {
  auto s = make<Shape>();
  s->graphics().beginFill(0x00ff00, 0.5);
  s->graphics().drawRect(0, 0, 4, 3);
  s->graphics().beginFill(0x0000ff);
  s->graphics().drawRect(4, 0, 4, 3);
  auto snap = BitmapData::snapshot(*s);
  std::string path = ::testing::TempDir() + "/kv_bitmapdata_test.png";
  ASSERT_TRUE(snap->writePng(path));

  BitmapData back(cairo_image_surface_create_from_png(path.c_str()));
  ASSERT_EQ(back.width(), 8);
  ASSERT_EQ(back.height(), 3);
  EXPECT_TRUE(colourNear(back.getPixel32(1, 1), 0x8000ff00, 2));
  EXPECT_EQ(back.getPixel32(6, 2), 0xff0000ffu);
  std::remove(path.c_str());

  EXPECT_FALSE(snap->writePng(::testing::TempDir() + "/no such folder/x.png"));
  // When a file cannot be read, cairo returns an error surface and not null; wrapping it gives an
  // empty image.
  BitmapData missing(cairo_image_surface_create_from_png("/no such file.png"));
  EXPECT_EQ(missing.width(), 0);
}

TEST(Bitmap, DrawsItsImageScaledWithOrWithoutSmoothing) {
  platform::testing::Driver d(40, 20);
  auto data = make<BitmapData>(2, 1);
  data->setPixel32(0, 0, 0xffff0000);
  data->setPixel32(1, 0, 0xff0000ff);
  auto crisp = make<Bitmap>(data, false);
  crisp->setScale(10);
  auto smooth = make<Bitmap>(data, true);
  smooth->setScale(10);
  smooth->setX(20);
  d.stage().addChild(crisp);
  d.stage().addChild(smooth);
  EXPECT_EQ(crisp->width(), 20);
  // Each image pixel is 10 wide on the stage, so x 9 is the last red column and x 10 the first
  // blue one.
  EXPECT_EQ(d.pixel(9, 5), 0xffff0000u);
  EXPECT_EQ(d.pixel(10, 5), 0xff0000ffu);
  // The smooth copy starts at x 20, so its two pixels meet at x 30.
  std::uint32_t blend = d.pixel(30, 5);
  EXPECT_GT(kvtest::red(blend), 60);
  EXPECT_GT(kvtest::blue(blend), 60) << "smoothing mixes neighbours";

  // Changing the pixels shows on the next frame.
  DisplayObject::clearRenderNeeded();
  // The flag was cleared just before, so this write must be what sets it again.
  data->setPixel32(0, 0, 0xff00ff00);
  EXPECT_TRUE(DisplayObject::renderNeeded());
  EXPECT_EQ(d.pixel(5, 5), 0xff00ff00u);
  EXPECT_TRUE(crisp->hitTestPoint(19, 9, true));
  EXPECT_FALSE(crisp->hitTestPoint(21, 9, true));
}

}  // namespace
}  // namespace platform
