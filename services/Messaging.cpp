/*
 * Delivers messages left as .json files in an inbox directory to one registered handler, and hands
 * random tokens to another. StartPolling posts a first poll to the client and books the later
 * ones; a poll lists the directory, parses the files in name order and calls the handler. Handlers
 * and skipped names live in the current run's MessagingState under its mutex, so a run must exist
 * before a handler is set or the inbox is polled.
 */
#include "services/Messaging.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "services/ClientParts.h"

namespace services {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr size_t kMaxMessageBytes = 64 * 1024;
constexpr size_t kMaxPerPoll = 50;

using State = MessagingState;

// Null when no run is current. Entry points test this before they use S(), which dereferences it
// unchecked.
MessagingState* Sp() {
  ClientState* state = ClientState::Current();
  return state ? &state->Messaging() : nullptr;
}
// Only where a run's state is known to be there (its workers, after a check).
MessagingState& S() { return *Sp(); }

std::string InboxDir() {
  std::string dir = Client::Options().inboxDir;
  return dir.empty() ? engine::Platform::DataDir() + "/inbox" : dir;
}

// Other JSON types keep their JSON text: 5 becomes "5" and true becomes "true". Null becomes
// empty, which is also how a missing title or body ends up, through the null default in Parse.
std::string Text(const Json& j) {
  if (j.is_string()) return j.get<std::string>();
  if (j.is_null()) return "";
  return j.dump();
}

// The job books its successor only after its own poll returns, so the interval runs from the end
// of a poll. Zero or less means no repeats, though StartPolling still posts one poll.
void SchedulePoll() {
  double every = Client::Options().inboxInterval;
  if (every <= 0) return;
  Client::PostAfter(every, [] {
    Messaging::PollInbox();
    SchedulePoll();
  });
}

}  // namespace

void Messaging::SetMessageReceived(std::function<void(const FirebaseMessage&)> handler) {
  if (!Sp()) return ClientState::NoState("Messaging::SetMessageReceived");
  std::lock_guard lock(S().mutex);
  S().onMessage = std::move(handler);
}

void Messaging::SetTokenReceived(std::function<void(const std::string&)> handler) {
  if (!Sp()) return ClientState::NoState("Messaging::SetTokenReceived");
  {
    std::lock_guard lock(S().mutex);
    S().onToken = handler;
  }
  if (!handler) return;
  // Posted after the lock is released, with its own copy of the handler. Each registration makes a
  // new token of 40 hex digits, which is not stored here.
  Client::Post([handler] {
    std::random_device rd;
    std::uniform_int_distribution<int> hex(0, 15);
    std::string token;
    for (int i = 0; i < 40; ++i) token += "0123456789abcdef"[hex(rd)];
    handler(token);
  });
}

void Messaging::RequestPermissionAsync(std::function<void(TaskResult)> done) {
  Client::Post([done = std::move(done)] {
    if (done) done(TaskResult::Done());
  });
}

std::optional<FirebaseMessage> Messaging::Parse(const std::string& json, std::string* why) {
  // The false turns exceptions off, so malformed text comes back as a discarded value to test for.
  Json doc = Json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (why) *why = doc.is_discarded() ? "not JSON" : "not a JSON object";
    return std::nullopt;
  }
  FirebaseMessage m;
  if (auto n = doc.find("notification"); n != doc.end() && n->is_object())
    m.Notification = FirebaseNotification{Text(n->value("title", Json())), Text(n->value("body", Json()))};
  if (auto f = doc.find("from"); f != doc.end()) m.From = Text(*f);
  if (auto l = doc.find("link"); l != doc.end()) m.Link = Text(*l);
  if (auto d = doc.find("data"); d != doc.end() && d->is_object())
    for (auto& [k, v] : d->items()) m.Data.emplace_back(k, Text(v));
  return m;
}

void Messaging::PollInbox() {
  if (!Sp()) return ClientState::NoState("Messaging::PollInbox");
  std::error_code ec;
  std::string dir = InboxDir();
  if (!fs::is_directory(dir, ec)) return;
  std::vector<fs::path> files;
  // increment(ec) reports a failure through ec where ++ would throw; the listing then ends and the
  // files found so far are still handled. Paths are gathered first because the loop below renames
  // and removes entries.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".json") files.push_back(it->path());
  std::sort(files.begin(), files.end());  // name order is arrival order for dated names
  std::function<void(const FirebaseMessage&)> handler;
  std::set<std::string> skipped;
  {
    std::lock_guard lock(S().mutex);
    // Copied so that the handler runs without the mutex held; it may then register another handler
    // without deadlock, which takes effect from the next poll.
    handler = S().onMessage;
    skipped = S().skipped;
  }
  // Done before the cap, so stuck files use up none of the 50 places. With 60 files of which 5 are
  // skipped, 50 are handled now and 5 wait for the next poll.
  std::erase_if(files, [&skipped](const fs::path& f) { return skipped.count(f.filename().string()) > 0; });
  if (files.size() > kMaxPerPoll) files.resize(kMaxPerPoll);
  // A file that cannot be moved or removed is left alone for the rest of the run, so that it
  // is neither read nor warned about again at every poll.
  auto skip = [](const std::string& name) {
    std::lock_guard lock(S().mutex);
    S().skipped.insert(name);
  };
  for (const fs::path& file : files) {
    std::string name = file.filename().string(), why;
    std::optional<FirebaseMessage> message;
    // Only a regular file is read: a link is never followed, so nothing it points at is read
    // or logged.
    if (auto text = engine::Platform::ReadRegularFile(file.string(), kMaxMessageBytes, &why))
      message = Parse(*text, &why);
    if (!message) {
      // Kept aside for whoever wrote it, and never read again (a link is renamed, not its target).
      fs::rename(file, file.string() + ".bad", ec);
      // After a successful rename the extension is .bad, so the listing above passes the file over
      // at later polls.
      if (ec) {
        skip(name);
        engine::Log::Warning("Push inbox: " + name + " is not a message (" + why + ") and could not be renamed (" +
                             ec.message() + "); it is skipped from now on");
      } else {
        engine::Log::Warning("Push inbox: " + name + " is not a message (" + why + "); renamed to " + name + ".bad");
      }
      continue;
    }
    // Removed before the handler runs, so a crash inside the handler does not bring the same
    // message back at the next start. If removal fails the message is still delivered, and the
    // skip entry prevents a repeat in this run.
    fs::remove(file, ec);
    if (ec) {
      skip(name);
      engine::Log::Warning("Push inbox: " + name + " could not be removed (" + ec.message() +
                           "); it is not read again this run");
    }
    if (handler) handler(*message);
  }
}

void Messaging::StartPolling() {
  Client::Post(PollInbox);
  SchedulePoll();
}

}  // namespace services
