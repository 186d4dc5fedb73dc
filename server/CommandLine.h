#pragma once

#include <string>
#include <vector>

#include "server/ServerOptions.h"

namespace kvserver {

// The options of the kelvor-server program.
class CommandLine {
 public:
  enum class Action { Run, Help, Fail };
  struct Result {
    Action action = Action::Run;
    ServerOptions options;
    std::string message;  // the help text, or what was wrong
  };

  // `args` without the program name; `environmentDataHome` and `home` give the default data folder
  // ($XDG_DATA_HOME/kelvor-server, else $HOME/.local/share/kelvor-server).
  static Result parse(const std::vector<std::string>& args, const std::string& environmentDataHome,
                      const std::string& home);
  static std::string help();
};

}  // namespace kvserver
