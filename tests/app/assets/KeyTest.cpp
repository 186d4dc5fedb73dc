/*
 * Checks Key by sending key-downs, key-ups and a loss of focus through a simulated stage, and by
 * looking up key names. The held keys belong to one shared object that must be attached to a stage
 * before it is asked about them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "assets/Key.h"
#include "assets/KeyEvent.h"
#include "platform/display/KeyCode.h"
#include "platform/testing/Driver.h"

using platform::Event;

TEST(KeyTest, TracksHeldKeysAndRaisesOneEventPerNotification) {
  platform::testing::Driver driver;
  // This has to come before initialize, as the throw is expected only while no stage is attached.
  EXPECT_THROW(Key::isDown(65), std::logic_error);
  Key::initialize(&driver.stage());
  Key::initialize(&driver.stage());  // attaches once
  int downs = 0, ups = 0;
  auto s1 = Key::instance().on(KeyEvent::KEY_DOWN, [&](Event& e) {
    EXPECT_EQ(static_cast<KeyEvent&>(e).keyCode, 65u);
    ++downs;
  });
  auto s2 = Key::instance().on(KeyEvent::KEY_UP, [&](Event&) { ++ups; });
  driver.keyDown(65);
  driver.keyDown(65);  // the platform's repeat
  EXPECT_TRUE(Key::isDown(65));
  driver.keyUp(65);
  EXPECT_FALSE(Key::isDown(65));
  // The repeat counts too; a second attachment would have given 4.
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(ups, 1);

  // Focus lost forgets held keys without key-ups; the late release raises nothing.
  s1.reset();
  // The first listener is dropped beforehand because it expects code 65, which Shift would fail.
  driver.keyDown(Key::SHIFT);
  driver.deactivate();
  EXPECT_FALSE(Key::isDown(Key::SHIFT));
  driver.keyUp(Key::SHIFT);
  EXPECT_EQ(ups, 1);
}

TEST(KeyTest, NamesMapToCodes) {
  const struct {
    const char* name;
    unsigned code;
  } cases[] = {{"a", 65},        {"g", 71},       {"z", 90},  {"?", 191},  {"keypad0", 96},
               {"keypad5", 101}, {"7", 55},       {"5", 53},  {"tab", 0},  {"10", 0},
               {"\\", 220},      {"\"", 222},     {"-", 189}, {"up", 38},  {"Z", 0},
               {"", 0},          {"backspace", 8}};
  // Names are case-sensitive, so "Z" gives 0 like any unknown name.
  for (auto& c : cases) EXPECT_EQ(Key::keyCode(c.name), c.code) << c.name;
  for (const platform::KeyCode::Entry& e : platform::KeyCode::all())
    for (std::string_view name : {e.name, e.shifted})
      if (!name.empty()) {
        // Both names of an entry must lead to its code, so no name may be shared by entries with
        // different codes.
        EXPECT_EQ(Key::keyCode(std::string(name)), e.code) << name;
      }
}
