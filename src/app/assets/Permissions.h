#pragma once
// The microphone permission, asked for on behalf of every recorder. The answer is raised as
// a KVEvent on the one shared object (instance()), so every listener hears the result of a
// request, not only the one that asked: GRANTED when the microphone may be used, ERROR when
// it may not, with the reason in the event's message (NO_MICROPHONE_MESSAGE when the device
// has none, DENIED_MESSAGE when the user refused). A result already known (no microphone, a
// stored answer, a granted device) is raised at once, inside microphonePermission(), so
// callers subscribe first; otherwise it comes with the user's press or the system's answer.
//
// This system shows no question of its own before a program uses the microphone, so the app
// asks once: the first request shows a Confirm, and the user's answer is kept in the store
// (StoredKeys::microphoneAllowed) and used from then on without asking again. The settings
// screen can change or forget it. A refusal also keeps the platform's microphone from
// capturing.

#include <string>
#include <vector>

#include "assets/KVEvent.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"

namespace platform {
class Microphone;
}  // namespace platform

class Confirm;

namespace assets {

class Permissions : public platform::EventDispatcher {
 public:
  static constexpr const char* GRANTED = KVEvent::GRANTED;
  static constexpr const char* ERROR = KVEvent::ERROR;

  // The question of the first request.
  static constexpr const char* QUESTION = "Allow Kelvor to use the microphone for recordings?";
  static constexpr const char* DENIED_MESSAGE =
      "You have not given permission to use the microphone.";
  static constexpr const char* NO_MICROPHONE_MESSAGE =
      "No microphone was found, so nothing can be recorded. Playback still works.";

  // What the user last answered the app's question.
  enum class Answer { Unasked, Allowed, Refused };

  // The shared object, made on first use (one per runtime).
  static Permissions& instance();

  // Asks for the microphone (mic: the one the caller will use; null: the default one) and
  // raises GRANTED or ERROR on instance(). A request while a question is open joins it.
  static void microphonePermission(platform::Microphone* mic = nullptr);

  // The stored answer, and the settings screen's way to change it (set) or to have the
  // question asked again at the next request (forget).
  static Answer microphoneAnswer();
  static void setMicrophoneAnswer(bool allowed);
  static void forgetMicrophoneAnswer();

  // The open question, or null.
  Confirm* question() const { return question_.get(); }
  // The microphone of the latest request.
  platform::Microphone* microphone() const { return mic_.get(); }

  ~Permissions() override;

 private:
  Permissions() = default;

  platform::Ref<platform::Microphone> mic_;
  platform::Ref<Confirm> question_;
  std::vector<platform::Subscription> questionSubs_;
  platform::Subscription statusSub_;

  void request(platform::Microphone* mic);
  void askSystem();
  void doAllow();
  void doRefuse();
  void doStatus(const std::string& status);
  void raise(const char* type, const std::string& message = "");
};

}  // namespace assets
