#pragma once
// The started app on a headless stage with its own data and cache folders, and the few
// moves a person makes to reach the settings screen, the privacy notice and the console.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "applications/kvApp/DocClassAndroid.h"
#include "applications/kvApp/PrivacyPolicyAlert.h"
#include "objects/SettingsScreen.h"
#include "objects/Tracer.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"
#include "platform/system/System.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

namespace settings_test {

// One run of the program: a stage and the app on it; the app ends with it.
struct AppRun {
  AppRun(int width, int height) : driver(width, height) {
    auto root = platform::make<kvApp::DocClassAndroid>(driver.stage());
    hub = root.get();
    driver.advance(20);
  }
  AppRun(const AppRun&) = delete;
  AppRun& operator=(const AppRun&) = delete;

  // The open privacy notices, bottom to top.
  std::vector<kvApp::PrivacyPolicyAlert*> notices() {
    std::vector<kvApp::PrivacyPolicyAlert*> out;
    for (const auto& c : driver.stage().children())
      if (auto* n = dynamic_cast<kvApp::PrivacyPolicyAlert*>(c.get())) out.push_back(n);
    return out;
  }
  kvApp::PrivacyPolicyAlert* notice() {
    auto n = notices();
    return n.empty() ? nullptr : n.back();
  }
  // Presses OK on the notice on top.
  void acceptNotice() {
    ASSERT_NE(notice(), nullptr);
    driver.click(*notice()->btn());
    driver.advance(20);
  }
  SettingsScreen& screen() { return SettingsScreen::instance(); }
  // The top bar's Settings button.
  void openSettings() {
    driver.click(*hub->btnSettings());
    driver.advance(20);
  }
  void closeSettings() {
    driver.click(*screen().btnClose());
    driver.advance(20);
  }
  // The row whose button carries this label. A missing row fails the test (by an
  // exception, which the test framework reports) rather than crash the test program.
  const SettingsScreen::Row* rowLabelled(const std::string& label) {
    for (const auto& r : screen().rows())
      if (r.button && r.button->label()->text() == label) return &r;
    ADD_FAILURE() << "no row labelled " << label;
    throw std::runtime_error("no row labelled " + label);
  }
  KVTextField* latencyField() {
    for (const auto& r : screen().rows())
      if (r.inputText) return r.inputText.get();
    ADD_FAILURE() << "no latency field";
    throw std::runtime_error("no latency field");
  }
  platform::DisplayObject* topOfStage() {
    auto& s = driver.stage();
    return s.numChildren() ? s.getChildAt(s.numChildren() - 1) : nullptr;
  }

  platform::testing::Driver driver;
  kvApp::DocClassAndroid* hub = nullptr;
};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-settings-XXXXXX";
    root_ = mkdtemp(tmpl);
    platform::Files::setDataDir(root_ + "/data");
    platform::Files::setCacheDir(root_ + "/cache");
  }
  void TearDown() override {
    // The folder goes, so the store is closed first.
    platform::KeyValueStore::closeShared();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::string root_;
};

}  // namespace settings_test
