#pragma once
// Shared set-up for the symbol tests: the library pointed at a folder, the platform's own
// factories only, and the developer log collected instead of printed.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/display/BitmapData.h"
#include "platform/symbols/SvgBoundsCache.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/core/Ref.h"

namespace kvtest {

class SymbolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Measured boxes go to a folder of the test's own, never the user's cache.
    boundsFolder = ::testing::TempDir() + "/kv_symbol_bounds_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(boundsFolder);
    platform::SvgBoundsCache::instance().setFolder(boundsFolder);
    lib().setFolder(std::string(KV_TEST_SOURCE_DIR) + "/resources/symbols");
    lib().factory().resetToDefaults();
    platform::Log::setQuiet(true);
    platform::Log::setSink([this](const std::string& line) { log.push_back(line); });
  }
  void TearDown() override {
    platform::Log::setSink(nullptr);
    platform::Log::setQuiet(false);
    lib().factory().resetToDefaults();
    lib().setFolder(platform::SymbolLibrary::defaultFolder());
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
    std::filesystem::remove_all(boundsFolder);
  }

  static platform::SymbolLibrary& lib() { return platform::SymbolLibrary::instance(); }

  // Points the library at a fresh folder holding these files (name → SVG text).
  void useFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    scratch = ::testing::TempDir() + "/kv_symbols_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    for (auto& [name, text] : files) std::ofstream(scratch + "/" + name + ".svg") << text;
    lib().setFolder(scratch);
  }

  // The object drawn into a transparent image of that size, through m.
  static platform::Ref<platform::BitmapData> render(platform::DisplayObject& o, int w, int h,
                                                    const platform::Matrix& m = {}) {
    auto bmp = platform::make<platform::BitmapData>(w, h);
    bmp->draw(o, m);
    return bmp;
  }

  bool logMentions(const std::string& text) const {
    for (auto& l : log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> log;
  std::string scratch;
  std::string boundsFolder;
};

}  // namespace kvtest
