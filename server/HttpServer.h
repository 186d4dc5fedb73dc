#pragma once

#include <httplib.h>

namespace kvserver {

// httplib's server, but idle keep-alive connections end as soon as it shuts down: this httplib
// version lets every idle client hold up the end of its accept loop for the whole keep-alive
// time. Connections run through our own loop around httplib's request processing, which waits for
// the next request or for the shutdown, whichever comes first.
class HttpServer : public httplib::Server {
 public:
  HttpServer();
  ~HttpServer() override;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Closes the listening socket (also before the accept loop began, which then ends at once) and
  // closes idle connections. Requests in progress are finished first. Any thread.
  void shutdown();

 private:
  bool process_and_close_socket(socket_t sock) override;

  int wake_ = -1;  // an eventfd, readable from the shutdown on
};

}  // namespace kvserver
