#include "NetFixture.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

namespace kvtest {

void NetTest::addRoutes() {
  auto& s = server_.server();
  // Made once and shared by the routes: a few megabytes are not copied for each.
  auto big = std::make_shared<const std::string>(payload(kBig));
  s.Get("/big", [big](const httplib::Request&, httplib::Response& res) {
    res.set_content(*big, "application/octet-stream");
  });
  s.Get("/big-chunked", [big](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("audio/mpeg", [big](std::size_t off, httplib::DataSink& sink) {
      if (off >= big->size()) {
        sink.done();
        return true;
      }
      std::size_t n = std::min<std::size_t>(64 * 1024, big->size() - off);
      return sink.write(big->data() + off, n);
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
  // One byte, then silence: slow from the start, so the stall rule needs no fast first second
  // to be outweighed.
  s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("audio/mpeg",
                                     [this](std::size_t off, httplib::DataSink& sink) {
                                       if (off == 0) return sink.write("!", 1);
                                       server_.hang();
                                       return false;
                                     });
  });
  // A start of the body, then the server drops the connection.
  s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1000, "audio/mpeg",
                             [](std::size_t off, std::size_t, httplib::DataSink& sink) {
                               return off == 0 && sink.write("sixteen bytes!!!", 16);
                             });
  });
  // A start of the body, the rest once the test releases the server.
  s.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("audio/mpeg",
                                     [this](std::size_t off, httplib::DataSink& sink) {
                                       if (off == 0) return sink.write("sixteen bytes!!!", 16);
                                       server_.hang();
                                       if (!sink.write("and the rest", 12)) return false;
                                       sink.done();
                                       return true;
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
  // Refusals the companion server explains in their bodies.
  s.Post("/locked", [](const httplib::Request&, httplib::Response& res) {
    res.status = 429;
    res.set_content(kLockedOut, "text/plain");
  });
  s.Post("/too-large", [](const httplib::Request&, httplib::Response& res) {
    res.status = 413;
    res.set_content(kTooLarge, "application/json");
  });
  s.Get("/long-500", [big](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content(*big, "text/plain");
  });
}

std::string NetTest::refusedUrl() {
  // A port the system just handed out and took back: bound, never listened on, closed. (A
  // server object that was only bound keeps listening until it is stopped, so a connection
  // would be accepted and then hang.)
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  if (fd >= 0) ::close(fd);
  return "http://127.0.0.1:" + std::to_string(port) + "/x";
}

}  // namespace kvtest
