/*
 * Loads XML documents and sounds as two independent batches, each watched by its own timer. Load
 * handlers only mark entries done and raise the counters; the timer ticks compare those counters
 * with the list sizes and raise the completion events, so completion is reported on a tick and not
 * from the load itself. Callers add the loads first, then start the matching poll.
 */
#include "utils/Preloader.h"

#include <algorithm>

#include "platform/audio/Sound.h"
#include "platform/core/Log.h"
#include "platform/net/UrlLoader.h"
#include "platform/core/Ref.h"
#include "platform/core/ErrorEvent.h"

namespace utils {

using platform::Event;
using platform::Ref;

namespace {

// The event's own text wins; the fallback serves for events of another type and for error events
// with empty text.
std::string errorText(Event& e, const std::string& fallback) {
  auto* err = dynamic_cast<platform::ErrorEvent*>(&e);
  return err && !err->text.empty() ? err->text : fallback;
}

}  // namespace

Preloader::Preloader()
    : mediaPoll_(platform::make<platform::Timer>(kPollMs)),
      xmlPoll_(platform::make<platform::Timer>(kPollMs)) {
  pollSubs_.push_back(mediaPoll_->on(platform::Timer::TIMER, [this](Event&) { doMediaTick(); }));
  pollSubs_.push_back(xmlPoll_->on(platform::Timer::TIMER, [this](Event&) { doXMLTick(); }));
}

Preloader::~Preloader() {
  destroy();
}

void Preloader::_reset() {
  mediaPoll_->reset();
  xmlPoll_->reset();
  // The entries hold the handlers, so the earlier batch's loads stop counting here.
  media_.clear();
  // Counters must drop to 0 together with the lists, since the ticks compare the two.
  xmlList_.clear();
  mediaCompleted_ = 0;
  xmlCompleted_ = 0;
  percentage_ = 0;
}

void Preloader::loadXML(const std::string& address, std::optional<Variables> variables) {
  auto entry = std::make_unique<XMLEntry>();
  entry->loader = platform::make<platform::UrlLoader>();
  platform::UrlLoader* loader = entry->loader.get();
  // The handler may hold a plain pointer because the entry owns both the loader and this
  // subscription, and they go together.
  entry->subs.push_back(
      loader->on(platform::UrlLoader::COMPLETE, [this, loader](Event&) { doXMLComplete(loader); }));
  entry->subs.push_back(loader->on(platform::UrlLoader::ERROR, [this, loader](Event& e) {
    doXMLError("cannot load " + loader->url() + ": " + errorText(e, loader->errorText()));
  }));
  // The entry joins the list before the load starts, so that doXMLComplete can find it however
  // early the answer arrives.
  xmlList_.push_back(std::move(entry));
  loader->load(variables ? platform::HttpRequest::postForm(address, *variables)
                         : platform::HttpRequest::get(address));
}

void Preloader::_listenXML() {
  xmlPoll_->reset();
  xmlPoll_->start();
}

void Preloader::doXMLTick() {
  // An empty list counts as complete (0 < 0 is false), so requests must be in the list by the
  // first tick.
  if (xmlCompleted_ < static_cast<int>(xmlList_.size())) return;
  // Stopped before the event, so that a listener can start the next poll without having it stopped
  // afterwards.
  xmlPoll_->stop();
  dispatch(XML_LOAD_COMPLETE);
}

void Preloader::doXMLComplete(platform::UrlLoader* loader) {
  auto it = std::find_if(xmlList_.begin(), xmlList_.end(),
                         [loader](const auto& e) { return e->loader.get() == loader; });
  // An answer for an entry no longer listed, or already counted, must not raise the counter again.
  if (it == xmlList_.end() || (*it)->done) return;
  auto doc = std::make_unique<pugi::xml_document>();
  const std::string text = loader->text();
  pugi::xml_parse_result parsed = doc->load_buffer(text.data(), text.size());
  // The entry stays not done on this path: with 2 requests and 1 bad answer the counter stays at
  // 1, and 1 < 2 holds back the completion event.
  if (!parsed || !doc->document_element()) {
    doXMLError(loader->url() + " is not an XML document (" + parsed.description() + ")");
    return;
  }
  (*it)->doc = std::move(doc);
  (*it)->done = true;
  ++xmlCompleted_;
}

void Preloader::doXMLError(const std::string& text) {
  Ref<Preloader> keep(this);
  platform::Log::warn("Preloader: " + text);
  dispatchEvent(platform::ErrorEvent(text, 0, XML_LOAD_ERROR));
}

const pugi::xml_document& Preloader::xml() const {
  // Shared empty document, so the caller gets a valid reference even before the first request has
  // answered. A reference to a real document lasts until _reset() or destroy() empties the list.
  static const pugi::xml_document empty;
  if (xmlList_.empty() || !xmlList_.front()->doc) return empty;
  return *xmlList_.front()->doc;
}

Ref<platform::Sound> Preloader::loadSound(const std::string& address, Ref<platform::Sound> sound) {
  if (!sound) sound = platform::make<platform::Sound>();
  auto entry = std::make_unique<MediaEntry>();
  entry->sound = sound;
  platform::Sound* s = sound.get();
  entry->subs.push_back(s->on(Event::COMPLETE, [this, s](Event&) { doSoundComplete(s); }));
  entry->subs.push_back(s->on(platform::ErrorEvent::ERROR, [this, s, address](Event& e) {
    doSoundError(s, "cannot load " + address + ": " + errorText(e, "the sound did not load"));
  }));
  // Listed before loading starts, for the same reason as in loadXML.
  media_.push_back(std::move(entry));
  sound->load(address);
  return sound;
}

void Preloader::_listen() {
  mediaPoll_->reset();
  mediaPoll_->start();
}

void Preloader::doSoundComplete(platform::Sound* sound) {
  for (auto& e : media_) {
    // The done flag keeps a repeated completion from being counted twice.
    if (e->sound.get() == sound && !e->done) {
      e->done = true;
      ++mediaCompleted_;
      return;
    }
  }
}

void Preloader::doSoundError(platform::Sound* sound, const std::string& text) {
  // Dropped silently from the batch, which then completes with the sounds that worked.
  platform::Log::warn("Preloader: " + text);
  // Removal lowers the target of doMediaTick: of 3 sounds with 2 completed and 1 failed, 2 entries
  // remain and 2 < 2 no longer holds the batch back.
  auto it = std::find_if(media_.begin(), media_.end(),
                         [sound](const auto& e) { return e->sound.get() == sound; });
  if (it != media_.end()) media_.erase(it);
}

void Preloader::doMediaTick() {
  Ref<Preloader> keep(this);
  double total = 0, loaded = 0;
  for (const auto& e : media_) {
    total += static_cast<double>(e->sound->bytesTotal());
    loaded += static_cast<double>(e->sound->bytesLoaded());
  }
  // Weighted by bytes, not by sounds: 300 of 1000 plus 100 of 600 gives 400 / 1600 = 0.25. The
  // test avoids a division by zero while no sizes are known.
  percentage_ = loaded > 0 && total > 0 ? std::clamp(loaded / total, 0.0, 1.0) : 0.0;
  dispatch(LOAD_PROGRESS);
  // A listener may have reset or destroyed the loader.
  if (!mediaPoll_->running()) return;
  if (mediaCompleted_ < static_cast<int>(media_.size())) return;
  mediaPoll_->stop();
  dispatch(LOAD_COMPLETE);
}

void Preloader::destroy() {
  mediaPoll_->stop();
  xmlPoll_->stop();
  pollSubs_.clear();
  for (auto& e : xmlList_) e->subs.clear();
  xmlList_.clear();
  for (auto& e : media_) e->subs.clear();
}

}  // namespace utils
