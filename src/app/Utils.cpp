/*
 * Supplies helpers that mostly take a display object, field or string, compute from its present
 * size or text, and write back through setters or return a new value. Colour strings go through
 * colorValue(), text rewriting builds on replaceAll(), and the random helpers all draw from
 * random(). Unreadable input shows in the result: 0 for a colour, NaN for a number, nullopt for a
 * date, an empty document for XML. Two things here outlive a call: the load parameters, held by
 * the current runtime, and the random engine, shared by the whole process.
 */
#include "Utils.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <random>

#include "UtilsAirBase.h"
#include "objects/KVClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SoundChannel.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/text/TextField.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

using namespace platform;

namespace {
struct LoadParameters {
  std::map<std::string, std::string> values;
};
std::map<std::string, std::string>& loadParameters() {
  return Runtime::current().get<LoadParameters>().values;
}

// A fixed ASCII set, so getXMLNum() and trim() do not depend on the locale and a negative char
// needs no cast.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives (-1 - 399) / 400 = -1, which keeps yoe within 0
  // to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 0 for 1 March, and (153 * 11 + 2) / 5 + 28 = 365 for 29 February.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days separate 0000-03-01 from 1970-01-01. For
  // 1970-01-01 itself, era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// m indexes the table, so it must be 1 to 12. February has 28 days in 1900 but 29 in 2000.
unsigned daysInMonth(long long y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

// Replaces the first occurrence only.
std::string replaceFirst(std::string s, const std::string& find, const std::string& with) {
  auto p = s.find(find);
  if (p != std::string::npos) s.replace(p, find.size(), with);
  return s;
}
}  // namespace

// ---- Scaling

int Utils::fontSizeConversion(double n) {
  double s = scaleMultiplier;
  return static_cast<int>(std::floor(FontSizeScaleMultiplier * n * s * (1 + (s - 1)) + 0.5));
}

// ---- Device services

std::string Utils::getStoredValue(const std::string& key) {
  return UtilsAirBase::instance().getStoredValue(key);
}
void Utils::setStoredValue(const std::string& key, const std::string& value) {
  UtilsAirBase::instance().setStoredValue(key, value);
}
std::string Utils::appVersion() {
  return UtilsAirBase::instance().appVersion();
}
std::string Utils::uniqid() {
  return UtilsAirBase::instance().uniqid();
}
std::string Utils::device() {
  return UtilsAirBase::instance().device();
}
std::string Utils::getFileURL(const std::string& name) {
  return UtilsAirBase::instance().getLocalFileURL(name);
}

// ---- Text

std::uint32_t Utils::colorValue(const std::string& hex) {
  std::string_view v(hex);
  if (!v.empty() && v[0] == '#') v.remove_prefix(1);
  if (v.size() > 1 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v.remove_prefix(2);
  std::uint32_t rgb = 0;
  // Reading stops at the first character that is no hex digit, so "ff0000;" still gives 0xff0000.
  // No digit at all, or a value beyond 32 bits, gives 0. The mask below drops a leading alpha
  // byte: "80ff0000" becomes 0xff0000.
  auto r = std::from_chars(v.data(), v.data() + v.size(), rgb, 16);
  if (r.ec != std::errc()) return 0;
  return rgb & 0xffffff;
}

Ref<TextField> Utils::tf(double size, const std::string& colour, const std::string& align) {
  auto field = make<TextField>();
  TextFormat f("Lato", size, colorValue(colour));
  if (align == "center") f.align = TextFormatAlign::Center;
  field->setDefaultTextFormat(f);
  field->setAutoSize(align == "center"  ? TextFieldAutoSize::Center
                     : align == "right" ? TextFieldAutoSize::Right
                                        : TextFieldAutoSize::Left);
  field->setMultiline(false);
  field->setSelectable(false);
  return field;
}

std::string Utils::htmlText(const std::string& text, bool convertLineBreaks) {
  std::string s = text;
  // Tags match in lower case only. "<b>" cannot match inside "<bi>", since the bracket is part of
  // the search, so the order of these calls is free.
  s = replaceAll(s, "<b>", "<font face=\"Lato Bold\">");
  s = replaceAll(s, "</b>", "</font>");
  s = replaceAll(s, "<i>", "<font face=\"Lato Italic\">");
  s = replaceAll(s, "</i>", "</font>");
  s = replaceAll(s, "<bi>", "<font face=\"Lato Bold Italic\">");
  s = replaceAll(s, "</bi>", "</font>");
  if (convertLineBreaks) s = replaceAll(s, "\r\n", "<br>");
  return s;
}

void Utils::formatText(TextField& field, const std::string& colour) {
  // The renderer always draws text anti-aliased on the pixel grid.
  field.setTextColor(colorValue(colour));
  field.setWordWrap(true);
}

namespace {
void applyStyle(TextField& field, bool bold, bool italic) {
  TextFormat f;
  f.font = bold && italic ? "Lato Bold Italic"
           : bold         ? "Lato Bold"
           : italic       ? "Lato Italic"
                          : "Lato";
  f.bold = bold;
  f.italic = italic;
  field.setTextFormat(f);
  field.setDefaultTextFormat(f);
}
}  // namespace

void Utils::tfBold(TextField& field) {
  applyStyle(field, true, false);
}
void Utils::tfItalic(TextField& field) {
  applyStyle(field, false, true);
}
void Utils::tfNormal(TextField& field) {
  applyStyle(field, false, false);
}

void Utils::textfieldColor(TextField& field, const std::string& colour) {
  field.setTextColor(colorValue(colour));
}

void Utils::fontSize(TextField& field, double size) {
  TextFormat f;
  f.size = size;
  field.setTextFormat(f);
  field.setDefaultTextFormat(f);
}

void Utils::tfColor(TextField& field, const std::string& colour) {
  field.setTextColor(colorValue(colour));
}

void Utils::addTextOutline(DisplayObject& field, const std::string& colour, double thickness) {
  GlowFilter g;
  g.color = colorValue(colour);
  g.alpha = 1;
  g.blurX = g.blurY = thickness;
  g.strength = 999;
  g.inner = false;
  g.knockout = false;
  field.setFilters({g});
}

// ---- Layout and display

Ref<KVClip> Utils::fill(const std::string& colour) {
  auto clip = make<KVClip>();
  clip->graphics().beginFill(colorValue(colour));
  clip->graphics().drawRect(0, 0, 100, 100);
  clip->graphics().endFill();
  return clip;
}

void Utils::bestFit(DisplayObject& o, double w, double h, bool centre) {
  double W = o.width(), H = o.height();
  // Nothing drawn has no aspect ratio to keep.
  if (W > 0 && H > 0 && w > 0 && h > 0) {
    // The left side is the object's aspect ratio divided by the box's, the right side its inverse;
    // left is smaller when the object is the narrower one, and then height is the limit. A 200 x
    // 100 object in a 100 x 100 box compares 2 with 0.5, so width is set to 100 and height to 50.
    if (W * h / H / w < H * w / W / h) {
      o.setHeight(h);
      o.setWidth(W * h / H);
    } else {
      o.setWidth(w);
      o.setHeight(H * w / W);
    }
  }
  if (centre) centerMC(o, w, h);
}

void Utils::crop(DisplayObject& o, double w, double h, bool centre) {
  double W = o.width(), H = o.height();
  if (W > 0 && H > 0) {
    // w * H / W is the height the object would have at width w. If that falls short of h, height
    // must lead instead: 200 x 100 over 100 x 100 would be only 50 high, so it stays 200 x 100,
    // and centring puts x at -50.
    if (w * H / W < h) {
      o.setHeight(h);
      o.setWidth(h * W / H);
    } else {
      o.setWidth(w);
      o.setHeight(w * H / W);
    }
  }
  if (centre) centerMC(o, w, h);
}

void Utils::centerMC(DisplayObject& o, double w, double h) {
  if (w != 0) o.setX(w / 2 - o.width() / 2);
  if (h != 0) o.setY(h / 2 - o.height() / 2);
}

void Utils::scaleToWidth(DisplayObject& o, double w) {
  // Rotation and scale are cleared so that W and H are the natural, upright size; the rotation is
  // put back at the end.
  double rotation = o.rotation();
  o.setRotation(0);
  o.setScale(1);
  double W = o.width(), H = o.height();
  if (W > 0 && H > 0) {
    // After a quarter turn the upright height is what spans the screen's width, so height gets w:
    // a 200 x 100 object and w = 50 give 100 x 50 before turning.
    if (rotation == 90) {
      o.setWidth(w * W / H);
      o.setHeight(w);
    } else {
      o.setWidth(w);
      o.setHeight(w * H / W);
    }
  }
  o.setRotation(rotation);
}

void Utils::scaleToHeight(DisplayObject& o, double h) {
  double rotation = o.rotation();
  o.setRotation(0);
  o.setScale(1);
  double W = o.width(), H = o.height();
  if (W > 0 && H > 0) {
    o.setHeight(h);
    o.setWidth(h * W / H);
  }
  o.setRotation(rotation);
}

void Utils::pictureAlignment(DisplayObject& o, const std::map<std::string, std::string>& settings) {
  auto number = [&](const char* key) -> std::optional<double> {
    auto it = settings.find(key);
    if (it == settings.end() || it->second.empty()) return std::nullopt;
    // from_chars also reads "inf" and "nan", so the check below asks for a finite value, not just
    // a parsed one.
    double v = getXMLNum(it->second);
    // A damaged record leaves the picture where it is rather than at NaN.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
  };
  if (auto s = number("scale")) o.setScale(*s / 100);
  if (auto x = number("xOffset")) o.setX(*x);
  if (auto y = number("yOffset")) o.setY(*y);
}

void Utils::removeAllChildren(Container* c) {
  if (!c) return;
  while (c->numChildren() > 0) c->removeChildAt(0);
}

Ref<Symbol> Utils::getAsset(const std::string& name) {
  return SymbolLibrary::instance().create(name);
}

// ---- Colour

void Utils::mcColor(DisplayObject& o, const std::string& colour) {
  // mcColor(), mcTint() and mcBrightness() each build a transform without reading the present one,
  // so their effects do not add up.
  o.setColorTransform(ColorTransform::solid(colorValue(colour)));
}

void Utils::mcTint(DisplayObject& o, const std::string& colour, double amount) {
  o.setColorTransform(ColorTransform::tint(colorValue(colour), amount));
}

void Utils::mcBrightness(DisplayObject& o, double brightness) {
  o.setColorTransform(ColorTransform::brightness(brightness));
}

// ---- Sound

void Utils::setVolume(SoundChannel* channel, double volume) {
  if (channel) channel->setVolume(volume);
}

void Utils::setPan(SoundChannel* channel, double pan) {
  if (channel) channel->setPan(pan);
}

void Utils::setMasterVolume(double volume) {
  AudioEngine::instance().setMasterVolume(volume);
}

// ---- Data and text

double Utils::getDistance(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

double Utils::getXMLNum(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && isSpace(text[b])) ++b;
  while (e > b && isSpace(text[e - 1])) --e;
  if (b == e) return 0;
  const char* first = text.data() + b;
  const char* last = text.data() + e;
  // from_chars accepts a minus sign but no plus sign.
  if (*first == '+') ++first;
  double v = 0;
  auto r = std::from_chars(first, last, v);
  // Leftover text, as in "12px", and a value outside double's range, as in "1e999", both count as
  // no number.
  if (r.ec != std::errc() || r.ptr != last) return std::nan("");
  return v;
}

double Utils::random() {
  static std::mt19937_64 engine{std::random_device{}()};
  // The top 53 bits, as many as a double holds exactly, are scaled by 2^-53, so the largest result
  // is 1 - 2^-53 and never 1.
  return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

int Utils::randomInt(int lo, int hi) {
  // The double keeps hi - lo + 1 from overflowing int. For 1 to 6, a draw of 0.99 gives 5.94 + 1 =
  // 6.94, hence 6; flooring after adding lo keeps negative ranges even as well.
  return static_cast<int>(std::floor(random() * (double(hi) - lo + 1)) + lo);
}

double Utils::randomFloat(double lo, double hi) {
  return random() * (hi - lo + 1) + lo;
}

std::vector<int> Utils::shuffle(int n) {
  std::vector<int> pool, out;
  if (n <= 0) return out;
  pool.reserve(n);
  out.reserve(n);
  for (int i = 0; i < n; ++i) pool.push_back(i);
  while (!pool.empty()) {
    // random() stays below 1, so pick is a valid index. From {0, 1, 2} a draw of 0.5 takes 1 and
    // leaves {0, 2}; removing each pick rules out repeats.
    auto pick = static_cast<std::size_t>(std::floor(random() * pool.size()));
    out.push_back(pool[pick]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  return out;
}

std::unique_ptr<pugi::xml_document> Utils::xmlResult(const std::string& text,
                                                     pugi::xml_parse_result* status) {
  // Each `xmlns=` (any case), the characters up to a double quote, then a quoted text.
  static const std::string kMark = "xmlns=";
  std::string s;
  s.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool mark = text.size() - i >= kMark.size();
    for (std::size_t k = 0; mark && k < kMark.size(); ++k)
      mark = std::tolower(static_cast<unsigned char>(text[i + k])) == kMark[k];
    if (mark) {
      std::size_t open = text.find('"', i + kMark.size());
      std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
      if (close != std::string::npos) {
        // Continues after the closing quote: <a xmlns="u" b="1"> loses just the declaration. A
        // prefixed one, xmlns:x="u", stays, as a colon follows "xmlns" there.
        i = close + 1;
        continue;
      }
      // Fewer than two quotes are left, so no later mark can match either: searching
      // again for each one would make a long run of them quadratic.
      s.append(text, i, std::string::npos);
      break;
    }
    s += text[i++];
  }
  auto doc = std::make_unique<pugi::xml_document>();
  // load_buffer() parses its own copy, so the document does not depend on s once this returns.
  pugi::xml_parse_result r = doc->load_buffer(s.data(), s.size());
  // Half a document is worse than none: callers see an empty one.
  if (!r) doc->reset();
  if (status) *status = r;
  return doc;
}

// A carriage return counts as white space, so CR LF comes out as LF: "  a \r\n b" becomes "a\nb".
std::string Utils::trim(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    std::size_t stop = end == std::string::npos ? text.size() : end;
    std::size_t b = start, e = stop;
    while (b < e && isSpace(text[b])) ++b;
    while (e > b && isSpace(text[e - 1])) --e;
    out.append(text, b, e - b);
    if (end == std::string::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string Utils::strToVar(const std::string& text) {
  std::string out;
  for (char c : text)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
  return out;
}

std::optional<std::time_t> Utils::isoToDate(const std::string& text) {
  // "2024-03-05T06:07:08Z" becomes "2024/03/05 06:07:08 GMT-0000". The dashes have to go first, or
  // the one in "GMT-0000" would be changed too.
  std::string s = replaceAll(text, "-", "/");
  s = replaceFirst(s, "T", " ");
  s = replaceFirst(s, "Z", " GMT-0000");
  // sscanf returns 6 even when the text after the seconds does not match, and %n is not counted.
  // used then keeps its -1; with extra text at the end it is less than the length. Either way the
  // date is refused.
  int y, mo, d, h, mi, sec, used = -1;
  if (std::sscanf(s.c_str(), "%4d/%2d/%2d %2d:%2d:%2d GMT-0000%n", &y, &mo, &d, &h, &mi, &sec,
                  &used) != 6 ||
      used != static_cast<int>(s.size()))
    return std::nullopt;
  // The month is tested before daysInMonth() uses it. Signs are refused here, since %2d would read
  // them, and so is a leap second, 60.
  if (mo < 1 || mo > 12 || d < 1 || d > static_cast<int>(daysInMonth(y, mo)) || h < 0 || h > 23 ||
      mi < 0 || mi > 59 || sec < 0 || sec > 59)
    return std::nullopt;
  long long days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  return static_cast<std::time_t>(days * 86400 + h * 3600 + mi * 60 + sec);
}

std::string Utils::fileExtension(const std::string& name) {
  auto dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string Utils::replaceAll(const std::string& text, const std::string& search,
                              const std::string& replacement) {
  // An empty search would be found at pos each time without moving on, and the loop would never
  // end.
  if (search.empty()) return text;
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = text.find(search, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += replacement;
    pos = hit + search.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string Utils::cdata(const std::string& text) {
  // "]]>" would end the section early, so it is split over two: "a]]>b" becomes
  // "<![CDATA[a]]]]><![CDATA[>b]]>".
  return "<![CDATA[" + replaceAll(text, "]]>", "]]]]><![CDATA[>") + "]]>";
}

std::string Utils::getLoadParameter(const std::string& name, Stage*) {
  auto& p = loadParameters();
  auto it = p.find(name);
  return it == p.end() ? "" : it->second;
}

void Utils::setLoadParameters(std::map<std::string, std::string> parameters) {
  // Replaces the whole set; names from an earlier call do not remain.
  loadParameters() = std::move(parameters);
}

std::string Utils::mobileDeviceType(int width, int height, const std::string& fallback) {
  auto pair = [&](int a, int b) {
    return (width == a && height == b) || (width == b && height == a);
  };
  // One matching side is enough here, whereas pair() needs both, in either orientation. The first
  // match wins, so 750 x 1472 gives "iPhone6".
  auto either = [&](int v) { return width == v || height == v; };
  if (pair(640, 960)) return "iPhone4";
  if (pair(640, 1136)) return "iPhone5";
  if (either(750) || either(1334)) return "iPhone6";
  if (either(828) || either(1472)) return "iPhone6+";
  return fallback;
}
