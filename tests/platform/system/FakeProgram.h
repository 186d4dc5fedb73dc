/*
 * Lets a test put its own programs in front of the code it exercises and read back how they were
 * called. FakePrograms owns a temporary folder with the scripts in bin and the recorded arguments
 * beside it, while ScopedEnv can point PATH at that bin and restores the old value at its end. A
 * test adds a program, has the code run it, then waits for args() to hold a value.
 */
#pragma once
// Stand-ins for desktop helpers (xdg-open, zenity): tiny shell scripts on a private PATH
// that write the arguments they were given, NUL-separated, to a file.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Files.h"

namespace kvtest {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string before setenv, which may overwrite what getenv points to.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Just the pointer is kept, so the name must outlive this object; a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

class FakePrograms {
 public:
  FakePrograms() {
    char tmpl[] = "/tmp/kv-fake-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::create_directory(dir_ + "/bin");
  }
  ~FakePrograms() { std::filesystem::remove_all(dir_); }

  // A program that records its arguments and then runs body (shell).
  void add(const std::string& name, const std::string& body) {
    // The arguments are written to a .tmp file and then renamed, so a reader finds the whole list
    // or none. This comes before body, so a body that sleeps or fails has already left its
    // arguments. mv has a full path because PATH may hold nothing but the fakes.
    std::string script = "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + argsFile(name) + ".tmp'\n" +
                         "/bin/mv '" + argsFile(name) + ".tmp' '" + argsFile(name) + "'\n" + body +
                         "\n";
    std::string path = bin() + "/" + name;
    platform::Files::writeText(path, script);
    ::chmod(path.c_str(), 0755);
  }
  std::string bin() const { return dir_ + "/bin"; }
  std::string dir() const { return dir_; }
  std::string argsFile(const std::string& name) const { return dir_ + "/" + name + ".args"; }
  std::optional<std::vector<std::string>> args(const std::string& name) const {
    auto text = platform::Files::readText(argsFile(name));
    if (!text) return std::nullopt;
    std::vector<std::string> out;
    std::size_t from = 0;
    // Each NUL ends one argument: "a\0b\0" gives a and b, and an empty argument is kept as an
    // empty string.
    for (std::size_t nul; (nul = text->find('\0', from)) != std::string::npos; from = nul + 1)
      out.push_back(text->substr(from, nul - from));
    return out;
  }

 private:
  std::string dir_;
};

}  // namespace kvtest
