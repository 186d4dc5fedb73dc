#pragma once
// A started app on a headless stage, with its own data and cache folders. The hub and
// every app-wide instance it set up are torn down before the stage goes away.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "AppSettings.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/kvApp/DocClassAndroid.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Browser.h"
#include "platform/system/Files.h"
#include "platform/system/System.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

namespace hub_test {

// One start of the program: a stage and the root on it. Ends the app when it goes.
template <class Root = kvApp::DocClassAndroid>
struct Started {
  Started(int width, int height) : driver(width, height) {
    auto root = platform::make<Root>(driver.stage());
    hub = root.get();
    driver.advance(20);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  platform::testing::Driver driver;
  Root* hub = nullptr;
};

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-hub-XXXXXX";
    root_ = mkdtemp(tmpl);
    platform::Files::setDataDir(root_ + "/data");
    platform::Files::setCacheDir(root_ + "/cache");
    Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  }
  void TearDown() override {
    // The folder goes, so the store is closed first.
    platform::KeyValueStore::closeShared();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::string root_;
};

}  // namespace hub_test
