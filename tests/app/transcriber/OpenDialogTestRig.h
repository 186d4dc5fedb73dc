#pragma once
// The Transcriber's desktop as far as the song dialogs need it: a holder on a headless
// stage with the modal layer, and an application stand-in that records what the dialogs
// ask of it and, like the real one, closes the current dialog when a song is chosen.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Utils.h"
#include "applications/transcriber/SongDialogHost.h"
#include "applications/transcriber/SongRecord.h"
#include "platform/audio/Sound.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/testing/Driver.h"
#include "platform/text/TextField.h"
#include "ui/ListBoxRecord.h"
#include "window/DialogBoxManager.h"
#include "window/Win.h"

namespace transcriber_test {

struct Upload {
  std::optional<std::string> file;
  std::string artist, songName, url;
};

struct FakeApplication : transcriber::SongDialogHost {
  window::DialogBoxManager* layer = nullptr;
  std::vector<transcriber::SongRecord> chosen;
  std::vector<Upload> uploads;
  std::vector<std::pair<platform::Ref<platform::Sound>, transcriber::SongRecord>> units;
  int uploadFailures = 0;

  void openSongLoader(const transcriber::SongRecord& record) override {
    layer->closeWindow();
    chosen.push_back(record);
  }
  void uploadFile(const std::optional<std::string>& file, const std::string& artist,
                  const std::string& songName, const std::string& url) override {
    layer->closeWindow();
    uploads.push_back({file, artist, songName, url});
  }
  void openTranscribingUnit(platform::Ref<platform::Sound> sound,
                            const transcriber::SongRecord& record) override {
    units.emplace_back(std::move(sound), record);
  }
  void doUploadFailure() override { ++uploadFailures; }
};

// Every text shown under o, depth first, visible ones only.
inline void textsUnder(const platform::DisplayObject& o, std::vector<std::string>& out) {
  if (!o.visible()) return;
  if (auto* t = dynamic_cast<const platform::TextField*>(&o)) out.push_back(t->text());
  if (auto* c = dynamic_cast<const platform::Container*>(&o))
    for (int i = 0; i < c->numChildren(); ++i) textsUnder(*c->getChildAt(i), out);
}

inline std::string joined(const platform::DisplayObject* o) {
  std::vector<std::string> v;
  if (o) textsUnder(*o, v);
  std::string s;
  for (const auto& t : v) s += (s.empty() ? "" : " | ") + t;
  return s;
}

struct Desktop {
  platform::testing::Driver d{1280, 800};
  platform::Ref<platform::Container> holder = platform::make<platform::Container>();
  platform::Ref<window::DialogBoxManager> layer;
  FakeApplication app;
  double savedScale = Utils::scaleMultiplier, savedFont = Utils::FontSizeScaleMultiplier;
  int savedRowFont = ui::ListBoxRecord::fontSize;

  Desktop() {
    Utils::scaleMultiplier = 1;
    Utils::FontSizeScaleMultiplier = 1;
    d.stage().addChild(holder);
    layer = platform::make<window::DialogBoxManager>();
    holder->addChild(layer);
    app.layer = layer.get();
    frame();
  }
  ~Desktop() {
    if (layer) layer->destroy();
    Utils::scaleMultiplier = savedScale;
    Utils::FontSizeScaleMultiplier = savedFont;
    ui::ListBoxRecord::fontSize = savedRowFont;
  }
  void frame() { d.advance(platform::AppLoop::kFrameMs + 0.5); }
  void click(const platform::DisplayObject& o) {
    platform::Point c = d.centreOf(o);
    d.move(c.x, c.y);
    frame();
    d.click(c.x, c.y);
    frame();
  }
  // Waits (in app time, as the loop runs) until done.
  bool waitFor(const std::function<bool()>& done) { return d.runUntil(done, 20000); }
  bool dialogOpen() const { return layer->dialogWindow() != nullptr; }
  // What the alert window shows ("" with none open).
  std::string alertText() const { return joined(layer->alertWindow()); }
};

}  // namespace transcriber_test
