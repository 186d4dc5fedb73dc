/*
 * Loads a catalog document and a batch of sounds along two separate paths that share the base
 * address and the error event. For a batch, the sounds' handlers only change the counts; the poll
 * compares them in doTick() and schedules the completion. The order is resetPreloader() for a new
 * batch, loadSound() for each track, then listen().
 */
#include "assets/Preloader.h"

#include <algorithm>
#include <random>

#include "assets/KVEvent.h"
#include "platform/audio/Sound.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/net/UrlLoader.h"

namespace assets {

using platform::Event;
using platform::Ref;

namespace {

int cacheBuster() {
  static std::mt19937 random{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 9999)(random);
}

std::string errorText(Event& e, const std::string& fallback) {
  auto* err = dynamic_cast<platform::ErrorEvent*>(&e);
  return err && !err->text.empty() ? err->text : fallback;
}

}  // namespace

Preloader::Preloader()
    : xml_(std::make_unique<pugi::xml_document>()),
      poll_(platform::make<platform::Timer>(kPollMs)) {
  pollSub_ = poll_->on(platform::Timer::TIMER, [this](Event&) { doTick(); });
}

Preloader::~Preloader() {
  destroy();
}

void Preloader::resetPreloader() {
  // Dropping the handlers is what makes the earlier batch's loads stop counting.
  soundSubs_.clear();
  sounds_.clear();
  started_ = 0;
  completed_ = 0;
  percentage_ = 0;
  poll_->reset();
  completeDelay_.cancel();
}

void Preloader::loadXML(const std::string& address) {
  xmlSubs_.clear();
  xmlLoader_ = nullptr;  // the last reference: its transfer ends with it
  xmlExpected_ = 1;
  // An address that already has a query (a catalog script's arguments) takes the suffix
  // as one more argument.
  const std::string base = baseDir + address;
  // "songs.xml" becomes "songs.xml?r=57", and "list?id=3" becomes "list?id=3&r=57".
  const char* joiner = base.find('?') == std::string::npos ? "?r=" : "&r=";
  const std::string url = base + joiner + std::to_string(cacheBuster());
  xmlLoader_ = platform::make<platform::UrlLoader>();
  platform::UrlLoader* loader = xmlLoader_.get();
  xmlSubs_.push_back(
      loader->on(platform::UrlLoader::COMPLETE, [this](Event&) { doXMLComplete(); }));
  xmlSubs_.push_back(loader->on(platform::UrlLoader::ERROR, [this, loader](Event& e) {
    raiseError("cannot load " + loader->url() + ": " + errorText(e, loader->errorText()));
  }));
  loader->load(url);
}

void Preloader::doXMLComplete() {
  Ref<Preloader> keep(this);
  // Parsed into a fresh document, so a failed load leaves xml() with the last good one.
  auto doc = std::make_unique<pugi::xml_document>();
  const std::string text = xmlLoader_->text();
  pugi::xml_parse_result parsed = doc->load_buffer(text.data(), text.size());
  if (!parsed || !doc->document_element()) {
    raiseError(xmlLoader_->url() + " is not an XML document (" + parsed.description() + ")");
    return;
  }
  xml_ = std::move(doc);
  ++xmlCompleted_;
  // loadXML() sets the expected count to 1 but the completed count keeps growing, so a second
  // document makes 2 against 1 and raises nothing, though xml() already holds it.
  if (xmlCompleted_ == xmlExpected_) dispatch(XML_LOAD_COMPLETE);
}

Ref<platform::Sound> Preloader::loadSound(const std::string& address, Ref<platform::Sound> sound) {
  if (!sound) sound = platform::make<platform::Sound>();
  // Counted before the load begins, so that a failure raised during load() has something to take
  // back.
  ++started_;
  const std::string url = baseDir + address;
  platform::Sound* s = sound.get();
  soundSubs_.push_back(s->on(Event::COMPLETE, [this](Event&) { ++completed_; }));
  soundSubs_.push_back(s->on(platform::ErrorEvent::ERROR, [this, url](Event& e) {
    // It will never complete, so it must not hold the batch back.
    --started_;
    raiseError("cannot load " + url + ": " + errorText(e, "the sound did not load"));
  }));
  sounds_.push_back(sound);
  sound->load(url);
  return sound;
}

// Start the sounds before the first tick: a batch with none started has 0 completed of 0 and
// counts as complete.
void Preloader::listen() {
  poll_->reset();
  poll_->start();
}

void Preloader::stopListening() {
  poll_->stop();
}

// The returned pointers own nothing; they rely on sounds_ holding the sounds, which lasts until
// resetPreloader() or the end of this object.
std::vector<platform::Sound*> Preloader::abandonLoading() {
  std::vector<platform::Sound*> out;
  for (const auto& s : sounds_) {
    if (!s->isLoading()) continue;
    s->close();
    --started_;
    out.push_back(s.get());
  }
  // Judges the batch now instead of at the next poll; without a running poll no completion is
  // raised.
  if (!out.empty() && poll_->running()) doTick();
  return out;
}

double Preloader::bytesLoaded() const {
  double loaded = 0;
  for (const auto& s : sounds_) loaded += static_cast<double>(s->bytesLoaded());
  return loaded;
}

double Preloader::bytesTotal() const {
  double total = 0;
  for (const auto& s : sounds_) total += static_cast<double>(s->bytesTotal());
  return total;
}

void Preloader::doTick() {
  double total = 0, loaded = 0;
  for (const auto& s : sounds_) {
    total += static_cast<double>(s->bytesTotal());
    loaded += static_cast<double>(s->bytesLoaded());
  }
  // Weighted by size: 1 MB of 4 and 1 MB of 1 give 2 / 5 = 0.4. A sound with an unannounced total
  // adds only to loaded, which could pass 1 without the clamp.
  percentage_ = total > 0 ? std::clamp(loaded / total, 0.0, 1.0) : 0.0;
  // Failed and abandoned sounds have left started_: of 3 sounds with one failed, 2 completed are
  // enough.
  if (completed_ >= started_) {
    // Stopped here so that the completion is scheduled once and not again at each tick.
    stopListening();
    completeDelay_ = platform::Delay(kCompleteDelayMs, [this] {
      Ref<Preloader> keep(this);
      dispatch(LOAD_COMPLETE);
    });
  }
}

void Preloader::raiseError(const std::string& message) {
  // A listener may drop the last reference to this loader while the event is being raised.
  Ref<Preloader> keep(this);
  platform::Log::warn("Preloader: " + message);
  dispatchEvent(KVEvent(KVEvent::ERROR, message));
}

// Sounds are not closed and stay in sounds_; only their handlers go, so they can finish loading
// unheard by this object.
void Preloader::destroy() {
  poll_->stop();
  completeDelay_.cancel();
  xmlSubs_.clear();
  xmlLoader_ = nullptr;
  soundSubs_.clear();
}

}  // namespace assets
