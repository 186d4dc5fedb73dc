#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A plain TCP connection to the server, for what httplib's client does not do.
class RawConnection {
 public:
  // `from` is a loopback address to connect from (127.0.0.2, say), or empty.
  explicit RawConnection(int port, const char* from = nullptr)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    timeval limit{30, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (from) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      inet_pton(AF_INET, from, &local.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  bool send(const std::string& data) {
    return ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
  }
  // Everything until the server closes the connection (or 30 s pass).
  std::string readAll() {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd_, buf, sizeof buf, 0)) > 0;) out.append(buf, n);
    return out;
  }

 private:
  int fd_;
  bool connected_ = false;
};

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
