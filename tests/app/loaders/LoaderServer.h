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
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/HttpSettings.h"

namespace loaders_test {

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LoaderServer {
 public:
  LoaderServer() {
    mp3_ = readFile(std::filesystem::path(KV_DEFAULT_CONTENT_DIR) / "loops/neon-steps/kick.mp3");
    server_.set_keep_alive_max_count(1);
    server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
      std::lock_guard<std::mutex> lock(mutex_);
      std::string line = req.method + " " + req.path;
      if (auto q = req.target.find('?'); q != std::string::npos) line += req.target.substr(q);
      if (req.method == "POST") line += " " + req.body;
      requests_.push_back(line);
    });
    server_.Get(R"(/mp3/[a-z0-9]+\.mp3)", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(mp3_, "audio/mpeg");
    });
    server_.Get(R"(/gate/([a-z0-9]+))",
                [this](const httplib::Request& req, httplib::Response& res) {
                  waitOpen(req.matches[1]);
                  if (req.has_param("fail")) {
                    res.status = 404;
                    res.set_content("gone", "text/plain");
                  } else if (req.has_param("xml")) {
                    res.set_content("<gate name=\"" + req.matches[1].str() + "\"/>", "text/xml");
                  } else {
                    res.set_content(mp3_, "audio/mpeg");
                  }
                });
    server_.Get("/garbage.mp3", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(20000, 'z'), "audio/mpeg");
    });
    server_.Get(R"(/missing\..*)", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    server_.Get("/catalog.xml", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<catalog><song name=\"One\"/></catalog>", "text/xml");
    });
    server_.Get("/broken.xml", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<catalog><song name=", "text/xml");
    });
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      std::string xml = "<echo method=\"" + req.method + "\">";
      for (const auto& [k, v] : req.params) xml += "<field name=\"" + k + "\">" + v + "</field>";
      res.set_content(xml + "</echo>", "text/xml");
    };
    server_.Get("/echo.xml", echo);
    server_.Post("/echo.xml", echo);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoaderServer() {
    openAll();
    server_.stop();
    thread_.join();
  }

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
  void openAll() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      all_ = true;
    }
    cv_.notify_all();
  }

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
    saved_ = platform::HttpSettings::app();
    platform::HttpSettings::app().connectTimeoutMs = 2000;
    char tmpl[] = "/tmp/kv-loaders-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    platform::HttpSettings::app() = saved_;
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
  platform::HttpSettings saved_;
};

}  // namespace loaders_test
