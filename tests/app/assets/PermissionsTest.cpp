// The microphone question as the user meets it: asked once through a Confirm on the stage,
// the answer kept in the store and used without asking again, every listener told, a
// refusal keeping the microphone quiet, and a device without a microphone told so.

#include <map>
#include <string>
#include <vector>

#include "../foundation/AppFolders.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "assets/KVEvent.h"
#include "assets/Permissions.h"
#include "objects/Confirm.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/MicrophoneDataEvent.h"
#include "platform/audio/PermissionEvent.h"
#include "platform/backend/headless/HeadlessAudio.h"
#include "platform/display/Stage.h"
#include "platform/testing/Driver.h"

namespace {

using assets::Permissions;
using platform::Event;
using platform::HeadlessAudio;
using platform::Microphone;
using platform::PermissionEvent;

// One listener on the shared object: the answers it heard, in order ("granted", or the
// error's message).
struct Listener {
  Listener() {
    subs.push_back(Permissions::instance().on(Permissions::GRANTED,
                                              [this](Event&) { heard.push_back("granted"); }));
    subs.push_back(Permissions::instance().on(Permissions::ERROR, [this](Event& e) {
      heard.push_back(static_cast<KVEvent&>(e).message);
    }));
  }
  std::vector<std::string> heard;
  std::vector<platform::Subscription> subs;
};

class PermissionsTest : public AppFolders {
 protected:
  std::vector<Confirm*> questionsOnStage() {
    std::vector<Confirm*> found;
    for (auto& child : driver.stage().children())
      if (auto* c = dynamic_cast<Confirm*>(child.get()); c && !c->closed()) found.push_back(c);
    return found;
  }
  // Whether the microphone hands out what it hears.
  bool micCaptures() {
    auto mic = Microphone::getMicrophone();
    int blocks = 0;
    auto sub = mic->on(Microphone::SAMPLE_DATA, [&](Event&) { ++blocks; });
    driver.advance(20);
    driver.feedMicrophone(std::vector<float>(Microphone::kBlockSamples, 0.5f));
    driver.advance(20);
    return blocks > 0;
  }

  platform::testing::Driver driver;
};

TEST_F(PermissionsTest, FirstRequestAsksOnceAndEveryoneHearsTheAnswer) {
  struct Case {
    const char* name;
    const char* systemStatus;  // the platform's permission before the request
    const char* systemAnswer;  // what its own request turns "unknown" into
    const char* heard;
  };
  const Case cases[] = {
      {"the desktop, which has no question of its own", PermissionEvent::GRANTED,
       PermissionEvent::GRANTED, "granted"},
      {"a system that asks too, and allows", PermissionEvent::UNKNOWN, PermissionEvent::GRANTED,
       "granted"},
      {"a system that asks too, and refuses", PermissionEvent::UNKNOWN, PermissionEvent::DENIED,
       Permissions::DENIED_MESSAGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Permissions::forgetMicrophoneAnswer();
    HeadlessAudio::setMicrophonePermission(c.systemStatus, c.systemAnswer);
    Listener recorder1, recorder2;
    Permissions::microphonePermission(Microphone::getMicrophone().get());
    Permissions::microphonePermission();  // a second recorder asks while the question is open
    driver.advance(50);
    ASSERT_EQ(questionsOnStage().size(), 1u) << "one question for both requests";
    EXPECT_TRUE(recorder1.heard.empty()) << "nothing is known before the user answers";

    driver.click(*questionsOnStage()[0]->btnYes());
    ASSERT_TRUE(driver.runUntil([&] { return !recorder1.heard.empty(); }));
    driver.advance(50);
    EXPECT_EQ(recorder1.heard, std::vector<std::string>{c.heard});
    EXPECT_EQ(recorder2.heard, std::vector<std::string>{c.heard});
    EXPECT_TRUE(questionsOnStage().empty());
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::microphoneAllowed), "1");
  }
}

TEST_F(PermissionsTest, TheAnswerIsRememberedAcrossAFreshStoreOpen) {
  Listener recorder;
  Permissions::microphonePermission();
  ASSERT_EQ(questionsOnStage().size(), 1u);
  driver.click(*questionsOnStage()[0]->btnYes());
  ASSERT_EQ(recorder.heard, std::vector<std::string>{"granted"});
  EXPECT_TRUE(micCaptures());

  // The next start opens the store afresh; the answer is there and nobody is asked.
  platform::KeyValueStore::closeShared();
  EXPECT_EQ(Permissions::microphoneAnswer(), Permissions::Answer::Allowed);
  Permissions::microphonePermission();
  EXPECT_TRUE(questionsOnStage().empty());
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{"granted", "granted"}))
      << "granted at once, without a question";
}

TEST_F(PermissionsTest, RefusalGivesTheDeniedErrorUntilTheSettingsChangeIt) {
  Listener recorder;
  Permissions::microphonePermission();
  ASSERT_EQ(questionsOnStage().size(), 1u);
  driver.click(*questionsOnStage()[0]->btnNo());
  EXPECT_EQ(recorder.heard, std::vector<std::string>{Permissions::DENIED_MESSAGE});
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::microphoneAllowed), "0");
  EXPECT_FALSE(micCaptures()) << "a refused microphone must not listen";

  platform::KeyValueStore::closeShared();
  Permissions::microphonePermission();
  EXPECT_TRUE(questionsOnStage().empty()) << "a refusal is not asked again";
  EXPECT_EQ(recorder.heard.size(), 2u);
  EXPECT_EQ(recorder.heard.back(), Permissions::DENIED_MESSAGE);

  // The settings screen allows it after all.
  Permissions::setMicrophoneAnswer(true);
  Permissions::microphonePermission();
  EXPECT_EQ(recorder.heard.back(), "granted");
  EXPECT_TRUE(micCaptures());

  // Or forgets the answer: the next request asks again.
  Permissions::forgetMicrophoneAnswer();
  Permissions::microphonePermission();
  EXPECT_EQ(questionsOnStage().size(), 1u);
}

TEST_F(PermissionsTest, NoMicrophoneGivesItsOwnMessageWithoutAQuestion) {
  HeadlessAudio::setMicrophoneSupported(false);
  Listener recorder;
  Permissions::microphonePermission();
  driver.advance(50);
  EXPECT_TRUE(questionsOnStage().empty());
  EXPECT_EQ(recorder.heard, std::vector<std::string>{Permissions::NO_MICROPHONE_MESSAGE});
  EXPECT_EQ(Permissions::microphoneAnswer(), Permissions::Answer::Unasked)
      << "the question waits for a device that has a microphone";
}

}  // namespace
