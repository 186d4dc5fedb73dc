/*
 * Connects Sound's loading from addresses to an in-memory HTTP loader. Progress events move only
 * the feed's byte counts; the sound's bytes are appended in one piece when the answer is complete.
 * The token handed back owns the loader and its subscriptions, so letting go of it ends the
 * transfer.
 */
#include "platform/net/SoundFetcher.h"

#include <memory>
#include <vector>

#include "platform/audio/Sound.h"
#include "platform/audio/SoundFeed.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/Ref.h"
#include "platform/net/UrlLoader.h"

namespace platform {
namespace {
// Keeps the loader and its listeners together for as long as the sound waits for it;
// dropping the token cancels the transfer.
struct Transfer {
  Ref<UrlLoader> loader;
  std::vector<Subscription> subs;
  ~Transfer() {
    subs.clear();
    if (loader) loader->cancel();
  }
};
}  // namespace

void SoundFetcher::install() {
  Sound::setUrlFetcher([](const std::string& url, const SoundFeed& feed) -> std::shared_ptr<void> {
    auto t = std::make_shared<Transfer>();
    t->loader = make<UrlLoader>();
    // The listeners may hold a bare pointer, because the token drops them before it lets go of the
    // loader.
    UrlLoader* l = t->loader.get();
    t->subs.push_back(l->on(HttpTask::PROGRESS, [l, feed](Event&) {
      if (l->bytesTotal() > 0) feed.setBytesTotal(static_cast<std::int64_t>(l->bytesTotal()));
      feed.setBytesArrived(static_cast<std::int64_t>(l->bytesLoaded()));
    }));
    t->subs.push_back(l->on(HttpTask::COMPLETE, [l, feed](Event&) {
      const auto& d = l->data();
      feed.setBytesTotal(static_cast<std::int64_t>(d.size()));
      feed.append(d.data(), d.size());
      feed.end();
    }));
    t->subs.push_back(l->on(HttpTask::ERROR, [l, feed](Event& e) {
      auto* err = dynamic_cast<ErrorEvent*>(&e);
      feed.fail(err ? err->text : l->errorText());
    }));
    l->load(url);
    return t;
  });
}

}  // namespace platform
