#pragma once
// The loop mixer's loader: one XML document at a time (the catalog) and a batch of MP3
// sounds (a song's tracks).
//
//   loader_ = make<assets::Preloader>();
//   subs_.push_back(loader_->on(assets::Preloader::LOAD_COMPLETE, [this](Event&) { ... }));
//   subs_.push_back(loader_->on(KVEvent::ERROR, [this](Event&) { ... }));
//   track = loader_->loadSound(url);
//   loader_->listen();
//
// The batch is polled every 50 ms; once every started sound has completed, "loadComplete"
// follows 500 ms later. A failed sound no longer holds the batch back. Every failed load
// (XML included) raises a KVEvent "error" whose message says what went wrong.
//
// "xmlLoadComplete" comes for the first XML load of an instance only: make a new loader for
// every catalog load.

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/core/Timer.h"

namespace platform {
class Sound;
class UrlLoader;
}  // namespace platform

namespace assets {

class Preloader : public platform::EventDispatcher {
 public:
  static constexpr const char* LOAD_COMPLETE = "loadComplete";
  static constexpr const char* XML_LOAD_COMPLETE = "xmlLoadComplete";
  static constexpr double kPollMs = 50;
  static constexpr double kCompleteDelayMs = 500;

  // Put in front of every address.
  static inline std::string baseDir;

  Preloader();
  ~Preloader() override;

  // A new batch: counts and lists emptied, percentage 0. Sounds of the earlier batch may
  // load on, but they no longer count or raise anything, and a completion still pending
  // for that batch is called off.
  void resetPreloader();

  // Loads the text at baseDir + address + "?r=" + 0..9999 ("&r=" when the address already
  // has a query), so no cache in between answers with an old copy. Drops the XML load
  // before it.
  void loadXML(const std::string& address);
  // Starts loading the MP3 at baseDir + address into sound (a new one when null) and
  // returns it at once; it plays what has arrived.
  platform::Ref<platform::Sound> loadSound(const std::string& address,
                                           platform::Ref<platform::Sound> sound = nullptr);

  // (Re)starts the 50 ms poll of the batch.
  void listen();
  // Stop the poll; loads already started go on.
  void stopListening();
  void stopLoading() { stopListening(); }

  // Gives up on every sound of the batch still loading: each is closed (what arrived of it
  // stays) and the batch stops waiting for it, so it completes with what it has. Returns
  // the sounds given up on.
  std::vector<platform::Sound*> abandonLoading();
  // Bytes of the batch taken in so far, and the total its servers announced (0: unknown).
  double bytesLoaded() const;
  double bytesTotal() const;

  // The batch's progress as a fraction from 0 to 1.
  double percentage() const { return percentage_; }
  void setPercentage(double p) { percentage_ = p; }

  // The document of the last completed XML load (empty before).
  const pugi::xml_document& xml() const { return *xml_; }

  // Ends every load's hold on this object: the poll, a pending completion and the XML load.
  void destroy();

 private:
  void doTick();
  void doXMLComplete();
  void raiseError(const std::string& message);

  int started_ = 0;
  int completed_ = 0;
  std::vector<platform::Ref<platform::Sound>> sounds_;
  std::vector<platform::Subscription> soundSubs_;

  std::unique_ptr<pugi::xml_document> xml_;
  int xmlCompleted_ = 0;
  int xmlExpected_ = 0;
  platform::Ref<platform::UrlLoader> xmlLoader_;
  std::vector<platform::Subscription> xmlSubs_;

  platform::Ref<platform::Timer> poll_;
  platform::Subscription pollSub_;
  platform::Delay completeDelay_;
  double percentage_ = 0;
};

}  // namespace assets
