// Measuring the latency from the settings screen and the microphone switch, as a person
// works them: the headless loopback brings the bursts back after a known delay, or there is
// no microphone at all.

#include <functional>
#include <stdexcept>
#include <string>

#include "SettingsFixture.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/kvApp/Settings.h"
#include "applications/loopMixer/LatencyMeter.h"
#include "assets/Permissions.h"
#include "platform/backend/headless/HeadlessAudio.h"

using assets::Permissions;
using loopMixer::LatencyMeter;
using platform::HeadlessAudio;
using settings_test::AppRun;
using settings_test::SettingsTest;

namespace {

class MeasureLatencyTest : public SettingsTest {
 protected:
  void TearDown() override {
    HeadlessAudio::setMicrophoneSupported(true);
    HeadlessAudio::setLoopback(-1);
    SettingsTest::TearDown();
  }

  static kvApp::Settings& settings(AppRun& app) {
    return static_cast<kvApp::Settings&>(app.screen());
  }
  static KVButton& measureButton(AppRun& app) {
    for (const auto& r : app.screen().rows())
      if (r.action) return *r.action;
    ADD_FAILURE() << "no measure button";
    throw std::runtime_error("no measure button");
  }
  static KVTextField& status(AppRun& app) {
    for (const auto& r : app.screen().rows())
      if (r.status) return *r.status;
    ADD_FAILURE() << "no status line";
    throw std::runtime_error("no status line");
  }
  // Plays and listens in blocks, as the device would, while the meter is at work (or until
  // stop says so); the result is worked out off the app thread.
  static void pump(AppRun& app, const std::function<bool()>& stop = {}) {
    LatencyMeter& m = settings(app).latencyMeter();
    for (int i = 0; i < 600 && m.running() && !(stop && stop()); ++i) {
      app.driver.pullAudio(2048);
      app.driver.advance(0);
      if (m.analysing()) app.driver.runUntil([&m] { return !m.running(); });
    }
  }
};

}  // namespace

TEST_F(MeasureLatencyTest, AMeasurementFillsTheLatencyField) {
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  Permissions::setMicrophoneAnswer(true);
  HeadlessAudio::setLoopback(1323);  // 30 ms
  AppRun app(1280, 800);
  app.openSettings();
  KVButton& button = measureButton(app);
  EXPECT_EQ(button.label()->text(), "Measure latency");
  EXPECT_EQ(app.latencyField()->text(), "10");

  app.driver.click(button);
  LatencyMeter& meter = settings(app).latencyMeter();
  ASSERT_TRUE(meter.running());
  EXPECT_EQ(button.label()->text(), "Measuring…");
  // Once the bursts play, a second press must not start them over.
  pump(app, [&meter] { return meter.signalStartFrame() >= 0; });
  const auto started = meter.signalStartFrame();
  ASSERT_GE(started, 0);
  app.driver.click(button);
  EXPECT_EQ(meter.signalStartFrame(), started);

  pump(app);
  ASSERT_FALSE(meter.running());
  EXPECT_EQ(app.latencyField()->text(), "30");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::latency), "30");
  const std::string line = status(app).text();
  const std::string lead = "Measured 30 ms (confidence ";
  ASSERT_EQ(line.rfind(lead, 0), 0u) << line;
  EXPECT_GT(std::stod(line.substr(lead.size())), 0.9) << line;
  EXPECT_EQ(line.back(), ')');
  EXPECT_EQ(button.label()->text(), "Measure latency");
  // The measured value is the field's text, so CLOSE keeps it.
  app.closeSettings();
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::latency), "30");
}

TEST_F(MeasureLatencyTest, WithoutAMicrophoneTheReasonShowsBesideTheField) {
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  Permissions::setMicrophoneAnswer(true);
  AppRun app(1280, 800);
  HeadlessAudio::setMicrophoneSupported(false);
  app.openSettings();
  app.driver.click(measureButton(app));
  app.driver.advance(20);
  EXPECT_FALSE(settings(app).latencyMeter().running());
  EXPECT_EQ(status(app).text(), LatencyMeter::NO_MICROPHONE_MESSAGE);
  EXPECT_EQ(measureButton(app).label()->text(), "Measure latency");
  EXPECT_EQ(app.latencyField()->text(), "10");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::latency), "10");

  // The line stands under the description, clear of CLOSE, and the next row below it.
  auto& stage = app.driver.stage();
  for (int width : {1280, 480}) {
    SCOPED_TRACE(width);
    app.driver.resize(width, 800);
    app.driver.advance(20);
    const auto& rows = app.screen().rows();
    const auto& latency = rows[5];
    ASSERT_EQ(latency.status.get(), &status(app));
    platform::Rect d = latency.description->getBounds(&stage);
    platform::Rect s = latency.status->getBounds(&stage);
    EXPECT_GE(s.y, d.bottom() - 1e-9);
    EXPECT_DOUBLE_EQ(s.x, d.x);
    EXPECT_LE(s.right(), app.screen().btnClose()->x() - 20 + 1e-9);
    EXPECT_LE(latency.status->textWidth(), s.width);
    // In the list's own units, as the rows are laid out.
    EXPECT_GE(rows[6].button->y(), latency.status->y() + latency.status->height() + 20 - 1e-9);
  }
}

TEST_F(MeasureLatencyTest, LeavingTheScreenStopsAMeasurement) {
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  Permissions::setMicrophoneAnswer(true);
  HeadlessAudio::setLoopback(441);
  AppRun app(1280, 800);
  app.openSettings();
  app.driver.click(measureButton(app));
  LatencyMeter& meter = settings(app).latencyMeter();
  pump(app, [&meter] { return meter.signalStartFrame() >= 0; });
  ASSERT_TRUE(meter.running());
  app.closeSettings();
  EXPECT_FALSE(meter.running());
  for (int i = 0; i < 100; ++i) app.driver.pullAudio(2048);
  app.driver.advance(20);
  app.openSettings();
  EXPECT_EQ(status(app).text(), "");
  EXPECT_EQ(measureButton(app).label()->text(), "Measure latency");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::latency), "10");
}

TEST_F(MeasureLatencyTest, TheMicrophoneSwitchStoresTheAnswer) {
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  AppRun app(1280, 800);
  app.openSettings();
  auto* mic = app.rowLabelled("Allow the microphone")->button.get();
  ASSERT_EQ(Permissions::microphoneAnswer(), Permissions::Answer::Unasked);
  EXPECT_FALSE(mic->isDown) << "never asked: off";

  app.driver.click(*mic);
  EXPECT_TRUE(mic->isDown);
  EXPECT_EQ(Permissions::microphoneAnswer(), Permissions::Answer::Allowed);
  app.driver.click(*mic);
  EXPECT_FALSE(mic->isDown);
  EXPECT_EQ(Permissions::microphoneAnswer(), Permissions::Answer::Refused);

  // Answered elsewhere while the screen was away: showing it again shows the answer.
  app.closeSettings();
  Permissions::setMicrophoneAnswer(true);
  app.openSettings();
  EXPECT_TRUE(mic->isDown);
  app.closeSettings();
  Permissions::forgetMicrophoneAnswer();
  app.openSettings();
  EXPECT_FALSE(mic->isDown);
}
