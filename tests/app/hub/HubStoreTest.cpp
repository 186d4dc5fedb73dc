// What the hub reads from the store at start-up, and what survives a second start.

#include <string>

#include "HubFixture.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/DocClassBaseMaster.h"
#include "assets/Key.h"
#include "platform/display/Stage.h"

using hub_test::HubTest;
using hub_test::Started;

TEST_F(HubTest, PrivacyNoticeIsAskedForUnlessItWasAccepted) {
  struct Case {
    const char* stored;
    bool due;
  };
  // Just the exact text "1" counts as accepted: " 1" and "11" are still due, so a trimmed, prefix
  // or nonzero-number comparison would fail here.
  for (Case c : {Case{"", true}, Case{"1", false}, Case{"0", true}, Case{"true", true},
                 Case{" 1", true}, Case{"11", true}}) {
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
    // Replaces the "1" that SetUp stored, and has to come before the start, when the hub reads it.
    Utils::setStoredValue(StoredKeys::privacyPolicyShown, c.stored);
    Started app(1280, 800);
    EXPECT_EQ(app.hub->privacyNoticeDue(), c.due);
  }
}

TEST_F(HubTest, StoredValuesSurviveASecondStartOnTheSameDataFolder) {
  // The non-ASCII letter makes the final comparison cover multi-byte text too.
  const std::string catalog = "http://example.test/kätalog.xml";
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "");
  {
    // Scoped so that this app is destroyed at the closing brace, before the instance checks and
    // the second start.
    Started app(1280, 800);
    EXPECT_TRUE(app.hub->privacyNoticeDue()) << "a fresh install asks";
    app.hub->setLoopMixerStoredXMLURL(catalog);
    Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  }
  // The first run ended completely: nothing of it is left for the second.
  EXPECT_EQ(DocClassBaseMaster::instance, nullptr);
  EXPECT_FALSE(Key::initialized());

  Started app(1920, 1080);
  EXPECT_FALSE(app.hub->privacyNoticeDue());
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::loopMixerXMLURL), catalog);
  // The instance now points to the second hub.
  EXPECT_EQ(DocClassBaseMaster::instance, app.hub);
  EXPECT_TRUE(Key::initialized());
}
