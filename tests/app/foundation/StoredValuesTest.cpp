#include <gtest/gtest.h>

#include <filesystem>

#include "AppFolders.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "UtilsAir.h"
#include "platform/display/Stage.h"
#include "platform/system/System.h"
#include "platform/testing/Driver.h"

using platform::Files;
using platform::KeyValueStore;
using Bytes = std::vector<std::uint8_t>;

class StoredValuesTest : public AppFolders {
 protected:
  UtilsAir& air() { return dynamic_cast<UtilsAir&>(UtilsAirBase::instance()); }
};

TEST_F(StoredValuesTest, FreshInstallReadsEmptyAndNumbersFromOne) {
  // With nothing active, the device implementation is made.
  ASSERT_NE(dynamic_cast<UtilsAir*>(&UtilsAirBase::instance()), nullptr);
  for (const char* key : StoredKeys::all) EXPECT_EQ(Utils::getStoredValue(key), "") << key;

  EXPECT_EQ(air().newFilename("wav"), "_1.wav");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::lastFileNumber), "1");
  EXPECT_EQ(air().newFilename("wav"), "_2.wav");
  EXPECT_EQ(Utils::uniqid(), "1");
  EXPECT_EQ(Utils::uniqid(), "2");

  Utils::setStoredValue(StoredKeys::latency, "10");
  Utils::setStoredValue(StoredKeys::latency, "");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::latency), "");
}

TEST_F(StoredValuesTest, CounterHoldingGarbageRestartsAtOne) {
  struct Case {
    const char* stored;
    const char* nextFile;
    const char* nextId;
  } cases[] = {
      {"abc", "_1.wav", "1"},    {"-4", "_1.wav", "1"}, {"99999999999999999999999", "_1.wav", "1"},
      {"12abc", "_13.wav", "1"},  // leading digits still count for file numbers
      {"41", "_42.wav", "42"},
  };
  for (const auto& c : cases) {
    Utils::setStoredValue(StoredKeys::lastFileNumber, c.stored);
    Utils::setStoredValue(StoredKeys::uniqid, c.stored);
    EXPECT_EQ(air().newFilename("wav"), c.nextFile) << c.stored;
    EXPECT_EQ(Utils::uniqid(), c.nextId) << c.stored;
  }
}

TEST_F(StoredValuesTest, NonAsciiValueRoundTripsThroughBothPathsAndSurvivesReopening) {
  const std::string artist =
      "Bj\xC3\xB6rk \xE2\x80\x93 Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5";
  Utils::setStoredValue("artist", artist);
  EXPECT_EQ(utils::UtilsAir::getStoredValue("artist"), artist);
  utils::UtilsAir::setStoredValue(StoredKeys::savedXMLURLs, "[{\"name\":\"\xC3\xA9t\xC3\xA9\"}]");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::savedXMLURLs), "[{\"name\":\"\xC3\xA9t\xC3\xA9\"}]");

  // A restart: the store is opened again from the same folder.
  KeyValueStore::closeShared();
  EXPECT_EQ(Utils::getStoredValue("artist"), artist);
  EXPECT_EQ(utils::UtilsAir::getStoredValue(StoredKeys::savedXMLURLs),
            "[{\"name\":\"\xC3\xA9t\xC3\xA9\"}]");
}

TEST_F(StoredValuesTest, CacheFilesByNameAndByNumber) {
  Bytes take = {'R', 'I', 'F', 'F', 0, 1, 2};
  EXPECT_EQ(air().saveFile(take, "wav", "take"), "take.wav");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::lastFileNumber), "");  // named: no number used
  EXPECT_EQ(air().saveFile({9}, "wav"), "_1.wav");
  EXPECT_TRUE(Files::isFile(cacheDir + "/_1.wav"));

  EXPECT_EQ(air().getFile("take.wav"), take);
  EXPECT_EQ(console().substr(0, console().find('\n')), "getFile() - take.wav");
  EXPECT_EQ(Utils::getFileURL("take.wav"), Files::fileUrl(cacheDir + "/take.wav"));
}

TEST_F(StoredValuesTest, MissingCacheFileGivesNothingAndTwoConsoleLines) {
  EXPECT_FALSE(air().getFile("lost.wav").has_value());
  EXPECT_EQ(console(), "getFile() file does not exist!\ngetFile() - lost.wav\n");
  EXPECT_EQ(Utils::getFileURL("lost.wav"), "");
}

TEST_F(StoredValuesTest, NamesThatWouldLeaveTheCacheFolderAreRefused) {
  Files::createFolder(cacheDir);
  for (const char* name : {"../x", "sub/x", "a/../../x"}) {
    EXPECT_EQ(air().saveFile({1, 2, 3}, "wav", name), "") << name;
    EXPECT_NE(console().find("saveFile() refused file name"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(root_ + "/x.wav"));
  Files::writeFile(root_ + "/secret.txt", {'s'});
  EXPECT_FALSE(air().getFile("../secret.txt").has_value());
  EXPECT_EQ(Utils::getFileURL("../secret.txt"), "");
}

TEST_F(StoredValuesTest, DeviceNameAndVersion) {
  std::string os = platform::System::osName();
  EXPECT_EQ(Utils::device(), os.substr(0, os.find(' ')));
  EXPECT_EQ(Utils::device().find(' '), std::string::npos);
  EXPECT_EQ(Utils::appVersion(), platform::System::appVersion());
}

TEST_F(StoredValuesTest, BaseBehaviourWithoutDeviceServices) {
  UtilsAirBase::setInstance(std::make_unique<UtilsAirBase>());
  EXPECT_EQ(Utils::getStoredValue("latency"), "");
  EXPECT_EQ(console(), "getStoredValue(browser)latency\n");
  Utils::setStoredValue("latency", "20");
  EXPECT_EQ(platform::KeyValueStore::shared().getText("latency"), "");

  auto& base = UtilsAirBase::instance();
  EXPECT_EQ(base.saveFile({1}, "wav"), "0");
  EXPECT_EQ(base.saveFile({2}, "wav"), "1");
  EXPECT_EQ(base.getFile("1"), Bytes{2});
  EXPECT_EQ(base.getFile("0.wav"), Bytes{1});  // its leading number
  EXPECT_EQ(base.getFile("take"), Bytes{1});   // no number: entry 0
  EXPECT_FALSE(base.getFile("").has_value());
  EXPECT_FALSE(base.getFile("2").has_value());
  EXPECT_EQ(Utils::getFileURL("a.wav"), "a.wav");
  EXPECT_EQ(Utils::device(), "browser");
  EXPECT_EQ(Utils::appVersion(), "version unknown");
  double id = std::stod(Utils::uniqid());
  EXPECT_GE(id, 0);
  EXPECT_LT(id, 2147483647.0);
}

TEST_F(StoredValuesTest, RotateAlternatesBetweenTheLandscapeOrientations) {
  platform::testing::Driver driver;
  std::vector<std::string> asked;
  auto sub = driver.stage().on(platform::Stage::ORIENTATION_CHANGE, [&](platform::Event&) {
    asked.push_back(driver.stage().orientation);
  });
  utils::UtilsAir::orientationChange();  // held upright
  utils::UtilsAir::orientationChange();
  utils::UtilsAir::orientationChange();
  EXPECT_EQ(asked, (std::vector<std::string>{"rotatedLeft", "rotatedRight", "rotatedLeft"}));
  EXPECT_EQ(utils::UtilsAir::lastOrientation(), "rotatedLeft");
}
