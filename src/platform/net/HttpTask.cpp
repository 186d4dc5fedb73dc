/*
 * Drives one transfer at a time from request to final event, leaving storage to virtual hooks.
 * begin() drops any earlier transfer, resets the results and calls prepare(); the engine then
 * passes accepted bytes to receive() and calls deliver() from its pump. deliver() raises OPEN,
 * PROGRESS and at last COMPLETE or an error. transfer_ tells which transfer is still this task's
 * own, and is null when idle.
 */
#include "platform/net/HttpTask.h"

#include <algorithm>
#include <utility>

#include "platform/core/ErrorEvent.h"
#include "platform/core/ProgressEvent.h"
#include "platform/net/HttpEngine.h"

namespace platform {

HttpTask::~HttpTask() {
  // Subclasses cancel in their own destructors (so discard() reaches them); this only
  // makes sure the engine forgets us.
  if (!transfer_) return;
  if (HttpEngine* engine = HttpEngine::find()) engine->release(transfer_);
}

void HttpTask::begin(const HttpRequest& request) {
  cancel();
  url_ = request.url;
  loaded_ = total_ = 0;
  status_ = 0;
  error_.clear();
  errorBody_.clear();
  std::string why = request.refusal();
  if (why.empty()) why = prepare();
  if (!why.empty()) {
    // Even an early failure becomes a transfer, so its error event comes from a later deliver()
    // and not from inside begin().
    transfer_ = HttpEngine::instance().refuse(this, why);
    return;
  }
  transfer_ = HttpEngine::instance().start(this, request, HttpSettings::app());
}

void HttpTask::cancel() {
  if (!transfer_) return;
  // The local pointer keeps the transfer alive through release(), while the cleared member makes a
  // nested cancel() return at once.
  auto t = std::move(transfer_);
  transfer_ = nullptr;
  if (HttpEngine* engine = HttpEngine::find()) engine->release(t);
  discard();
}

std::string HttpTask::outcome(const HttpTransfer& t, int* code) const {
  *code = 0;
  if (!t.refused.empty()) return t.refused;
  if (t.failedStatus != 0) {
    *code = static_cast<int>(t.failedStatus);
    return "HTTP status " + std::to_string(t.failedStatus);
  }
  // Size and write failures are tested before the libcurl result: onWrite stops the transfer by
  // returning 0, which libcurl would report only as a general write error.
  if (t.tooLarge || t.result == CURLE_FILESIZE_EXCEEDED)
    return "answer larger than " + std::to_string(t.limit) + " bytes";
  if (t.writeFailed) return failureText();
  if (t.result != CURLE_OK) {
    std::string text = curl_easy_strerror(t.result);
    if (t.errorBuffer[0]) text += std::string(": ") + t.errorBuffer;
    return text;
  }
  if (t.status != 0 && (t.status < 200 || t.status > 299)) {
    *code = static_cast<int>(t.status);
    return "HTTP status " + std::to_string(t.status);
  }
  return "";
}

void HttpTask::deliver() {
  std::shared_ptr<HttpTransfer> t = transfer_;
  if (!t) return;
  // A listener may cancel or restart us; after that this transfer is no longer ours.
  auto mine = [&] { return transfer_ == t; };

  if (!t->openSent && t->refused.empty()) {
    t->openSent = true;
    dispatch(OPEN);
    if (!mine()) return;
  }

  int code = 0;
  std::string failure = t->done ? outcome(*t, &code) : "";
  loaded_ = static_cast<double>(t->received);
  total_ = t->total;
  // A body without a declared length has its total once it is all there.
  if (t->done && failure.empty()) total_ = std::max(total_, loaded_);
  // Compared with the last reported figures, so a turn that brought nothing new raises no event.
  if ((loaded_ != t->reportedLoaded || total_ != t->reportedTotal) && (loaded_ > 0 || total_ > 0) &&
      t->refused.empty()) {
    t->reportedLoaded = loaded_;
    t->reportedTotal = total_;
    ProgressEvent e(PROGRESS, loaded_, total_);
    dispatchEvent(e);
    if (!mine()) return;
  }
  if (!t->done) return;

  status_ = t->status;
  // Cleared before the final event, so a listener may call begin() again; nothing after the
  // dispatch touches the task's state.
  transfer_ = nullptr;
  HttpEngine::instance().release(t);
  if (failure.empty()) failure = finish();
  if (failure.empty()) {
    dispatch(COMPLETE);
    return;
  }
  discard();
  error_ = failure;
  // release() closed only the libcurl handles; t still holds the stored body.
  if (code != 0) errorBody_ = std::move(t->errorBody);
  ErrorEvent e(failure, code);
  dispatchEvent(e);
}

}  // namespace platform
