#pragma once
// A test server with the routes the network tests need, a private temporary folder, and
// a recorder of a task's events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "LoopPump.h"
#include "TestServer.h"
#include "platform/core/Log.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/HttpSettings.h"
#include "platform/net/HttpTask.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/ProgressEvent.h"

namespace kvtest {

// Deterministic bytes that are not text, so a short or shifted copy shows.
inline std::string payload(std::size_t n) {
  std::string s(n, '\0');
  std::uint32_t x = 12345;
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

struct EventLog {
  std::vector<std::string> types;
  int progress = 0;
  double lastLoaded = -1;
  double lastTotal = -1;
  std::string errorText;
  int errorCode = -1;
  std::vector<platform::Subscription> subs;

  void watch(platform::HttpTask& task) {
    using platform::HttpTask;
    subs.push_back(task.on(HttpTask::OPEN, [this](platform::Event&) { types.push_back("open"); }));
    subs.push_back(task.on(HttpTask::PROGRESS, [this](platform::Event& e) {
      auto& p = static_cast<platform::ProgressEvent&>(e);
      if (types.empty() || types.back() != "progress") types.push_back("progress");
      ++progress;
      lastLoaded = p.bytesLoaded;
      lastTotal = p.bytesTotal;
    }));
    subs.push_back(
        task.on(HttpTask::COMPLETE, [this](platform::Event&) { types.push_back("complete"); }));
    subs.push_back(task.on(HttpTask::ERROR, [this](platform::Event& e) {
      auto& err = static_cast<platform::ErrorEvent&>(e);
      types.push_back("error");
      errorText = err.text;
      errorCode = err.errorCode;
    }));
  }
  bool ended() const {
    return !types.empty() && (types.back() == "complete" || types.back() == "error");
  }
  int count(const std::string& type) const {
    return static_cast<int>(std::count(types.begin(), types.end(), type));
  }
};

class NetTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kBig = 3 * 1024 * 1024 + 17;

  void SetUp() override {
    saved_ = platform::HttpSettings::app();
    auto& s = platform::HttpSettings::app();
    s.connectTimeoutMs = 2000;
    s.stallTimeoutSec = 1;
    char tmpl[] = "/tmp/kv-net-XXXXXX";
    dir_ = mkdtemp(tmpl);
    addRoutes();
    server_.start();
  }
  void TearDown() override {
    platform::HttpSettings::app() = saved_;
    std::filesystem::remove_all(dir_);
    // Every task of a test is gone with it, so nothing may be left in the engine.
    EXPECT_EQ(platform::HttpEngine::instance().activeCount(), 0u);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Files in the folder besides the ones named.
  std::vector<std::string> folderNames() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  void addRoutes() {
    auto& s = server_.server();
    const std::string big = payload(kBig);
    s.Get("/big", [big](const httplib::Request&, httplib::Response& res) {
      res.set_content(big, "application/octet-stream");
    });
    s.Get("/big-chunked", [big](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider(
          "audio/mpeg", [big](std::size_t off, httplib::DataSink& sink) {
            if (off >= big.size()) {
              sink.done();
              return true;
            }
            std::size_t n = std::min<std::size_t>(64 * 1024, big.size() - off);
            return sink.write(big.data() + off, n);
          });
    });
    s.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
    });
    s.Get("/sized-chunked", [](const httplib::Request& req, httplib::Response& res) {
      std::size_t n = std::stoul(req.get_param_value("n"));
      res.set_chunked_content_provider("text/plain", [n](std::size_t off, httplib::DataSink& sink) {
        if (off >= n) {
          sink.done();
          return true;
        }
        std::string part(std::min<std::size_t>(1000, n - off), 'y');
        return sink.write(part.data(), part.size());
      });
    });
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<root>h\xC3\xA9llo</root>", "text/xml");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    s.Get("/empty-500", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    s.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      server_.hang();
      res.set_content("late", "text/plain");
    });
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("audio/mpeg",
                                       [this](std::size_t off, httplib::DataSink& sink) {
                                         if (off == 0) return sink.write("sixteen bytes!!!", 16);
                                         server_.hang();
                                         return false;
                                       });
    });
    s.Get(R"(/r/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.matches[1]);
      if (n == 0)
        res.set_content("arrived", "text/plain");
      else
        res.set_redirect(server_.url("/r/" + std::to_string(n - 1)));
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    s.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("ftp://127.0.0.1/song.mp3");
    });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      std::string out = "type=" + req.get_header_value("Content-Type") + "\n";
      for (auto& [k, v] : req.params) out += k + "=" + v + "\n";
      out += "body=" + req.body;
      res.set_content(out, "text/plain");
    });
    s.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content("busy", "text/plain");
    });
  }

  // An address on which nobody listens.
  static std::string refusedUrl() {
    httplib::Server probe;
    int port = probe.bind_to_any_port("127.0.0.1");
    return "http://127.0.0.1:" + std::to_string(port) + "/x";  // closed when probe goes
  }

  TestServer server_;
  std::string dir_;
  platform::HttpSettings saved_;
};

}  // namespace kvtest
