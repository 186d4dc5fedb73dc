/*
 * Turns a request for the microphone into one GRANTED or ERROR event, going through up to three
 * stages: is there a microphone, what did the user answer, what does the system say. request()
 * picks the stage from the stored answer; an open question leads on to doAllow() or doRefuse(),
 * and an allowed one to askSystem() and perhaps doStatus(). The store holds the answer between
 * runs, while applyAnswer() carries it over to the platform's microphone.
 */
#include "assets/Permissions.h"

#include "StoredKeys.h"
#include "Utils.h"
#include "objects/Confirm.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/PermissionEvent.h"
#include "platform/core/Runtime.h"

using platform::Event;
using platform::Microphone;
using platform::PermissionEvent;
using platform::Ref;

namespace assets {

namespace {
// The runtime's permission service, made on first use.
struct Holder {
  Ref<Permissions> permissions;
};

// A remembered refusal keeps the platform's microphone from capturing; allowing again undoes
// only our own refusal (the desktop grants whenever an input device exists).
void applyAnswer(Permissions::Answer answer) {
  if (answer == Permissions::Answer::Refused) {
    Microphone::setPermissionStatus(PermissionEvent::DENIED);
  } else if (answer == Permissions::Answer::Allowed && Microphone::getMicrophone() &&
             Microphone::getMicrophone()->permissionStatus() == PermissionEvent::DENIED) {
    Microphone::setPermissionStatus(PermissionEvent::GRANTED);
  }
}
}  // namespace

Permissions& Permissions::instance() {
  Ref<Permissions>& p = platform::Runtime::current().get<Holder>().permissions;
  if (!p) {
    p = Ref<Permissions>::adopt(new Permissions());
    // Brings a refusal from an earlier run into force as soon as the object exists, before any
    // request is made.
    if (microphoneAnswer() == Answer::Refused) applyAnswer(Answer::Refused);
  }
  return *p;
}

Permissions::~Permissions() {
  questionSubs_.clear();
  statusSub_.reset();
}

void Permissions::microphonePermission(Microphone* mic) {
  instance().request(mic);
}

Permissions::Answer Permissions::microphoneAnswer() {
  const std::string v = Utils::getStoredValue(StoredKeys::microphoneAllowed);
  if (v == "1") return Answer::Allowed;
  if (v == "0") return Answer::Refused;
  return Answer::Unasked;
}

void Permissions::setMicrophoneAnswer(bool allowed) {
  Utils::setStoredValue(StoredKeys::microphoneAllowed, allowed ? "1" : "0");
  applyAnswer(allowed ? Answer::Allowed : Answer::Refused);
}

// Changes the store only: after a refusal the platform's status stays DENIED until
// setMicrophoneAnswer(true) lifts it.
void Permissions::forgetMicrophoneAnswer() {
  Utils::setStoredValue(StoredKeys::microphoneAllowed, "");
}

void Permissions::request(Microphone* mic) {
  Ref<Permissions> self(this);
  mic_ = mic ? Ref<Microphone>(mic) : Microphone::getMicrophone();
  // Checked before the stored answer, so the user is not asked about a microphone that cannot be
  // used.
  if (!Microphone::isSupported()) {
    raise(ERROR, NO_MICROPHONE_MESSAGE);
    return;
  }
  switch (microphoneAnswer()) {
    case Answer::Refused:
      applyAnswer(Answer::Refused);
      raise(ERROR, DENIED_MESSAGE);
      return;
    case Answer::Allowed:
      // The user's yes is not enough by itself; the system's own status still decides.
      askSystem();
      return;
    case Answer::Unasked:
      break;
  }
  // Something else may have closed the overlay unanswered; then ask again.
  if (question_ && !question_->closed()) return;
  questionSubs_.clear();
  question_ = platform::make<Confirm>(QUESTION);
  questionSubs_.push_back(question_->on(KVEvent::COMPLETE, [this](Event&) { doAllow(); }));
  questionSubs_.push_back(question_->on(KVEvent::CANCEL, [this](Event&) { doRefuse(); }));
}

void Permissions::askSystem() {
  Ref<Microphone> dev = Microphone::getMicrophone();
  if (!dev) {
    raise(ERROR, NO_MICROPHONE_MESSAGE);
    return;
  }
  if (dev->permissionStatus() == PermissionEvent::GRANTED) {
    raise(GRANTED);
    return;
  }
  // A request already under way answers this one too.
  if (statusSub_.active()) return;
  // Subscribed before the request, so an answer given during requestPermission() is heard.
  statusSub_ = dev->on(Microphone::PERMISSION_STATUS,
                       [this](Event& e) { doStatus(static_cast<PermissionEvent&>(e).status); });
  dev->requestPermission();
}

void Permissions::doAllow() {
  Ref<Permissions> self(this);
  questionSubs_.clear();
  question_ = nullptr;
  // Also turns a DENIED left by an earlier refusal into GRANTED, in which case askSystem() raises
  // GRANTED at once.
  setMicrophoneAnswer(true);
  askSystem();
}

void Permissions::doRefuse() {
  Ref<Permissions> self(this);
  questionSubs_.clear();
  question_ = nullptr;
  // Stored before the event goes out, so a listener that requests again at once meets the refusal
  // and not a second question.
  setMicrophoneAnswer(false);
  raise(ERROR, DENIED_MESSAGE);
}

void Permissions::doStatus(const std::string& status) {
  Ref<Permissions> self(this);
  // One answer per request: later status changes raise nothing, and askSystem() is free to ask
  // again.
  statusSub_.reset();
  // Any status other than GRANTED is reported as a refusal.
  if (status == PermissionEvent::GRANTED)
    raise(GRANTED);
  else
    raise(ERROR, DENIED_MESSAGE);
}

void Permissions::raise(const char* type, const std::string& message) {
  KVEvent e(type, message);
  dispatchEvent(e);
}

}  // namespace assets
