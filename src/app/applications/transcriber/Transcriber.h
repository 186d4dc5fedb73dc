#pragma once
// The Transcriber's desktop application: its two menu bars (the second shown while the
// app is full screen), the commands behind them and those the dialogs call, and the songs
// open in their own windows, one transcribing unit each, in the order they were opened.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "applications/transcriber/SongDialogHost.h"
#include "applications/transcriber/SongRecord.h"
#include "platform/core/Ref.h"
#include "window/Application.h"
#include "window/MenuData.h"

namespace platform {
class Sound;
}  // namespace platform

namespace window {
class DialogBoxManager;
class Win;
}  // namespace window

namespace transcriber {

class TranscribingUnit;

class Transcriber : public window::Application, public SongDialogHost {
 public:
  // A song's window: the unit's width plus the frame, this high.
  static constexpr double kUnitWindowExtra = 11;
  static constexpr double kUnitWindowHeight = 440;
  static constexpr double kUnitScrollHeight = 400;
  static constexpr double kLoginDialogY = 30;
  static constexpr const char* kUploadFailure = "Sorry, your file was not uploaded.";
  static constexpr const char* kLoggedInAs = "You are now logged in as ";

  Transcriber();
  ~Transcriber() override;

  static const window::MenuData& defaultMenu();
  static const window::MenuData& exitFullscreenMenu();

  bool loggedIn = false;
  std::string loginName, loginKey;
  // The about window is centred only the first time it opens.
  bool firstKelvor = true;

  // The menu's commands.
  void browse();
  void openFile();
  void openDemo();
  void openFileLocal();
  void record();
  void rotate();
  void fullscreen();
  void bigger();
  void smaller();
  void about();
  // Commands no menu entry names.
  void save();
  void login();
  void confirmLogin();
  void doRegister();
  // What the dialogs call (SongDialogHost).
  void openSongLoader(const SongRecord& record) override;
  // Until songs are imported into the song list, the song opens straight from the picked
  // file or the address.
  void uploadFile(const std::optional<std::string>& file, const std::string& artist,
                  const std::string& songName, const std::string& url) override;
  void doUploadFailure() override;
  void openTranscribingUnit(platform::Ref<platform::Sound> sound,
                            const SongRecord& record) override;
  // The same, giving the new unit.
  TranscribingUnit* openUnit(platform::Ref<platform::Sound> sound, const SongRecord& record);
  // The dialog of locally saved files (the root's openLocal).
  void openLocalDialog();

  // The first unit, in opening order, that reports itself active (null: none).
  TranscribingUnit* activeUnit() const;
  // Forgets the unit's pair; nothing when it is not listed.
  void removeTranscribingUnit(TranscribingUnit* unit);
  struct UnitEntry {
    platform::Ref<window::Win> win;
    platform::Ref<TranscribingUnit> unit;
  };
  const std::vector<UnitEntry>& transcribingUnits() const { return units_; }

  // Opens the about window.
  void init();
  // The menu bar shows defaultMenu.
  void makeDropDownMenu() override;
  // The window title of a record: "artist - song name", or the song name alone.
  static std::string unitTitle(const SongRecord& record);

  // The modal layer the dialogs open in.
  window::DialogBoxManager* dialogLayer() const;
  // To close the current dialog (the one open, if any).
  void closeDialog();
  // A message in the modal layer's alert window.
  void alert(const std::string& text);

  // Stops every song and ends the windows with the window stack.
  void destroy() override;

 private:
  void command(const char* name, void (Transcriber::*operation)());
  void notYet(const std::string& what);
  void keepOnDesktop(window::Win& win) const;

  std::vector<UnitEntry> units_;
};

}  // namespace transcriber
