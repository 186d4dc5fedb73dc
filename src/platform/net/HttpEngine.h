#pragma once
// libcurl's multi interface, driven by the app loop: a service pump runs one non-blocking
// step per loop turn while transfers exist, and is removed when none is left. No network
// thread; every callback and event happens on the app thread.
//
// Tasks' events are never raised from inside libcurl's callbacks (the callbacks only
// count and store), so a listener may cancel, start or free any transfer.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AppLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpSettings.h"
#include "platform/net/HttpTransfer.h"

namespace platform {

class HttpEngine {
 public:
  // The current runtime's engine, made on first use.
  static HttpEngine& instance();
  // The engine if the current runtime has made one, else null (for letting go of a
  // transfer, which must not make an engine).
  static HttpEngine* find();

  // Starts the request for task. A request that may not be sent comes back as a
  // transfer that fails at the next turn.
  std::shared_ptr<HttpTransfer> start(HttpTask* task, const HttpRequest& request,
                                      const HttpSettings& settings);
  // A transfer that fails at the next turn with this text.
  std::shared_ptr<HttpTransfer> refuse(HttpTask* task, std::string reason);
  // Stops the transfer and forgets it; its task hears nothing more.
  void release(const std::shared_ptr<HttpTransfer>& t);

  std::size_t activeCount() const { return transfers_.size(); }
  void pump();

 private:
  friend class Runtime;
  HttpEngine();
  ~HttpEngine();
  HttpEngine(const HttpEngine&) = delete;
  HttpEngine& operator=(const HttpEngine&) = delete;

  CURLM* multi_ = nullptr;
  std::vector<std::shared_ptr<HttpTransfer>> transfers_;
  AppLoop::PumpId pumpId_ = 0;
  bool pumping_ = false;

  void add(const std::shared_ptr<HttpTransfer>& t);
  void closeEasy(HttpTransfer& t);
  void updatePump();
  static std::size_t onWrite(char* data, std::size_t size, std::size_t n, void* user);
};

}  // namespace platform
