// The test programs' main: every test runs in a runtime of its own, made before the
// fixture is set up and destroyed after it is torn down, so no test sees what another left
// in a program-wide service.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Runtime.h"

namespace {

class FreshRuntime : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    runtime_ = std::make_unique<platform::Runtime>();
  }
  void OnTestEnd(const ::testing::TestInfo&) override { runtime_.reset(); }

  std::unique_ptr<platform::Runtime> runtime_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRuntime);
  return RUN_ALL_TESTS();
}
