#pragma once
// A small web server on 127.0.0.1 for the loader tests, with a fresh app loop and quiet log.
//
//   /mp3/NAME.mp3        a real MP3 of the build's demo content
//   /gate/NAME           waits until open(NAME), then an MP3 (with ?xml=1 a document, with
//                        ?fail=1 a 404)
//   /garbage.mp3         200 with text that is no MP3
//   /missing.*           404
//   /catalog.xml         a small XML document (any query)
//   /broken.xml          200 with XML that does not parse
//   /echo.xml            GET and POST: the method and the form fields as XML
// Every request is kept in order as "METHOD path?query" (a POST with " " and its body).

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/HttpSettings.h"

namespace loaders_test {

class LoaderServer {
 public:
  // Compiled once, in LoaderServer.cpp, not in every test file.
  LoaderServer();
  ~LoaderServer();

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  const std::string& mp3() const { return mp3_; }

  // Lets the waiting (and every later) request of /gate/NAME answer.
  void open(const std::string& name) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_.insert(name);
    }
    cv_.notify_all();
  }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void waitOpen(const std::string& name) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(30), [&] { return all_ || open_.count(name) > 0; });
  }
  void openAll();

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::string mp3_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::set<std::string> open_;
  bool all_ = false;
  std::vector<std::string> requests_;
};

// A private folder for file addresses and short network limits, so that nothing waits long.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setQuiet(true);
    platform::HttpSettings::app().connectTimeoutMs = 2000;
    char tmpl[] = "/tmp/kv-loaders-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Writes a file into the private folder and returns its path.
  std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  LoaderServer server_;
  std::string dir_;
};

}  // namespace loaders_test
