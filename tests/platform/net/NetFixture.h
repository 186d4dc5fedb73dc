#pragma once
// A test server with the routes the network tests need, a private temporary folder, and
// a recorder of a task's events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "LoopPump.h"
#include "TestServer.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/Log.h"
#include "platform/core/ProgressEvent.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/HttpSettings.h"
#include "platform/net/HttpTask.h"

namespace kvtest {

// Deterministic bytes that are not text, so a short or shifted copy shows.
inline std::string payload(std::size_t n) {
  std::string s(n, '\0');
  std::uint32_t x = 12345;
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

struct EventLog {
  std::vector<std::string> types;
  int progress = 0;
  double lastLoaded = -1;
  double lastTotal = -1;
  std::string errorText;
  int errorCode = -1;
  std::vector<platform::Subscription> subs;

  void watch(platform::HttpTask& task) {
    using platform::HttpTask;
    subs.push_back(task.on(HttpTask::OPEN, [this](platform::Event&) { types.push_back("open"); }));
    subs.push_back(task.on(HttpTask::PROGRESS, [this](platform::Event& e) {
      auto& p = static_cast<platform::ProgressEvent&>(e);
      if (types.empty() || types.back() != "progress") types.push_back("progress");
      ++progress;
      lastLoaded = p.bytesLoaded;
      lastTotal = p.bytesTotal;
    }));
    subs.push_back(
        task.on(HttpTask::COMPLETE, [this](platform::Event&) { types.push_back("complete"); }));
    subs.push_back(task.on(HttpTask::ERROR, [this](platform::Event& e) {
      auto& err = static_cast<platform::ErrorEvent&>(e);
      types.push_back("error");
      errorText = err.text;
      errorCode = err.errorCode;
    }));
  }
  bool ended() const {
    return !types.empty() && (types.back() == "complete" || types.back() == "error");
  }
  int count(const std::string& type) const {
    return static_cast<int>(std::count(types.begin(), types.end(), type));
  }
};

class NetTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kBig = 3 * 1024 * 1024 + 17;
  static constexpr const char* kLockedOut = "Too many failed logins. Try again in 60 seconds.";
  static constexpr const char* kTooLarge = "{\"error\":\"the file is larger than 20 MB\"}";

  void SetUp() override {
    auto& s = platform::HttpSettings::app();
    s.connectTimeoutMs = 2000;
    s.stallTimeoutSec = 1;
    char tmpl[] = "/tmp/kv-net-XXXXXX";
    dir_ = mkdtemp(tmpl);
    addRoutes();
    server_.start();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    // Every task of a test is gone with it, so nothing may be left in the engine.
    EXPECT_EQ(platform::HttpEngine::instance().activeCount(), 0u);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Files in the folder besides the ones named.
  std::vector<std::string> folderNames() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  // The routes are compiled once, in NetFixture.cpp, not in every test file.
  void addRoutes();
  // An address on which nobody listens.
  static std::string refusedUrl();

  TestServer server_;
  std::string dir_;
};

}  // namespace kvtest
