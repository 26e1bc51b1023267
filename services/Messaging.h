#pragma once
// Push messages without a push service: JSON files dropped into the data folder's inbox/
// are read on the services worker, handed to the message handler and removed. A message may
// carry a notification (title, body), a sender, a link and a data map; it does nothing else.
// The registration token is random per run and only handed to the token handler.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/ServicesClient.h"

namespace services {

struct FirebaseNotification {
  std::string Title, Body;
};

struct FirebaseMessage {
  std::optional<FirebaseNotification> Notification;
  std::string From;
  std::string Link;
  std::vector<std::pair<std::string, std::string>> Data;  // in the document's order
};

class Messaging {
 public:
  // Handlers run on the services worker.
  static void SetMessageReceived(std::function<void(const FirebaseMessage&)> handler);
  static void SetTokenReceived(std::function<void(const std::string&)> handler);
  // Showing notifications needs no permission here; done (worker) sees a completed task.
  static void RequestPermissionAsync(std::function<void(TaskResult)> done);

  // Reads what waits in the inbox now (worker job); starts the polling when asked to.
  static void PollInbox();
  static void StartPolling();
  // nullopt (and why) for anything that is not a message object.
  static std::optional<FirebaseMessage> Parse(const std::string& json, std::string* why);
};

}  // namespace services
