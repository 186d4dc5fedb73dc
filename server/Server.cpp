/*
 * Builds the server from its parts and runs it on a background thread. start opens the database
 * and the stores on top of it, registers the routes, binds the port and leaves loading and serving
 * to thread_; stop takes all this down. Each request passes clientAddress before it is routed, and
 * the route lambdas then use the content library, the stores or the handler objects. These hold
 * references to the stores, so http_ has to go before the stores, and the stores before db_.
 * options_.log is called from the starting thread, thread_ and the workers, so it must cope with
 * concurrent calls.
 */
#include "server/Server.h"

#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "server/Acceptor.h"
#include "server/AccountHandlers.h"
#include "server/AccountStore.h"
#include "server/ContentLibrary.h"
#include "server/Database.h"
#include "server/HtmlPages.h"
#include "server/HttpServer.h"
#include "server/RequestLog.h"
#include "server/SafePath.h"
#include "server/StaticFiles.h"
#include "server/UploadHandler.h"
#include "server/UploadQuota.h"
#include "server/UploadStore.h"

namespace kvserver {

namespace {

constexpr const char* kXml = "text/xml; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";

bool isWildcard(const std::string& host) {
  return host.empty() || host == "0.0.0.0" || host == "::" || host == "[::]";
}

// Gives a host that can stand in a URL. A wildcard is only good for listening, so the loopback
// address replaces it; a bare IPv6 address gets brackets, "::1" becoming "[::1]", because its
// colons would run into the port's.
std::string hostForUrl(const std::string& host) {
  if (isWildcard(host)) return "127.0.0.1";
  if (host.find(':') != std::string::npos && host.front() != '[') return "[" + host + "]";
  return host;
}

// Our pages need no scripts and post only to ourselves.
void pageHeaders(httplib::Response& res) {
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Content-Security-Policy",
                 "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
}

// host[:port] with a DNS name, an IPv4 address or a bracketed IPv6 address, and nothing else.
bool plainHost(std::string_view h) {
  if (h.empty() || h.size() > 255) return false;
  size_t end = 0;
  if (h.front() == '[') {
    end = h.find(']');
    // `end < 2` refuses "[]", where the closing bracket is at index 1.
    if (end == std::string_view::npos || end < 2) return false;
    for (char c : h.substr(1, end - 1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    ++end;
  } else {
    while (end < h.size() &&
           (std::isalnum(static_cast<unsigned char>(h[end])) || h[end] == '.' || h[end] == '-')) {
      ++end;
    }
    if (end == 0) return false;
  }
  // `end` is now just past the host. For "myhost:8080" it is 6, h[6] must be the colon and "8080"
  // the port; "myhost:" fails on the empty port.
  if (end == h.size()) return true;
  const std::string_view port = h.substr(end + 1);
  return h[end] == ':' && !port.empty() && port.size() <= 5 &&
         std::all_of(port.begin(), port.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The one Range header a request has; several are as good as none.
std::string rangeOf(const httplib::Request& req) {
  return req.get_header_value_count(Acceptor::kRangeHeader) == 1
             ? req.get_header_value(Acceptor::kRangeHeader)
             : std::string();
}

void page(httplib::Response& res, const std::string& html) {
  pageHeaders(res);
  res.set_content(html, kHtml);
}

}  // namespace

Server::Server(ServerOptions options) : options_(std::move(options)) {}

Server::~Server() {
  stop();
}

// http_ stays set until stop, while serving_ turns false as soon as serve returns, so both are
// needed.
bool Server::running() const {
  return http_ && serving_;
}

std::string Server::baseUrl() const {
  return "http://" + hostForUrl(options_.host) + ":" + std::to_string(port_);
}

// The clock that the account store and the upload quota are given; options_.clock can replace it.
// Log lines use the system clock regardless.
int64_t Server::secondsNow() const {
  const auto t = options_.clock ? options_.clock() : std::chrono::system_clock::now();
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

void Server::log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

void Server::notice(const std::string& text) const {
  if (options_.log)
    options_.log(RequestLog::timestamp(std::chrono::system_clock::now()) + " " + text);
}

void Server::clientAddress(httplib::Request& req) const {
  // Anyone can send X-Forwarded-For, so it counts only when the connection itself comes from the
  // proxy. The comparison is of text, so the option must be written just as httplib reports the
  // address.
  if (options_.trustedProxy.empty() || req.remote_addr != options_.trustedProxy) return;
  // The proxy appends the address it saw; anything before that came from the client.
  const std::string forwarded = req.get_header_value("X-Forwarded-For");
  const size_t comma = forwarded.rfind(',');
  std::string last = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
  // A value of blanks only becomes empty here: the first erase removes everything, and in the
  // second npos + 1 wraps to 0.
  last.erase(0, last.find_first_not_of(" \t"));
  last.erase(last.find_last_not_of(" \t") + 1);
  const bool plain = !last.empty() && last.size() <= 45 &&
                     last.find_first_not_of("0123456789abcdefABCDEF.:") == std::string::npos;
  // If the value does not look like an address, the proxy's own address stays in the request.
  if (plain) req.remote_addr = last;
}

// Chooses the base of the links in the catalog: the configured public URL, then the Host header,
// then our own address. Slashes at the end are cut because the caller appends "/loops".
std::string Server::publicBase(const std::string& hostHeader) const {
  if (!options_.publicUrl.empty()) {
    std::string url = options_.publicUrl;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
  }
  // The Host the client used reaches us from where the client is; only a plain host[:port] is
  // taken, so the header cannot put anything else into the catalog.
  if (plainHost(hostHeader)) return "http://" + hostHeader;
  return baseUrl();
}

bool Server::start(std::string* error) {
  // A second start while the server exists changes nothing and reports success.
  if (http_) return true;
  // Undoes a partial start, with db_ last because the stores refer to it; parts not yet created
  // are simply null. http_ must be gone before this is called, as its routes refer to the stores.
  // Afterwards start can be tried again.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    accounts_.reset();
    uploads_.reset();
    quota_.reset();
    content_.reset();
    db_.reset();
    return false;
  };
  if (options_.dataDir.empty()) return fail("no data folder given");
  std::error_code ec;
  std::filesystem::create_directories(options_.dataDir, ec);
  if (ec) return fail("cannot create " + options_.dataDir.string() + ": " + ec.message());
  ::chmod(options_.dataDir.c_str(), 0700);

  std::string why;
  db_ = std::make_unique<Database>();
  if (!db_->open(options_.dataDir / "kelvor-server.sqlite3", &why)) return fail(why);
  AccountStore::Settings accountSettings;
  accountSettings.limits = options_.loginLimits;
  accountSettings.sessionLifetime = options_.sessionLifetime;
  accountSettings.hashingRuns = options_.passwordWorkers;
  accountSettings.hashingWaits = options_.passwordQueue;
  accountSettings.onWork = options_.onPasswordWork;
  // The callback keeps `this`, as do the quota's and the routes', so the Server must outlive those
  // parts.
  accountSettings.now = [this] { return secondsNow(); };
  accounts_ = std::make_unique<AccountStore>(*db_, std::move(accountSettings));
  if (!accounts_->init(&why)) return fail(why);
  uploads_ = std::make_unique<UploadStore>(*db_, options_.dataDir / "uploads");
  if (!uploads_->init(&why)) return fail(why);
  // Widened to 64 bits before multiplying: 4096 MiB is already 2^32 bytes.
  quota_ = std::make_unique<UploadQuota>(
      *db_, static_cast<uint64_t>(options_.uploadQuotaMiBPerHour) * 1024 * 1024,
      [this] { return secondsNow(); });
  if (!quota_->init(&why)) return fail(why);
  content_ = std::make_unique<ContentLibrary>();

  HttpServer::Limits limits;
  // The counts are raised to at least 1, because a server without connections or workers could not
  // answer anything. Keep-alive may be 0.
  limits.front.maxConnections = std::max<size_t>(options_.maxConnections, 1);
  limits.front.requestTime = std::chrono::seconds(std::max(options_.requestSeconds, 1));
  limits.front.keepAlive = std::chrono::seconds(std::max(options_.keepAliveSeconds, 0));
  limits.budget.base = limits.front.requestTime;
  limits.workers = std::max<size_t>(options_.workerThreads, 1);
  // A quarter of the workers may read large bodies at once: 16 workers give 4, and 3 give 1 rather
  // than 0.
  limits.streamingBodies = std::max<size_t>(limits.workers / 4, 1);
  http_ = std::make_unique<HttpServer>(limits);
  // Needs the stores to exist, since the handlers made there take references to them, and comes
  // before bind so that no client is taken without routes.
  routes();
  const int port = http_->bind(options_.host, options_.port, &why);
  if (port < 0) {
    http_.reset();
    return fail("cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " +
                why);
  }
  // The port that bind reports, not the one asked for; baseUrl is built from it.
  port_ = port;
  // Set before the thread starts, so running() is true when start returns and the `false` at the
  // thread's end cannot be overwritten.
  serving_ = true;
  // Nothing below fails the start, so it need not hold up the caller. Requests are only taken
  // from the socket's queue once it is done, so none sees half-loaded content or loses its
  // upload to the clean-up.
  thread_ = std::thread([this] {
    uploads_->removeLeftovers();
    std::string problem;
    std::vector<std::string> notes;
    // Missing content is not fatal: accounts and uploads still work, the lists are just empty.
    if (!content_->load(options_.contentDir, &problem, &notes)) notice("warning: " + problem);
    for (const std::string& n : notes) notice("warning: " + n);
    http_->serve(
        [this](const std::string& ip, int status) {
          // Requests refused by the front door never reach the logger set in routes, so they are
          // logged here, with dashes for the method and path.
          if (options_.log) {
            log(RequestLog::line(std::chrono::system_clock::now(), ip, "-", "-", status, 0));
          }
        },
        [this](httplib::Request& req) { clientAddress(req); });
    serving_ = false;
  });
  notice("listening on " + baseUrl() + " (content " + options_.contentDir.string() + ", data " +
         options_.dataDir.string() + ")");
  return true;
}

// The order matters. shutdown makes serve return, also when it has not begun, and join then waits
// for loading and for requests in progress, which still use the stores. Only after that may http_
// and then the stores go. Calling this from a request handler would hang, because the join would
// wait for that handler's own worker. A second call does nothing.
void Server::stop() {
  if (!http_) return;
  http_->shutdown();
  if (thread_.joinable()) thread_.join();
  http_.reset();
  accounts_.reset();
  uploads_.reset();
  quota_.reset();
  content_.reset();
  db_.reset();
  port_ = 0;
}

void Server::routes() {
  httplib::Server& h = *http_;
  const uint64_t maxUpload = static_cast<uint64_t>(options_.maxUploadMiB) * 1024 * 1024;
  h.set_payload_max_length(static_cast<size_t>(maxUpload));
  h.set_keep_alive_timeout(options_.keepAliveSeconds);
  h.set_read_timeout(options_.requestSeconds);

  h.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (!options_.log) return;
    // A response sent through a content provider has an empty `body`; its size is in
    // content_length_ instead.
    log(RequestLog::line(std::chrono::system_clock::now(), req.remote_addr, req.method, req.path,
                         res.status, res.body.empty() ? res.content_length_ : res.body.size()));
  });
  h.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(HtmlPages::error(500, "The server failed on this request."), kHtml);
  });
  h.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // httplib calls this for error statuses, also when a handler has already written its answer;
    // such a body, like the 500 page above, is kept.
    if (!res.body.empty()) return;
    // This path answers in JSON, so a refusal for size gets the same form instead of an HTML page.
    if (req.path == "/php/uploadSong.php" && res.status == 413) {
      res.set_content(R"({"message":"The song is larger than this server accepts.","filename":""})",
                      "application/json");
      return;
    }
    const char* what = res.status == 404   ? "There is nothing at this address."
                       : res.status == 413 ? "The request is too large."
                                           : "The request could not be served.";
    res.set_content(HtmlPages::error(res.status, what), kHtml);
  });

  h.Get("/", [](const httplib::Request&, httplib::Response& res) { page(res, HtmlPages::home()); });
  h.Get("/brivvle", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/brivvle/", 301);
  });
  h.Get("/brivvle/",
        [](const httplib::Request&, httplib::Response& res) { page(res, HtmlPages::brivvle()); });

  h.Get(R"(/xml/allLoopMixers\.php)", [this](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    // Built for each request because the loop links are absolute and their base can depend on the
    // Host header the client sent.
    res.set_content(content_->catalogXml(publicBase(req.get_header_value("Host")) + "/loops"),
                    kXml);
  });
  h.Get(R"(/xml/demoSongList\.php)", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    const std::vector<ContentLibrary::Song> extra =
        options_.listUploads ? uploads_->list() : std::vector<ContentLibrary::Song>{};
    res.set_content(content_->demoListXml(extra), kXml);
  });
  h.Get(R"(/loops/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    // httplib matches routes against the decoded path, so the name has been percent-decoded once,
    // as SafePath expects.
    const auto file = SafePath::resolve(content_->loopDir(), req.matches[1].str());
    if (!file) {
      // Only the status is set; the error handler adds the page because the body is empty.
      res.status = 404;
      return;
    }
    StaticFiles::send(*file, rangeOf(req), res);
  });
  h.Get(R"(/musicFolder/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str();
    auto file = SafePath::resolve(content_->musicDir(), name);
    // A song in the music folder wins over an upload of the same name. With listUploads off,
    // uploads are neither listed nor served.
    if (!file && options_.listUploads) file = uploads_->fileOf(name);
    if (!file) {
      res.status = 404;
      return;
    }
    StaticFiles::send(*file, rangeOf(req), res);
  });

  // Shared because three routes use this one object and std::function needs copyable lambdas. It
  // lives as long as the routes do, so http_ must be destroyed before accounts_.
  auto accountHandlers = std::make_shared<AccountHandlers>(*accounts_, options_.loginLimits.window);
  h.Post(R"(/php/transLogin\.php)",
         [accountHandlers](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& body) {
           accountHandlers->login(req, res, body);
         });
  h.Get(R"(/register\.php)",
        [accountHandlers](const httplib::Request& req, httplib::Response& res) {
          accountHandlers->registrationPage(req, res);
          pageHeaders(res);
        });
  h.Post(R"(/register\.php)", [accountHandlers](const httplib::Request& req, httplib::Response& res,
                                                const httplib::ContentReader& body) {
    accountHandlers->registration(req, res, body);
    pageHeaders(res);
  });

  auto upload = std::make_shared<UploadHandler>(*uploads_, *quota_, maxUpload);
  // Taking a ContentReader keeps httplib from collecting the whole body in memory first; the
  // handler pulls it in pieces. It gets the same maxUpload as httplib's own payload limit.
  h.Post(R"(/php/uploadSong\.php)",
         [upload](const httplib::Request& req, httplib::Response& res,
                  const httplib::ContentReader& body) { upload->handle(req, res, body); });
}

}  // namespace kvserver
