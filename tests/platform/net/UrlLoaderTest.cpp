/*
 * Sends GET, form and byte requests through UrlLoader and checks what the caller can read
 * afterwards: text or bytes on success, status and error body on refusal. Most tests go through
 * fetch(), which waits for the final event and hands back the loader, while the EventLog passed in
 * keeps the events. The echo route returns what the server decoded, so encoding is judged from the
 * receiving side.
 */
#include "NetFixture.h"
#include "platform/core/Ref.h"
#include "platform/net/UrlLoader.h"
#include "platform/system/Files.h"

namespace kvtest {
namespace {

using platform::Files;
using platform::HttpRequest;
using platform::make;
using platform::UrlLoader;

class UrlLoaderTest : public NetTest {
 protected:
  // Loads and returns the loader's events; the loader stays for inspection.
  platform::Ref<UrlLoader> fetch(const HttpRequest& request, EventLog& log) {
    auto loader = make<UrlLoader>();
    // Watching comes before load() so that the log has the events from the first one on. Its
    // listeners point at the caller's log, which must stay in place while the request runs.
    log.watch(*loader);
    loader->load(request);
    // An ASSERT would not compile here, because it returns without a value and this function
    // returns the loader.
    EXPECT_TRUE(pumpUntil([&] { return log.ended(); }));
    return loader;
  }
};

TEST_F(UrlLoaderTest, GetsTextAndBytes) {
  EventLog log;
  auto loader = fetch(HttpRequest::get(server_.url("/text")), log);
  EXPECT_EQ(log.types.back(), "complete");
  EXPECT_EQ(loader->text(), "<root>h\xC3\xA9llo</root>");

  EventLog log2;
  auto bytes = fetch(HttpRequest::get(server_.url("/big")), log2);
  EXPECT_EQ(log2.types.back(), "complete");
  EXPECT_EQ(bytes->data().size(), kBig);
  EXPECT_TRUE(std::string(bytes->data().begin(), bytes->data().end()) == payload(kBig));
}

TEST_F(UrlLoaderTest, PostsAFormThatTheServerDecodes) {
  EventLog log;
  // The password is made of characters that mean something in a form body. Sent unescaped, the &
  // would cut it after "a", the + would arrive as a space and %20 would be decoded into one.
  auto loader = fetch(HttpRequest::postForm(
                          server_.url("/echo"),
                          {{"name", "J\xC3\xBCrgen M"}, {"pass", "a&b=c+d%20"}, {"type", "login"}}),
                      log);
  ASSERT_EQ(log.types.back(), "complete");
  std::string answer = loader->text();
  EXPECT_NE(answer.find("type=application/x-www-form-urlencoded\n"), std::string::npos);
  EXPECT_NE(answer.find("\nname=J\xC3\xBCrgen M\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\npass=a&b=c+d%20\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\ntype=login\n"), std::string::npos) << answer;
}

TEST_F(UrlLoaderTest, PostsBytesWithTheirContentType) {
  // The length is given because the first byte is zero: without it the string would end there and
  // be empty.
  std::string body("\x00\xFF\x01mp3\r\n", 8);
  EventLog log;
  auto loader = fetch(HttpRequest::postBytes(server_.url("/echo?filename=a.mp3"),
                                             std::vector<std::uint8_t>(body.begin(), body.end()),
                                             "application/octet-stream"),
                      log);
  ASSERT_EQ(log.types.back(), "complete");
  std::string answer = loader->text();
  EXPECT_NE(answer.find("type=application/octet-stream\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("filename=a.mp3\n"), std::string::npos) << answer;
  // The echo route writes the body last, so everything after the 5 characters of "body=" must
  // match byte for byte, including the zero byte and the closing line break.
  EXPECT_EQ(answer.substr(answer.find("body=") + 5), body);
}

TEST_F(UrlLoaderTest, RefusedRequestsFailWithoutGoingOut) {
  struct Case {
    const char* name;
    HttpRequest request;
    int code;
  };
  // Only the first case gets an answer from the server, hence its 503. The others must fail with
  // code 0: a line break in a content type or address would otherwise end its line and start a
  // header of its own.
  const Case cases[] = {
      {"server busy", HttpRequest::postForm(server_.url("/fail"), {{"a", "b"}}), 503},
      {"post to a file address",
       HttpRequest::postBytes(Files::fileUrl(path("x")), {1, 2}, "application/octet-stream"), 0},
      {"header in the content type",
       HttpRequest::postBytes(server_.url("/echo"), {1}, "text/plain\r\nX-Evil: 1"), 0},
      {"line break in the address", HttpRequest::get(server_.url("/text\r\nX-Evil: 1")), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventLog log;
    auto loader = fetch(c.request, log);
    EXPECT_EQ(log.types.back(), "error");
    EXPECT_EQ(log.errorCode, c.code);
  }
  EXPECT_FALSE(Files::exists(path("x")));
}

TEST_F(UrlLoaderTest, RefusalsReachTheCallerWithStatusAndBody) {
  struct Case {
    const char* name;
    HttpRequest request;
    int status;
    std::string body;
  };
  // The /long-500 answer has 3145745 bytes, of which errorBody() keeps the first 65536. A refused
  // connection brings no answer at all, so its status is 0.
  const Case cases[] = {
      {"login locked out", HttpRequest::postForm(server_.url("/locked"), {{"user", "a"}}), 429,
       kLockedOut},
      {"upload too large",
       HttpRequest::postBytes(server_.url("/too-large"), {1, 2, 3}, "audio/mpeg"), 413, kTooLarge},
      {"not found", HttpRequest::get(server_.url("/missing")), 404, "not here"},
      {"no body", HttpRequest::get(server_.url("/empty-500")), 500, ""},
      {"long body, cut", HttpRequest::get(server_.url("/long-500")), 500,
       payload(kBig).substr(0, 64 * 1024)},
      {"connection refused", HttpRequest::get(refusedUrl()), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventLog log;
    auto loader = fetch(c.request, log);
    ASSERT_EQ(log.types.back(), "error");
    EXPECT_EQ(log.errorCode, c.status);
    EXPECT_EQ(loader->status(), c.status);
    // The long case holds 64 KB of binary data, so a failure prints only the first 80 bytes.
    EXPECT_TRUE(loader->errorBody() == c.body) << loader->errorBody().substr(0, 80);
    EXPECT_TRUE(loader->data().empty()) << "a refusal is not the data asked for";
    // The body of a refusal must not count as progress either, not even the one of several
    // megabytes.
    EXPECT_EQ(log.progress, 0);
  }

  // The same loader succeeding afterwards forgets the refusal.
  auto loader = make<UrlLoader>();
  EventLog log;
  log.watch(*loader);
  loader->load(HttpRequest::postForm(server_.url("/locked"), {}));
  ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
  ASSERT_EQ(loader->errorBody(), kLockedOut);
  loader->load(server_.url("/text"));
  // ended() is already true from the first request's error, so waiting on it would return before
  // the second request had run. The wait therefore asks for "complete" itself.
  ASSERT_TRUE(pumpUntil([&] { return log.types.back() == "complete"; }));
  EXPECT_EQ(loader->status(), 200);
  EXPECT_EQ(loader->errorBody(), "");
  EXPECT_EQ(loader->errorText(), "");
  EXPECT_EQ(loader->text(), "<root>h\xC3\xA9llo</root>");
}

TEST_F(UrlLoaderTest, ReadsAFileUrl) {
  // The bare % has to be escaped in the URL, or "%/c" would be read as a broken escape. The space
  // and the three-byte euro sign need the same care.
  std::string file = path("dossier \xE2\x82\xAC 100%/catalog.xml");
  ASSERT_TRUE(Files::createFolder(path("dossier \xE2\x82\xAC 100%")));
  ASSERT_TRUE(Files::writeText(file, "<catalog/>"));
  EventLog log;
  auto loader = fetch(HttpRequest::get(Files::fileUrl(file)), log);
  EXPECT_EQ(log.types, (std::vector<std::string>{"open", "progress", "complete"}));
  EXPECT_EQ(loader->text(), "<catalog/>");
  // A file has no HTTP status, so 0 also goes with success. Callers have to tell failure by the
  // event, not by this number.
  EXPECT_EQ(loader->status(), 0);
}

TEST_F(UrlLoaderTest, NoEventDuringTheCallThatStarts) {
  auto loader = make<UrlLoader>();
  EventLog log;
  log.watch(*loader);
  // No server is needed to refuse this scheme, yet the error must wait for a later turn of the
  // loop. A caller can thus finish its own setup after load() without being called back in the
  // middle of it.
  loader->load("gopher://127.0.0.1/");
  EXPECT_TRUE(log.types.empty());
  ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
  EXPECT_EQ(log.types, std::vector<std::string>{"error"});
}

}  // namespace
}  // namespace kvtest
