#pragma once
// The runtime a fuzz target's inputs run in: one for the whole process, as in the program,
// quiet, with its data folder in a fresh temporary folder that goes at exit.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/system/Files.h"

namespace fuzz {

inline platform::Runtime& runtime() {
  struct Holder {
    Holder() {
      platform::Log::setQuiet(true);
      char tmpl[] = "/tmp/kv-fuzz-XXXXXX";
      if (mkdtemp(tmpl)) folder = tmpl;
      platform::Files::setDataDir(folder + "/data");
      platform::Files::setCacheDir(folder + "/cache");
    }
    ~Holder() {
      std::error_code ec;
      if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    platform::Runtime rt;
    std::string folder;
  };
  static Holder holder;
  return holder.rt;
}

// Stops the process the way a sanitizer would: a fault the target checks for itself.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz target check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
