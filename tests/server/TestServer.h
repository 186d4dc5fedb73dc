#pragma once

#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "server/Server.h"

inline bool isLowerHex(const std::string& s, size_t length) {
  return s.size() == length && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The server's names for uploads: 24 hexadecimal digits and ".mp3".
inline bool isGeneratedName(const std::string& s) {
  return s.size() == 28 && isLowerHex(s.substr(0, 24), 24) && s.substr(24) == ".mp3";
}

// A companion server on 127.0.0.1 at a free port, with a fresh data folder that is removed again.
class TestServer {
 public:
  explicit TestServer(kvserver::ServerOptions options = {}) {
    options.host = "127.0.0.1";
    options.port = 0;
    if (options.dataDir.empty()) {
      dataDir_ = makeTempDir("kv-server-data");
      options.dataDir = dataDir_ / "data";
    }
    server_ = std::make_unique<kvserver::Server>(std::move(options));
    std::string error;
    started_ = server_->start(&error);
    error_ = error;
  }
  ~TestServer() {
    server_.reset();
    std::error_code ec;
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
  }

  bool started() const { return started_; }
  const std::string& error() const { return error_; }
  kvserver::Server& server() { return *server_; }
  std::filesystem::path dataDir() const { return server_->options().dataDir; }
  std::filesystem::path uploadDir() const { return dataDir() / "uploads"; }
  // The folder that holds the data folder; nothing may ever be written here by a request.
  const std::filesystem::path& root() const { return dataDir_; }

  httplib::Client client() const {
    httplib::Client c(server_->baseUrl());
    c.set_url_encode(false);  // tests send paths exactly as written
    c.set_read_timeout(30);
    return c;
  }

  static std::filesystem::path makeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
  }
  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::filesystem::path contentDir() { return KV_DEFAULT_CONTENT_DIR; }
  // A generated loop: a real MP3 file of our own.
  static std::string someMp3() { return readFile(contentDir() / "loops/neon-steps/lead.mp3"); }

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<kvserver::Server> server_;
  bool started_ = false;
  std::string error_;
};
