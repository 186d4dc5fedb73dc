#pragma once
// A test whose device services are the desktop's own, with its helper programs faked on a
// private PATH, and whose log lines are kept for the test to read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeProgram.h"
#include "platform/backend/DesktopDeviceServices.h"
#include "platform/core/Log.h"
#include "platform/core/Workers.h"
#include "platform/system/DeviceServices.h"

namespace kvtest {

class DesktopServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setQuiet(true);
    platform::Log::setSink([this](const std::string& line) { logLines_.push_back(line); });
    platform::DeviceServices::install(&services_);
  }
  void TearDown() override {
    platform::Workers::joinAll();
    platform::DeviceServices::uninstall(&services_);
    platform::Log::setSink(nullptr);
    platform::Log::setQuiet(false);
  }
  bool logged(const std::string& text) const {
    for (const auto& l : logLines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  FakePrograms fake_;
  ScopedEnv path_{"PATH", fake_.bin().c_str()};
  platform::DesktopDeviceServices services_;
  std::vector<std::string> logLines_;
};

}  // namespace kvtest
