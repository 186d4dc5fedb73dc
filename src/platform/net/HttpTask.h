#pragma once
// The common part of an HTTP transfer that reports by events: "open" once it is under way,
// "progress" (bytes loaded, bytes total; total 0 while unknown) as data arrives, then
// either "complete" or "error" (an ErrorEvent whose errorCode is the HTTP status when the
// server answered with one that is not 2xx, else 0). Events come on later loop turns, never
// from inside the call that starts the transfer. A non-2xx answer keeps its status and
// its body (the server's explanation) for the "error" listener: status(), errorBody().
//
// cancel() stops the transfer at once and nothing more is raised. Dropping the last
// reference to a task cancels it too, so a forgotten transfer never calls anyone back.
// Starting again while running cancels the running transfer first.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/ErrorEvent.h"
#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/ProgressEvent.h"
#include "platform/net/HttpRequest.h"

namespace platform {

struct HttpTransfer;

class HttpTask : public EventDispatcher {
 public:
  static constexpr const char* OPEN = Event::OPEN;
  static constexpr const char* PROGRESS = ProgressEvent::PROGRESS;
  static constexpr const char* COMPLETE = Event::COMPLETE;
  static constexpr const char* ERROR = ErrorEvent::ERROR;

  ~HttpTask() override;

  void cancel();
  bool running() const { return transfer_ != nullptr; }

  const std::string& url() const { return url_; }
  double bytesLoaded() const { return loaded_; }
  double bytesTotal() const { return total_; }
  // The final HTTP status (0 before an answer and for file addresses).
  long status() const { return status_; }
  // The text of the last failure ("" after a success).
  const std::string& errorText() const { return error_; }
  // The body of a non-2xx answer, at most 64 KiB of it ("" after a success or a failure
  // without an answer). It is never written to the task's destination.
  const std::string& errorBody() const { return errorBody_; }

 protected:
  HttpTask() = default;
  // Starts the request with the app's HttpSettings.
  void begin(const HttpRequest& request);

  // Before the transfer starts; "" to go ahead, else the failure's text.
  virtual std::string prepare() { return ""; }
  // Body bytes as they arrive (inside libcurl: store them, raise nothing). False stops
  // the transfer as a failure (failureText() says why).
  virtual bool receive(const char* data, std::size_t size) = 0;
  virtual std::string failureText() const { return "cannot store the answer"; }
  // After the last byte of a good answer, before "complete"; "" or the failure's text.
  virtual std::string finish() { return ""; }
  // After a failure or a cancel: drop what was received.
  virtual void discard() {}

 private:
  friend class HttpEngine;
  std::shared_ptr<HttpTransfer> transfer_;
  std::string url_;
  double loaded_ = 0;
  double total_ = 0;
  long status_ = 0;
  std::string error_;
  std::string errorBody_;

  void deliver();
  std::string outcome(const HttpTransfer& t, int* code) const;
};

}  // namespace platform
