/*
 * Answers the loader tests' requests over real HTTP, with fixed replies for good, broken and
 * missing content. The constructor reads the MP3, registers the routes, binds a port and starts a
 * thread that serves until the destructor stops it. Handlers run on the server's threads while the
 * test runs on its own, so the request list and the open gates are shared under one mutex. A gated
 * request blocks its handler until its name is opened, everything is opened, or the wait times
 * out.
 */
#include "LoaderServer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

namespace loaders_test {
namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

LoaderServer::LoaderServer() {
  mp3_ = readFile(std::filesystem::path(KV_DEFAULT_CONTENT_DIR) / "loops/neon-steps/kick.mp3");
  // One request per connection, so no server thread is left waiting on an idle one.
  server_.set_keep_alive_max_count(1);
  // Called once a request has been answered, so a gated request enters the list after those
  // answered while it waited.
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
  server_.Get(R"(/gate/([a-z0-9]+))", [this](const httplib::Request& req, httplib::Response& res) {
    waitOpen(req.matches[1]);
    // Tested first, so fail wins when both arguments are given.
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
  // The port is known before the thread starts, so url() is valid as soon as the constructor
  // returns.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoaderServer::~LoaderServer() {
  // The gates open first: a handler still waiting at one would hold up the join for as long as its
  // wait lasts.
  openAll();
  server_.stop();
  thread_.join();
}

void LoaderServer::openAll() {
  {
    // Set under the mutex, so a waiter cannot miss the change between testing its condition and
    // going to sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    all_ = true;
  }
  cv_.notify_all();
}

}  // namespace loaders_test
