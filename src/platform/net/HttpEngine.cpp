#include "platform/net/HttpEngine.h"

#include <algorithm>

#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/net/HttpTask.h"

namespace platform {
namespace {

// libcurl's global state belongs to the process, not to a runtime: set up once, before the
// first engine, and cleaned up at exit, however many runtimes come and go in between.
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlGlobal() { curl_global_cleanup(); }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
};

}  // namespace

HttpEngine& HttpEngine::instance() {
  return Runtime::current().get<HttpEngine>();
}

HttpEngine* HttpEngine::find() {
  Runtime* r = Runtime::currentOrNull();
  return r ? r->find<HttpEngine>() : nullptr;
}

HttpEngine::HttpEngine() {
  static const CurlGlobal global;
  // The loop is made first, so it is still there when the engine removes its pump.
  AppLoop::instance();
  multi_ = curl_multi_init();
}

HttpEngine::~HttpEngine() {
  // Tasks that outlive the engine keep their transfer objects, now without a handle; they
  // find no engine to release them to and simply drop them.
  for (auto& t : transfers_) {
    t->task = nullptr;
    closeEasy(*t);
  }
  transfers_.clear();
  if (pumpId_ != 0) {
    if (AppLoop* loop = Runtime::current().find<AppLoop>()) loop->removePump(pumpId_);
    pumpId_ = 0;
  }
  curl_multi_cleanup(multi_);
}

std::shared_ptr<HttpTransfer> HttpEngine::refuse(HttpTask* task, std::string reason) {
  auto t = std::make_shared<HttpTransfer>();
  t->task = task;
  t->refused = std::move(reason);
  t->done = true;
  add(t);
  return t;
}

std::shared_ptr<HttpTransfer> HttpEngine::start(HttpTask* task, const HttpRequest& request,
                                                const HttpSettings& s) {
  std::string why = request.refusal();
  if (!why.empty()) return refuse(task, why);
  CURL* easy = curl_easy_init();
  if (!easy) return refuse(task, "cannot start a transfer");

  auto t = std::make_shared<HttpTransfer>();
  t->task = task;
  t->easy = easy;
  t->limit = s.maxResponseBytes;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(HttpSettings::kMaxRedirects));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, s.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, s.lowSpeedBytesPerSec);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, s.stallTimeoutSec);
  if (s.totalTimeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, s.totalTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxResponseBytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpEngine::onWrite);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
  if (request.method == HttpRequest::Method::Post) {
    t->body = request.body;
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    if (!request.contentType.empty())
      t->headers = curl_slist_append(t->headers, ("Content-Type: " + request.contentType).c_str());
    // No waiting for "100 Continue" before a large body.
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
  }
  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
    closeEasy(*t);
    return refuse(task, "cannot start a transfer");
  }
  add(t);
  return t;
}

void HttpEngine::add(const std::shared_ptr<HttpTransfer>& t) {
  transfers_.push_back(t);
  updatePump();
}

void HttpEngine::closeEasy(HttpTransfer& t) {
  if (t.easy) {
    curl_multi_remove_handle(multi_, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
  if (t.headers) {
    curl_slist_free_all(t.headers);
    t.headers = nullptr;
  }
}

void HttpEngine::release(const std::shared_ptr<HttpTransfer>& t) {
  if (!t) return;
  t->task = nullptr;
  closeEasy(*t);
  transfers_.erase(std::remove(transfers_.begin(), transfers_.end(), t), transfers_.end());
  updatePump();
}

void HttpEngine::updatePump() {
  AppLoop& loop = AppLoop::instance();
  if (!transfers_.empty() && pumpId_ == 0) {
    pumpId_ = loop.addServicePump([this] { pump(); });
  } else if (transfers_.empty() && pumpId_ != 0) {
    loop.removePump(pumpId_);
    pumpId_ = 0;
  }
}

std::size_t HttpEngine::onWrite(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  std::size_t bytes = size * n;
  if (!t->answered) {
    t->answered = true;
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    // File addresses have no status (0); an HTTP answer counts only when it is 2xx.
    if (code != 0 && (code < 200 || code > 299)) t->failedStatus = code;
  }
  if (t->failedStatus != 0) {
    // The body of a refusal explains it (a lock-out, a rejected upload): kept for the
    // caller, never handed to the task. Past the cap the rest is not needed.
    std::size_t room = HttpTransfer::kMaxErrorBodyBytes - t->errorBody.size();
    t->errorBody.append(data, std::min(bytes, room));
    return bytes > room ? 0 : bytes;
  }
  // libcurl's own size check only sees a declared length; a body without one is counted.
  if (t->received + bytes > t->limit) {
    t->tooLarge = true;
    return 0;
  }
  if (!t->task || !t->task->receive(data, bytes)) {
    t->writeFailed = true;
    return 0;
  }
  t->received += bytes;
  return bytes;
}

void HttpEngine::pump() {
  if (pumping_) return;
  pumping_ = true;
  int running = 0;
  curl_multi_perform(multi_, &running);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    HttpTransfer* t = nullptr;
    curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    if (!t) continue;
    t->result = m->data.result;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->status);
    curl_off_t length = -1;
    if (t->answered && t->failedStatus == 0 &&
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length >= 0)
      t->total = static_cast<double>(length);
    closeEasy(*t);
    t->done = true;
  }
  for (auto& t : transfers_) {
    curl_off_t length = -1;
    // A refusal's length is not progress towards what was asked for.
    if (t->easy && t->answered && t->failedStatus == 0 &&
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length >= 0)
      t->total = static_cast<double>(length);
  }

  // Report outside libcurl. Keep every task alive until all have been told, so a listener
  // that drops another task's last reference frees it only after this loop.
  auto snapshot = transfers_;
  std::vector<Ref<HttpTask>> keep;
  keep.reserve(snapshot.size());
  for (auto& t : snapshot)
    if (t->task) keep.emplace_back(t->task);
  for (auto& t : snapshot)
    if (t->task) t->task->deliver();
  pumping_ = false;
  keep.clear();
  updatePump();
}

}  // namespace platform
