#pragma once
// The Transcriber's loader: any number of XML requests (a plain get, or a form post) and a
// batch of MP3 sounds, each polled every 50 ms on its own.
//
//   loader_ = make<utils::Preloader>();
//   subs_.push_back(loader_->on(utils::Preloader::XML_LOAD_COMPLETE, [this](Event&) { ... }));
//   loader_->loadXML(url, utils::Preloader::Variables{{"name", name}, {"type", "login"}});
//   loader_->_listenXML();
//
// Media: every poll raises "loadProgress"; once every sound of the batch has completed,
// "loadComplete" follows at once. A sound that fails drops out of the batch.
// XML: once every request has answered with a document, "xmlLoadComplete". A request that
// fails (or answers with something that is not XML) stays pending, so "xmlLoadComplete"
// never comes for that batch; it raises "xmlLoadError" (an ErrorEvent saying why) so the
// caller can tell the user.

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscription.h"
#include "platform/core/Timer.h"
#include "platform/net/HttpRequest.h"
#include "platform/core/Ref.h"

namespace platform {
class Sound;
class UrlLoader;
}  // namespace platform

namespace utils {

class Preloader : public platform::EventDispatcher {
 public:
  static constexpr const char* LOAD_COMPLETE = "loadComplete";
  static constexpr const char* XML_LOAD_COMPLETE = "xmlLoadComplete";
  static constexpr const char* LOAD_PROGRESS = "loadProgress";
  static constexpr const char* XML_LOAD_ERROR = "xmlLoadError";
  static constexpr double kPollMs = 50;

  // Form fields of a posted request, sent URL-encoded in this order.
  using Variables = platform::HttpRequest::Fields;

  Preloader();
  ~Preloader() override;

  // Both polls stopped, counts 0, both lists emptied, percentage 0. Loads of the earlier
  // batch may run on; they no longer count or raise anything.
  void _reset();

  // Adds a request for the document at address, unchanged: a get, or with variables a
  // form post of them.
  void loadXML(const std::string& address, std::optional<Variables> variables = std::nullopt);
  // (Re)starts the XML poll.
  void _listenXML();

  // Adds the MP3 at address (a web or a file address, unchanged) to the batch, loading into
  // sound (a new one when null), and returns it at once.
  platform::Ref<platform::Sound> loadSound(const std::string& address,
                                           platform::Ref<platform::Sound> sound = nullptr);
  // (Re)starts the media poll.
  void _listen();

  // The media batch's progress as a fraction from 0 to 1.
  double percentage() const { return percentage_; }
  // The document of the first XML request (empty until it has answered).
  const pugi::xml_document& xml() const;

  // Stops and releases both polls and lets go of every load's handlers.
  void destroy();

 private:
  struct MediaEntry {
    platform::Ref<platform::Sound> sound;
    bool done = false;
    std::vector<platform::Subscription> subs;
  };
  struct XMLEntry {
    platform::Ref<platform::UrlLoader> loader;
    bool done = false;
    std::unique_ptr<pugi::xml_document> doc;
    std::vector<platform::Subscription> subs;
  };

  void doMediaTick();
  void doXMLTick();
  void doSoundComplete(platform::Sound* sound);
  void doSoundError(platform::Sound* sound, const std::string& text);
  void doXMLComplete(platform::UrlLoader* loader);
  void doXMLError(const std::string& text);

  std::vector<std::unique_ptr<MediaEntry>> media_;
  std::vector<std::unique_ptr<XMLEntry>> xmlList_;
  int mediaCompleted_ = 0;
  int xmlCompleted_ = 0;
  double percentage_ = 0;

  platform::Ref<platform::Timer> mediaPoll_;
  platform::Ref<platform::Timer> xmlPoll_;
  std::vector<platform::Subscription> pollSubs_;
};

}  // namespace utils
