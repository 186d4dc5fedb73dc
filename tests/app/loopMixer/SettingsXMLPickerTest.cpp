// The catalog address row of the settings screen, as a person uses it: what a new install
// shows, adding, deleting, a damaged stored list, choosing the address in use and viewing
// it in the browser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../settings/SettingsFixture.h"
#include "AppSettings.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/loopMixer/SettingsXMLPicker.h"
#include "objects/Alert.h"

using loopMixer::SettingsXMLPicker;
using settings_test::AppRun;
using settings_test::SettingsTest;

namespace {

// Put together on each call, so it uses the server base address AppSettings reports at that
// moment; the tests compare it with both the shown and the stored address.
const std::string kDefaultCatalog() {
  return AppSettings::serverBaseURL() + "/xml/allLoopMixers.php";
}

// The app with its settings screen open and scrolled down to the catalog row.
struct PickerRun : AppRun {
  // The driver clicks at positions on the stage, so the catalog row has to be scrolled into view
  // before a test can press anything in it; the 20 ms after the wheel let the scroll take effect.
  PickerRun() : AppRun(1280, 800) {
    openSettings();
    driver.wheel(640, 400, -1000);
    driver.advance(20);
  }
  // Relies on the catalog row being the last row of the settings screen. If another kind of row
  // ends up there, the cast gives null and the throw fails the test with a message instead of
  // crashing on a null pointer.
  SettingsXMLPicker& picker() {
    auto* p = dynamic_cast<SettingsXMLPicker*>(screen().rows().back().mc.get());
    if (!p) throw std::runtime_error("no catalog row");
    return *p;
  }
  // Texts in the order shown; a position in this vector is the same row number that select()
  // takes, with 0 for the built-in first row.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const auto& r : picker().listBox()->records()) out.push_back(r->text);
    return out;
  }
  // Clicks the record itself, as a finger would, so the choice goes through the list's own
  // handling. A row number past the end throws from at().
  void select(int row) {
    driver.click(*picker().listBox()->records().at(row));
    driver.advance(20);
  }
  void fill(KVTextField* field, const std::string& text) {
    driver.click(*field);
    // Select all and clear, so the field holds only the new text.
    driver.key(65, false, true);
    // Key 8 is backspace, which removes the selected text. With an empty text nothing is typed
    // afterwards, so the field is really left empty even if an earlier add() had filled it.
    driver.key(8);
    if (!text.empty()) driver.type(text);
  }
  // Adds through the visible fields and the button only. It neither checks that a row appeared nor
  // chooses the new one, so the same helper also serves the cases where adding must be refused.
  void add(const std::string& url, const std::string& name) {
    fill(picker().addURLField(), url);
    fill(picker().addNameField(), name);
    driver.click(*picker().btnAdd());
    driver.advance(20);
  }
  void press(ui::UIButton* b) {
    driver.click(*b);
    driver.advance(20);
  }
  // Null when the topmost object on the stage is anything other than an Alert, so one call can
  // check both that an alert came up and that it has gone.
  Alert* alert() { return dynamic_cast<Alert*>(topOfStage()); }
};

// The raw stored text rather than a parsed list, so the tests pin down the exact JSON: the order
// of entries, the order of keys and the lack of spaces.
std::string saved() {
  return Utils::getStoredValue(StoredKeys::savedXMLURLs);
}

class SettingsXMLPickerTest : public SettingsTest {
 protected:
  // The flag is stored before any test body builds its PickerRun, so each app already finds the
  // privacy policy marked as shown when it starts.
  void SetUp() override {
    SettingsTest::SetUp();
    Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  }
};

TEST_F(SettingsXMLPickerTest, AFreshInstallOffersOnlyTheServersCatalog) {
  PickerRun app;
  auto& p = app.picker();
  EXPECT_EQ(app.rows(), std::vector<std::string>{"Kelvor"});
  EXPECT_EQ(p.currentField()->text(), kDefaultCatalog());
  EXPECT_LE(app.driver.centreOf(*p.btnAdd()).y, 800) << "the whole row can be reached";

  // The first row cannot be deleted, with or without a choice.
  app.press(p.btnDelete());
  app.select(0);
  app.press(p.btnDelete());
  EXPECT_EQ(app.rows(), std::vector<std::string>{"Kelvor"});
  EXPECT_EQ(saved(), "");
}

