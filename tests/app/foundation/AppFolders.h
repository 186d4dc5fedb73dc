#pragma once
// A fresh data folder and cache folder for one test, and a clean slate of the app's
// single instances before and after it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "UtilsAirBase.h"
#include "objects/Tracer.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"
#include "platform/system/Screen.h"
#include "utils/UtilsAir.h"

class AppFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-foundation-XXXXXX";
    root_ = mkdtemp(tmpl);
    dataDir = root_ + "/data";
    cacheDir = root_ + "/cache";
    platform::Files::setDataDir(dataDir);
    platform::Files::setCacheDir(cacheDir);
  }
  void TearDown() override {
    // The folder goes, so the store is closed first.
    platform::KeyValueStore::closeShared();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // The console's text, newest line first.
  static std::string console() { return Tracer::instance().logText(); }

  std::string root_, dataDir, cacheDir;
};
