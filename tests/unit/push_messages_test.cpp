// Push messages from the data folder's inbox and the registration token, as the remote
// back-end logs them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ServicesFixture.h"

namespace {

using services::Messaging;

class PushTest : public testsupport::ServicesTest {
 protected:
  // Overwrites or creates a file in the inbox under the test's data folder; nothing is read until
  // the inbox is polled.
  void Drop(const std::string& name, const std::string& json) { testsupport::WriteFile(dir / ("inbox/" + name), json); }
};

struct MessageCase {
  const char* name;
  const char* json;
  std::vector<std::string> lines;
};

TEST_F(PushTest, EachMessageLogsItsLinesInOrder) {
  // Empty from, link and data give no lines, yet a notification without a body still logs an empty
  // body line. The data entries keep the order of the file: zeta comes before alpha.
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
    // Drops the lines of the case before, and in the first round those of the set-up, because the
    // whole log is compared.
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
  // The second poll shows that nothing is taken twice: handled must still be 1, for 3.json alone.
  Messaging::PollInbox();
  EXPECT_EQ(handled, 1);
  // The added ending takes the file out of the *.json names, and its content stays there for a
  // person to look at.
  EXPECT_TRUE(std::filesystem::exists(dir / "inbox/1.json.bad"));
  EXPECT_TRUE(std::filesystem::exists(dir / "inbox/2.json.bad"));
  EXPECT_TRUE(std::filesystem::exists(dir / "inbox/4.txt"));
  EXPECT_TRUE(Logged("Push inbox: 1.json is not a message (not JSON)"));
  EXPECT_TRUE(Logged("Push inbox: 2.json is not a message (not a JSON object)"));
}

// Only regular files are read: a link is never followed (what it points at is neither read nor
// logged, and stays as it was) and a pipe is never waited on.
TEST_F(PushTest, OnlyRegularFilesAreReadAndNoLinkIsFollowed) {
  services::Client::Configure(options);
  std::vector<std::string> from;
  Messaging::SetMessageReceived([&from](const services::FirebaseMessage& m) { from.push_back(m.From); });
  // The target lies outside the inbox and is a valid message, so following the link would show up
  // as a second sender or as the marker in the log.
  std::string secret = dir / "elsewhere/secret.json", content = R"({"from": "SECRET-CONTENT"})";
  testsupport::WriteFile(secret, content);
  Drop("real.json", R"({"from": "maker"})");
  std::filesystem::create_symlink(secret, dir / "inbox/link.json");
  std::filesystem::create_symlink(dir / "missing.json", dir / "inbox/dangling.json");
  // Opening a pipe for reading blocks until a writer comes, and there is none here: a reader that
  // tried would hang the test.
  ASSERT_EQ(::mkfifo((dir / "inbox/pipe.json").c_str(), 0600), 0);
  Messaging::PollInbox();
  Messaging::PollInbox();
  EXPECT_EQ(from, std::vector<std::string>{"maker"});
  EXPECT_TRUE(Logged("Push inbox: link.json is not a message (a link, not a file); renamed to link.json.bad"));
  EXPECT_TRUE(Logged("Push inbox: dangling.json is not a message (a link, not a file)"));
  EXPECT_TRUE(Logged("Push inbox: pipe.json is not a message (not a regular file)"));
  for (const std::string& line : Log()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "inbox/link.json.bad"));  // the link moved, not its target
  EXPECT_EQ(engine::Platform::ReadFile(secret), content);
}

TEST_F(PushTest, AFileThatCannotBeSetAsideIsWarnedAboutOnce) {
  services::Client::Configure(options);
  Drop("1.json", "not json");
  // A file cannot be renamed onto a folder, so 1.json keeps its name and each of the three polls
  // finds it again.
  std::filesystem::create_directories(dir / "inbox/1.json.bad/x");  // in the way of the rename
  for (int i = 0; i < 3; ++i) Messaging::PollInbox();
  int said = 0;
  // rfind with position 0 tests for a prefix, and the comparison adds 0 or 1.
  for (const std::string& line : Log()) said += line.rfind("Push inbox: 1.json is not a message", 0) == 0;
  EXPECT_EQ(said, 1);
  EXPECT_TRUE(Logged("could not be renamed"));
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
  // Keeps a copy and then hands the token to the usual receiver, so that whatever that one logs is
  // searched too.
  Messaging::SetTokenReceived([&token](const std::string& t) {
    token = t;
    FirebaseWrapperAndroid::OnTokenReceived(t);
  });
  Settle();
  // An empty token would be found at the start of any line and make the search below meaningless.
  ASSERT_FALSE(token.empty());
  for (const std::string& line : Log()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

}  // namespace