TEST_F(SettingsXMLPickerTest, AddedAddressesComeNewestFirstAndStayAfterARestart) {
  {
    // The inner scope ends this first app before the second is built, so the rows the second one
    // shows can only come from the store.
    PickerRun app;
    app.add("http://a.example/x.xml", "A");
    app.add("http://b.example/y.xml", "B");
    EXPECT_EQ(app.rows(), (std::vector<std::string>{"Kelvor", "B", "A"}));
    // urls() runs parallel to the rows, built-in address included: index 1 is B, the newest. The
    // stored text below leaves the built-in row out.
    EXPECT_EQ(app.picker().urls()[1], "http://b.example/y.xml");
    EXPECT_EQ(saved(), R"([{"name":"B","url":"http://b.example/y.xml"},)"
                       R"({"name":"A","url":"http://a.example/x.xml"}])");
    // The fields keep what was typed.
    EXPECT_EQ(app.picker().addNameField()->text(), "B");
  }
  PickerRun app;
  EXPECT_EQ(app.rows(), (std::vector<std::string>{"Kelvor", "B", "A"}));
}

TEST_F(SettingsXMLPickerTest, DeletingARowRemovesEveryRowWithItsAddress) {
  PickerRun app;
  app.add("http://a.example/x.xml", "A");
  app.add("http://b.example/y.xml", "B");
  app.add("http://a.example/x.xml", "A again");
  app.select(2);  // Kelvor, A again, B, A
  app.press(app.picker().btnUse());
  app.select(1);
  app.press(app.picker().btnDelete());
  EXPECT_EQ(app.rows(), (std::vector<std::string>{"Kelvor", "B"}));
  EXPECT_EQ(saved(), R"([{"name":"B","url":"http://b.example/y.xml"}])");
  // Deleting never changes the address in use.
  app.select(1);
  app.press(app.picker().btnDelete());
  EXPECT_EQ(app.rows(), std::vector<std::string>{"Kelvor"});
  EXPECT_EQ(app.picker().currentField()->text(), "http://b.example/y.xml");
  // The address in use is stored under its own key, apart from the saved list, which is why it
  // survives the deletion of the row it came from.
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::loopMixerXMLURL), "http://b.example/y.xml");
}

TEST_F(SettingsXMLPickerTest, AddingWithAFieldLeftEmptyOnlyExplains) {
  struct Case {
    const char* url;
    const char* name;
  };
  PickerRun app;
  // Each half missing alone, then both. fill() clears the fields first, so text from the previous
  // case cannot complete the next one.
  for (const Case& c : {Case{"http://a.example/x.xml", ""}, Case{"", "A"}, Case{"", ""}}) {
    SCOPED_TRACE(std::string(c.url) + " / " + c.name);
    app.add(c.url, c.name);
    Alert* alert = app.alert();
    ASSERT_NE(alert, nullptr) << "an alert on top";
    EXPECT_EQ(alert->tf()->text(), SettingsXMLPicker::kMissingFieldsMessage);
    EXPECT_EQ(saved(), "");
    EXPECT_EQ(app.rows(), std::vector<std::string>{"Kelvor"});
    // A click on the alert closes it. This has to happen before the next case, because the alert
    // lies on top of the row that add() clicks.
    app.driver.click(*alert);
    app.driver.advance(20);
    EXPECT_EQ(app.alert(), nullptr);
  }
}

TEST_F(SettingsXMLPickerTest, ADamagedStoredListCountsAsEmpty) {
  // In turn: no JSON at all, an object where an array is expected, entries that are not objects,
  // an entry without a url, and a good entry next to one whose name is a number. The last shows
  // that one bad entry discards the whole list, not just itself.
  const char* damaged[] = {
      "not json",
      R"({"name":"A","url":"x"})",
      R"([1, 2])",
      R"([{"name":"A"}])",
      R"([{"name":"A","url":"x"},{"name":7,"url":"y"}])",
  };
  for (const char* value : damaged) {
    SCOPED_TRACE(value);
    Utils::setStoredValue(StoredKeys::savedXMLURLs, value);
    PickerRun app;
    EXPECT_EQ(app.rows(), std::vector<std::string>{"Kelvor"});
    app.add("http://c.example/z.xml", "C");
    // The first add writes a fresh list over the damaged text; in the last case the readable entry
    // "A" does not come back either.
    EXPECT_EQ(saved(), R"([{"name":"C","url":"http://c.example/z.xml"}])");
  }
}

TEST_F(SettingsXMLPickerTest, UseThisXMLMakesTheChosenAddressTheOneInUse) {
  {
    PickerRun app;
    auto& p = app.picker();
    app.add("http://a.example/x.xml", "A");
    // Adding a row does not choose it, so the button has nothing to act on and the stored address
    // stays unset.
    app.press(p.btnUse());  // nothing chosen
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::loopMixerXMLURL), "");
    app.select(1);
    app.press(p.btnUse());
    EXPECT_EQ(p.currentField()->text(), "http://a.example/x.xml");
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::loopMixerXMLURL), "http://a.example/x.xml");
  }
  {
    PickerRun app;
    EXPECT_EQ(app.picker().currentField()->text(), "http://a.example/x.xml");
    // The first row stores the server's address itself, not "".
    app.select(0);
    app.press(app.picker().btnUse());
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::loopMixerXMLURL), kDefaultCatalog());
  }
}

TEST_F(SettingsXMLPickerTest, ViewOpensTheAddressInUseButNothingThatIsNoWebOrFileAddress) {
  PickerRun app;
  auto& p = app.picker();
  // A reference to the device's own list, so addresses opened later show up in it without fetching
  // it again.
  auto& opened = app.driver.device().opened();
  app.press(p.btnView());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.back(), kDefaultCatalog());

  app.add("http://a.example/x.xml", "A");
  app.add("/bin/sh -c reboot", "Shell");
  // The rows are now Kelvor, Shell, A, newest first after the built-in one, so 2 is A and 1 is the
  // command.
  app.select(2);
  app.press(p.btnUse());
  app.select(0);  // chosen but not used: the address in use stays
  app.press(p.btnView());
  EXPECT_EQ(opened.back(), "http://a.example/x.xml");
  app.select(1);
  app.press(p.btnUse());
  app.press(p.btnView());
  // Two openings in all: the default catalog and A. The third press of View, with the command in
  // use, adds none.
  EXPECT_EQ(opened.size(), 2u) << "a typed command is never handed on";
}

}  // namespace
