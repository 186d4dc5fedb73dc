// Boxes librsvg measured are kept per symbol file: a warm load gives exactly the cold
// load's layout, a changed file is measured again, files that read other files are
// never kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "SymbolFixture.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

using SvgBoundsCaching = kvtest::SymbolTest;

std::string svg(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">" + body + "</svg>";
}

// Turned parts (measured in a second copy), text and curves with awkward numbers.
const std::string kDial = svg(R"svg(
  <g id="dial" transform="rotate(30 50 50)">
    <g id="needle"><rect x="45.1" y="10.3" width="9.7" height="40.2" fill="#f00"
      stroke="#000" stroke-width="1.3"/></g>
    <circle cx="50" cy="50" r="7.7" fill="#00f"/></g>
  <g id="label"><text x="10" y="90" font-family="Lato" font-size="11.3">Tempo</text></g>
  <g id="plain"><path d="M3.3 4.4 L20.1 7.7 Q 30 30 5 25 Z" fill="#0f0"/></g>)svg");

// Every number the layout took from measuring: placements and bounds of each object.
void layoutOf(DisplayObject& o, std::vector<double>& out) {
  Rect b = o.getBounds(&o);
  for (double v : {o.x(), o.y(), o.scaleX(), o.scaleY(), o.rotation(), b.x, b.y, b.width, b.height})
    out.push_back(v);
  if (auto* c = dynamic_cast<Container*>(&o))
    for (int i = 0; i < c->numChildren(); ++i) layoutOf(*c->getChildAt(i), out);
}

std::vector<double> layoutOf(const std::string& name) {
  std::vector<double> out;
  Ref<Symbol> s = SymbolLibrary::instance().create(name);
  if (s) layoutOf(*s, out);
  return out;
}

std::string bitsOf(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(u));
  return buf;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(SvgBoundsCaching, AWarmLoadLaysOutExactlyAsTheColdOne) {
  useFiles({{"Dial", kDial}});
  std::vector<double> cold = layoutOf("Dial");
  ASSERT_FALSE(cold.empty());
  ASSERT_TRUE(std::filesystem::exists(boundsFolder + "/Dial.bounds"));
  lib().clearCache();
  EXPECT_EQ(layoutOf("Dial"), cold);

  // Layouts snap boxes; the kept boxes themselves come back bit for bit.
  SvgBoundsCache& cache = SvgBoundsCache::instance();
  const std::vector<std::string> texts{"<svg/>"};
  const Rect odd{0.1 + 0.2, -1.0 / 3, 1e-300, 123456.789};
  cache.table("Odd", texts, {0, 0, 1, 1})->put("a x", odd);
  cache.table("Odd", texts, {0, 0, 1, 1})->put("a none", std::nullopt);
  cache.save(*cache.table("Odd", texts, {0, 0, 1, 1}));
  cache.forget();
  auto back = cache.table("Odd", texts, {0, 0, 1, 1});
  ASSERT_TRUE(back->find("a x") && *back->find("a x"));
  const Rect& r = **back->find("a x");
  EXPECT_TRUE(r.x == odd.x && r.y == odd.y && r.width == odd.width && r.height == odd.height);
  ASSERT_TRUE(back->find("a none"));
  EXPECT_FALSE(*back->find("a none"));
  EXPECT_FALSE(cache.table("Odd", texts, {0, 0, 1, 2})->find("a x"));  // another viewport
}

TEST_F(SvgBoundsCaching, TheKeptBoxesServeUntilTheFileChanges) {
  auto box = [](const char* width) {
    return svg(std::string("<g id=\"box\"><rect width=\"") + width +
               "\" height=\"10\" fill=\"#f00\"/></g>");
  };
  useFiles({{"Box", box("10")}});
  auto width = [&] {
    Ref<Symbol> s = lib().create("Box");
    return s ? s->getChildByName("box")->width() : -1.0;
  };
  EXPECT_EQ(width(), 10);
  const std::string file = boundsFolder + "/Box.bounds";

  // A warm load takes the box from the file: one written with another width shows it.
  std::string kept = readAll(file);
  size_t at = kept.find(bitsOf(10));
  ASSERT_NE(at, std::string::npos);
  std::string forged = kept;
  forged.replace(at, 16, bitsOf(33));
  std::ofstream(file) << forged;
  lib().clearCache();
  EXPECT_EQ(width(), 33);

  // Changing the art measures it again.
  std::ofstream(scratch + "/Box.svg") << box("20");
  lib().clearCache();
  EXPECT_EQ(width(), 20);

  // A file cut short (a crash while it was written) or damaged is not read: the box is
  // measured again and the file written anew.
  std::string good = readAll(file);
  std::string cut = good;
  cut.replace(cut.find(bitsOf(20)), 16, bitsOf(33));
  cut.resize(cut.rfind('\n', cut.size() - 2) + 1);  // without its last line
  for (const std::string& bad : {cut, good + "not a box\n"}) {
    std::ofstream(file) << bad;
    lib().clearCache();
    EXPECT_EQ(width(), 20);
    EXPECT_EQ(readAll(file), good);
  }
}

TEST_F(SvgBoundsCaching, ArtThatReadsOtherFilesIsAlwaysMeasured) {
  struct Case {
    const char* body;
    bool kept;
  } cases[] = {
      {R"svg(<g id="p"><image href="pic.png" width="10" height="10"/></g>)svg", false},
      {R"svg(<g id="p"><rect width="9" height="9" style="fill:url(other.svg#g)"/></g>)svg", false},
      {R"svg(<defs><linearGradient id="g"><stop offset="0" stop-color="#f00"/></linearGradient>
          </defs><g id="p"><rect width="9" height="9" style="fill:url(#g)"/>
          <use href="#p2"/></g><rect id="p2" width="1" height="1"/>)svg",
       true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.body);
    useFiles({{"Art", svg(c.body)}});
    ASSERT_TRUE(lib().create("Art"));
    EXPECT_EQ(std::filesystem::exists(boundsFolder + "/Art.bounds"), c.kept);
    std::filesystem::remove_all(boundsFolder);
  }
}

TEST_F(SvgBoundsCaching, LibrsvgRunsOneWorkerUnlessTheUserChoseOtherwise) {
  const char* before = std::getenv("RAYON_NUM_THREADS");
  std::string saved = before ? before : "";
  useFiles({{"Dial", kDial}});
  unsetenv("RAYON_NUM_THREADS");
  ASSERT_TRUE(lib().create("Dial"));
  ASSERT_NE(std::getenv("RAYON_NUM_THREADS"), nullptr);
  EXPECT_STREQ(std::getenv("RAYON_NUM_THREADS"), "1");

  setenv("RAYON_NUM_THREADS", "3", 1);
  lib().clearCache();
  ASSERT_TRUE(lib().create("Dial"));
  EXPECT_STREQ(std::getenv("RAYON_NUM_THREADS"), "3");
  if (before)
    setenv("RAYON_NUM_THREADS", saved.c_str(), 1);
  else
    setenv("RAYON_NUM_THREADS", "1", 1);
}

}  // namespace
}  // namespace platform
