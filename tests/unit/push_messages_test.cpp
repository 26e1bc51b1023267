// Push messages from the data folder's inbox and the registration token, as the remote
// back-end logs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ServicesFixture.h"

namespace {

using services::Messaging;

// Adds a way to put a file into the inbox of the fixture's data folder, where PollInbox picks it
// up.
class PushTest : public testsupport::ServicesTest {
 protected:
  void Drop(const std::string& name, const std::string& json) { testsupport::WriteFile(dir / ("inbox/" + name), json); }
};

struct MessageCase {
  const char* name;
  const char* json;
  std::vector<std::string> lines;
};

// Compares the whole log, so an extra line fails too. Empty parts log nothing, but a notification
// logs both title and body even when one is missing. Data entries keep the order of the file: zeta
// comes before alpha.
TEST_F(PushTest, EachMessageLogsItsLinesInOrder) {
  const std::vector<MessageCase> cases{
      {"bare", "{}", {"Received a new message"}},
      {"empty parts", R"({"from": "", "link": "", "data": {}})", {"Received a new message"}},
      {"full",
       R"({"notification": {"title": "New pages", "body": "Dinosaurs to color"}, "from": "maker",
           "link": "https://example.org/news", "data": {"zeta": "1", "alpha": "two"}})",
       {"Received a new message", "title: New pages", "body: Dinosaurs to color", "from: maker",
        "link: https://example.org/news", "data:", "  zeta: 1", "  alpha: two"}},
      {"notification only", R"({"notification": {"title": "Hi"}})", {"Received a new message", "title: Hi", "body: "}},
  };
  services::Client::Configure(options);
  Messaging::SetMessageReceived(FirebaseWrapperAndroid::OnMessageReceived);
  for (const MessageCase& c : cases) {
    // The rounds share one log and one file name, so the log is emptied here, and the poll must
    // have removed the file of the round before.
    ClearLog();
    Drop("m.json", c.json);
    Messaging::PollInbox();
    EXPECT_EQ(Log(), c.lines) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "inbox/m.json")) << c.name;  // read once
  }
}

TEST_F(PushTest, WhatIsNotAMessageIsSetAsideWithAWarningAndReadOnce) {
  services::Client::Configure(options);
  int handled = 0;
  Messaging::SetMessageReceived([&](const services::FirebaseMessage&) { ++handled; });
  Drop("1.json", "not json at all");
  Drop("2.json", "[\"a list\"]");
  Drop("3.json", "{\"from\": \"ok\"}");
  Drop("4.txt", "{}");  // not a message file name
  Messaging::PollInbox();
  // The second poll must find nothing new: the good message is gone and the bad ones now end in
  // .bad, so handled stays at 1.
  Messaging::PollInbox();
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "inbox/1.json.bad"));
  EXPECT_TRUE(std::filesystem::exists(dir / "inbox/2.json.bad"));
  EXPECT_TRUE(std::filesystem::exists(dir / "inbox/4.txt"));
  EXPECT_TRUE(Logged("Push inbox: 1.json is not a message (not JSON)"));
  EXPECT_TRUE(Logged("Push inbox: 2.json is not a message (not a JSON object)"));
}

TEST_F(PushTest, TheStartedBackEndLogsInboxMessagesAndNeverTheToken) {
  // Dropped before the start, so the message is already waiting when the back-end comes up.
  Drop("hello.json", R"({"from": "maker"})");
  options.remoteConfigUrl.clear();
  StartRun();
  EXPECT_TRUE(LoggedInOrder({"Firebase Messaging Initialized", "Received a new message", "from: maker"}));
  EXPECT_TRUE(Logged("Received a registration token"));
  // The token the back-end was handed, seen here and nowhere in the log.
  std::string token;
  // Takes the place of the handler in use but still passes the token on to the wrapper, so the
  // code that logs its arrival runs with a known token.
  Messaging::SetTokenReceived([&token](const std::string& t) {
    token = t;
    FirebaseWrapperAndroid::OnTokenReceived(t);
  });
  Settle();
  // An empty token would be found in any line, and the search below would prove nothing.
  ASSERT_FALSE(token.empty());
  for (const std::string& line : Log()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

}  // namespace
