// The loop-mixer catalog, the demo list and the files they point to, fetched as the app does.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "TestServer.h"
#include "server/Mp3Sniffer.h"

namespace {

// The tests start their own TestServer, fetch a list over HTTP, parse the XML with pugixml and
// check what it holds. Two of them then download the files that the list names and look for MP3
// data in the bodies. Catalog tracks are named relative to the baseURL element, so a link is put
// together as an absolute URL, and pathOf cuts it back to the path the client asks for. A child
// element that is missing reads as an empty string through text, so an absent field fails a check
// instead of crashing the test.
std::string text(const pugi::xml_node& n, const char* child) {
  return n.child(child).text().get();
}

// The path part of an absolute http URL on the test server.
std::string pathOf(const std::string& url, const std::string& base) {
  return url.rfind(base, 0) == 0 ? url.substr(base.size()) : url;
}

TEST(Catalog, ParsesIntoSongsWithPlayableTracks) {
  TestServer ts;
  ASSERT_TRUE(ts.started()) << ts.error();
  auto c = ts.client();
  auto res = c.Get("/xml/allLoopMixers.php?r=4711");  // the loader's random suffix is ignored
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(res->body.c_str()));
  const pugi::xml_node root = doc.document_element();
  const std::string baseURL = root.child("baseURL").text().get();
  EXPECT_EQ(baseURL, ts.server().baseUrl() + "/loops");

  int songs = 0;
  for (const pugi::xpath_node sn : root.select_nodes("//song")) {
    const pugi::xml_node song = sn.node();
    ++songs;
    EXPECT_FALSE(std::string(song.attribute("name").value()).empty());
    int tracks = 0;
    // The leading dot keeps the search below this song. A plain //track would start at the
    // document root and count the tracks of all songs against the limit of 4 to 6.
    for (const pugi::xpath_node tn : song.select_nodes(".//track")) {
      const pugi::xml_node t = tn.node();
      ++tracks;
      EXPECT_FALSE(text(t, "name").empty());
      // The fallbacks -1 and -2 lie outside the ranges checked below, so a missing or empty
      // element fails instead of passing as a valid 0.
      const double volume = t.child("volume").text().as_double(-1);
      const double pan = t.child("pan").text().as_double(-2);
      EXPECT_GE(volume, 0.0);
      EXPECT_LE(volume, 1.0);
      EXPECT_GE(pan, -1.0);
      EXPECT_LE(pan, 1.0);
      EXPECT_TRUE(text(t, "mute") == "true" || text(t, "mute") == "false");
      EXPECT_TRUE(text(t, "solo") == "true" || text(t, "solo") == "false");
      const std::string url = baseURL + "/" + text(t, "url");
      auto file = c.Get(pathOf(url, ts.server().baseUrl()));
      ASSERT_TRUE(file) << url;
      EXPECT_EQ(file->status, 200) << url;
      EXPECT_EQ(file->get_header_value("Content-Type"), "audio/mpeg");
      EXPECT_TRUE(kvserver::Mp3Sniffer::looksLikeMp3(file->body, file->body.size())) << url;
    }
    EXPECT_GE(tracks, 4);
    EXPECT_LE(tracks, 6);
  }
  // Without a minimum, an empty catalog would skip the loop and pass with nothing checked.
  EXPECT_GE(songs, 3);
}

TEST(Catalog, BaseUrlFollowsPublicUrlOrASaneHostHeader) {
  struct Case {
    std::string publicUrl, host, expected;
  };
  // A public URL decides first, and its trailing slash is not doubled before loops. Next comes a
  // well-formed Host header, and failing that the server's own address.
  const std::vector<Case> cases = {
      {"https://songs.example.org/", "", "https://songs.example.org/loops"},
      {"", "192.168.1.20:8080", "http://192.168.1.20:8080/loops"},
      {"", "[::1]:9000", "http://[::1]:9000/loops"},
      // Anything but host[:port] is not copied into the document.
      {"", "evil\"/><x a=\"", "BASE/loops"},
      {"", "a b", "BASE/loops"},
  };
  for (const Case& k : cases) {
    kvserver::ServerOptions o;
    o.publicUrl = k.publicUrl;
    TestServer ts(o);
    ASSERT_TRUE(ts.started());
    auto c = ts.client();
    httplib::Headers headers;
    // With an empty host the row adds no header, and httplib fills in Host by itself.
    if (!k.host.empty()) headers.emplace("Host", k.host);
    auto res = c.Get("/xml/allLoopMixers.php", headers);
    ASSERT_TRUE(res);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(res->body.c_str())) << k.host;
    std::string expected = k.expected;
    // The server's address is read once it runs, so the table writes BASE for it: substr(4) keeps
    // /loops, which is joined to the real address.
    if (expected.rfind("BASE", 0) == 0) expected = ts.server().baseUrl() + expected.substr(4);
    EXPECT_EQ(std::string(doc.document_element().child("baseURL").text().get()), expected)
        << k.host;
  }
}

TEST(DemoList, RecordsPointIntoTheMusicFolder) {
  TestServer ts;
  ASSERT_TRUE(ts.started());
  auto c = ts.client();
  auto res = c.Get("/xml/demoSongList.php");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(res->body.c_str()));
  int records = 0;
  for (const pugi::xpath_node rn : doc.select_nodes("//record")) {
    const pugi::xml_node r = rn.node();
    ++records;
    EXPECT_EQ(text(r, "from"), "kelvor");
    const pugi::xml_node track = r.child("track");
    EXPECT_FALSE(text(track, "artist").empty());
    EXPECT_FALSE(text(track, "songName").empty());
    auto song = c.Get("/musicFolder/" + text(track, "file"));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->status, 200) << text(track, "file");
    EXPECT_TRUE(kvserver::Mp3Sniffer::looksLikeMp3(song->body, song->body.size()));
  }
  EXPECT_GE(records, 4);
}

TEST(Catalog, MissingContentGivesEmptyListsNotAFailure) {
  kvserver::ServerOptions o;
  o.contentDir = "/nonexistent/kelvor-content";
  TestServer ts(o);
  ASSERT_TRUE(ts.started()) << ts.error();
  auto c = ts.client();
  auto catalog = c.Get("/xml/allLoopMixers.php");
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->status, 200);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(catalog->body.c_str()));
  EXPECT_TRUE(doc.select_nodes("//song").empty());
  // The base URL does not depend on the songs: it must be there even when the list is empty.
  EXPECT_FALSE(std::string(doc.document_element().child("baseURL").text().get()).empty());
  auto list = c.Get("/xml/demoSongList.php");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);
}

}  // namespace
