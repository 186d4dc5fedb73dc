#pragma once
// The program's command line. The option names are kept stable: tests and scripts use them.

#include <optional>
#include <string>
#include <vector>

class ProgramOptions {
 public:
  // Reads the arguments after the program name. Never throws: a bad command line comes back
  // with ok false and error saying what is wrong.
  static ProgramOptions parse(const std::vector<std::string>& args);
  static ProgramOptions parse(int argc, const char* const* argv);
  static std::string usage();

  bool ok = true;
  std::string error;
  // Said on the error stream but no error: a --size below the smallest one was raised.
  std::string note;
  bool help = false;

  int width = 1280;  // window (screen units) or headless stage (pixels)
  int height = 800;
  bool fullScreen = false;
  bool headless = false;
  // Headless: virtual time to run before exiting. In a window: real time before quitting.
  std::optional<double> runMs;
  std::string screenshot;  // headless: PNG of the stage at exit
  std::string audioOut;    // headless: WAV of everything played
  std::string dataDir;
  std::string cacheDir;
  // Addresses the home screen opens in the browser; "" keeps the defaults.
  std::string serverURL;  // --server; "" = $KELVOR_SERVER_URL, else the embedded server
  std::string websiteURL;
  // --max-song-minutes: the longest song a sound loads (0: no limit); unset keeps the default.
  std::optional<double> maxSongMinutes;
  std::string brivvleURL;

  static constexpr int kMaxSide = 16384;
  // The smallest window or stage. Texts are sized from the shorter side, and below this
  // the smallest ones (the Computer Room's steppers, the home cards' labels) fall under
  // kReadableTextPx. Square, so that it holds in portrait and in landscape; a smaller
  // --size is raised to it, with a note.
  static constexpr int kMinWidth = 660;
  static constexpr int kMinHeight = 660;
  static constexpr double kReadableTextPx = 11;
};
