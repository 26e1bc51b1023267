// The sending analytics back-end and the services client's durable queue and upload, with a
// loopback server started by each test.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "game/core/AnalyticsWrapperAndroid.h"
#include "support/HelperProcess.h"
#include "support/ServicesFixture.h"

namespace {

using Json = nlohmann::ordered_json;
using services::Analytics;
using testsupport::LoopbackServer;

// The wrapper refuses its guarded events until FirebaseApp is set, while the store has its own
// start, so the fixture keeps the two steps apart: StartClient opens the store and Ready sets the
// pointer. A test can then log before both, between them or after them.
class AnalyticsTest : public testsupport::ServicesTest {
 protected:
  // The client's store open and ready, as after a start.
  void StartClient() {
    // The options are handed over here, so a test that needs other limits, addresses or timeouts
    // has to change them before it calls StartClient.
    services::Client::Configure(options);
    services::Client::CheckAndFixDependencies(nullptr);
    Settle();
  }
  void Ready() { FirebaseWrapperAndroid::FirebaseApp = services::App::DefaultInstance(); }
  // Queued events are stored as JSON text. Parsing them into ordered_json keeps the keys in their
  // stored order, which lets a test compare a dump and so check the parameter order too.
  static std::vector<Json> Queued() {
    std::vector<Json> out;
    for (auto& e : Analytics::QueuedEvents()) out.push_back(Json::parse(e));
    return out;
  }
  static std::vector<std::string> QueuedNames() {
    std::vector<std::string> names;
    for (auto& e : Queued()) names.push_back(e["name"]);
    return names;
  }
  AnalyticsWrapperAndroid wrapper;
};

TEST_F(AnalyticsTest, InterstitialMilestonesAreReportedOnlyAtTheirCounts) {
  std::vector<int> milestones;
  // Zero is part of the range because a count of 0 must not pass for a milestone, and the range
  // runs well past 1000 to show that nothing follows it.
  for (int n = 0; n <= 5000; ++n)
    if (AnalyticsWrapperAndroid::IsAdsMilestone(n)) milestones.push_back(n);
  EXPECT_EQ(milestones, (std::vector<int>{1, 5, 10, 20, 50, 100, 500, 1000}));

  StartClient();
  Ready();
  // The whole road around the first milestones and the last one (each view writes the count).
  for (auto [from, to] : std::vector<std::pair<int, int>>{{1, 12}, {998, 1002}}) {
    // LogAdView adds one to the stored count before it reports, so the counter is set one below
    // the first expected view. For the second range 997 is stored and the first view writes 998.
    engine::SettingsStore::SetInt("AdsCounter", from - 1);
    for (int n = from; n <= to; ++n) {
      ClearLog();
      wrapper.LogAdView();
      std::string name = "ads_count_" + std::to_string(n);
      std::vector<std::string> lines{"LogAdView AdsCount:" + name};
      // A milestone logs its report line ahead of the usual line, so it is inserted at the front.
      // The whole log is compared afterwards, and a report at a count such as 6 would fail as an
      // extra line.
      if (AnalyticsWrapperAndroid::IsAdsMilestone(n)) lines.insert(lines.begin(), "Reporting event: ads_count AdsCount:" + name);
      ASSERT_EQ(Log(), lines) << n;
      EXPECT_EQ(engine::SettingsStore::GetInt("AdsCounter", 0), n);
    }
  }
  // The range 1 to 12 passes the milestones 1, 5 and 10, and 998 to 1002 passes 1000. The other
  // views move the count but put nothing in the queue.
  EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"ads_count_1", "ads_count_5", "ads_count_10", "ads_count_1000"}));
}

TEST_F(AnalyticsTest, GuardedEventsBeforeReadinessOnlyLogWhileDirectOnesAreKept) {
  wrapper.LogGameStart();  // before the store is even open
  wrapper.LogNewAppClicked();
  wrapper.LogAdView();  // the count still moves on; its milestone is lost
  EXPECT_TRUE(LoggedInOrder({"Event new_app_clicked not logged, firebase is not yet initialized.",
                             "Event ads_count_1 not logged, firebase is not yet initialized."}));
  wrapper.LogScreenDisplayed(3);
  StartClient();
  // Both direct events were logged before the store was open, yet they turn up in call order once
  // it is. The guarded ones made in between are gone for good and are not caught up on.
  EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"game_start", "screen_views"}));
  EXPECT_EQ(Queued()[1]["params"], Json({{"screen_count", 3}}));
  Ready();
  wrapper.LogNewAppClicked();
  wrapper.LogEvent("more_games_cat");
  EXPECT_EQ(QueuedNames().back(), "more_games_cat");
  // One ad view was made in this test, and it counted although its event could not be logged.
  EXPECT_EQ(engine::SettingsStore::GetInt("AdsCounter", 0), 1);
}

TEST_F(AnalyticsTest, EventsCarryTheirParametersInOrderAndATimestamp) {
  StartClient();
  wrapper.LogLevelSuccess("Puzzle-cat", 3, 42, true);
  wrapper.LogLevelFail("Colors", 1, 7, false);
  wrapper.LogLevelStart("Drawing-animales_cat");
  wrapper.SetScreenName("main");
  auto q = Queued();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0]["name"], "level_success");
  // Comparing the dumped text checks names, values and order in one go. The true passed for the
  // hint arrives as the number 1, and the false of the next event as 0.
  EXPECT_EQ(q[0]["params"].dump(),
            R"({"level_name":"Puzzle-cat","number_of_attempts":3,"elapsed_time_sec":42,"hint_used":1})");
  EXPECT_EQ(q[1]["params"]["hint_used"], 0);
  EXPECT_EQ(q[2]["name"], "level_start");
  EXPECT_EQ(q[3]["params"].dump(), R"({"ScreenName":"main"})");
  EXPECT_TRUE(q[0]["ts"].is_number_integer());
}

TEST_F(AnalyticsTest, AFullQueueDropsTheOldestFirstAndSaysSo) {
  options.maxQueuedEvents = 10;
  StartClient();
  // The names are numbered in logging order, so the names left over tell which events were
  // dropped.
  for (int i = 0; i < 15; ++i) Analytics::LogEvent(std::string("e").append(std::to_string(i)));
  auto names = QueuedNames();
  ASSERT_FALSE(names.empty());
  EXPECT_LE(names.size(), 10u);
  EXPECT_EQ(names.back(), "e14");
  // How many events go in one drop is left open; the check asks that the survivors are the newest
  // ones without a gap. With 10 left the first must be e5, with 8 left it must be e7.
  EXPECT_EQ(names.front(), std::string("e").append(std::to_string(15 - names.size())));
  EXPECT_TRUE(Logged("Analytics queue is full: dropped the"));
}

TEST_F(AnalyticsTest, NothingIsSentWhileNoAddressIsSet) {
  LoopbackServer server;
  // The handler runs on a thread of the server while the test reads the count, hence the atomic.
  std::atomic<int> posts{0};
  server.Http().Post("/batch", [&](const httplib::Request&, httplib::Response&) { ++posts; });
  StartClient();
  Analytics::LogEvent("game_start");
  // The server is listening, but its address is not put into the options. Both ways to start an
  // upload are tried, and neither may post or take the event out of the queue.
  Analytics::UploadNow();
  Analytics::UploadRound();
  Settle();
  EXPECT_EQ(posts, 0);
  EXPECT_EQ(Analytics::QueuedCount(), 1);
}

// Replies with the statuses in turn (the last one repeats) and keeps what it was sent.
class UploadTest : public AnalyticsTest {
 protected:
  // Call this before StartClient, since it also puts the server's address into the options. The
  // statuses are captured by value because the handler lives on after this call returns.
  void Answer(std::vector<int> statuses) {
    server.Http().Post("/batch", [this, statuses](const httplib::Request& req, httplib::Response& res) {
      {
        // Requests arrive on a server thread, so the records are written under the same mutex that
        // the tests take to read them.
        std::lock_guard lock(mutex);
        // With exceptions switched off, a malformed body becomes a discarded value in the list
        // instead of throwing inside the server's handler.
        batches.push_back(Json::parse(req.body, nullptr, false));
        contentTypes.push_back(req.get_header_value("Content-Type"));
        // The batch is already in the list, so its size is the number of this request. With {200,
        // 500} the first request reads index 0, and the second and later ones stay at index 1.
        res.status = statuses[std::min(batches.size(), statuses.size()) - 1];
      }
      // The stall comes after the lock is released; holding it would block a test that wants to
      // look at the batches meanwhile.
      if (res.status == 0) server.Stall(), res.status = 200;  // 0: too slow to matter
    });
    options.analyticsUrl = server.Url("/batch");
  }
  LoopbackServer server;
  std::mutex mutex;
  std::vector<Json> batches;
  std::vector<std::string> contentTypes;
};

TEST_F(UploadTest, AcknowledgedBatchesLeaveTheQueueAndCarryOnlyWhatTheReadmeSays) {
  Answer({200});
  options.uploadBatch = 2;
  StartClient();
  Settle();  // the upload at start found nothing
  for (int i = 0; i < 5; ++i) Analytics::LogEvent(std::string("e").append(std::to_string(i)), {{"n", int64_t{i}}});
  Analytics::UploadNow();
  Settle();
  EXPECT_EQ(Analytics::QueuedCount(), 0);
  std::lock_guard lock(mutex);
  ASSERT_EQ(batches.size(), 3u);
  Json first = batches[0];
  std::vector<std::string> keys;
  for (auto& [k, v] : first.items()) keys.push_back(k);
  // The exact key list makes the test fail when a batch gains a field, not just when one is
  // missing.
  EXPECT_EQ(keys, (std::vector<std::string>{"app", "install_id", "sent_at", "events"}));
  EXPECT_EQ(first["install_id"], Analytics::InstallId());
  EXPECT_EQ(first["install_id"].get<std::string>().size(), 32u);
  EXPECT_EQ(first["events"].size(), 2u);
  EXPECT_EQ(first["events"][1]["name"], "e1");
  EXPECT_EQ(first["events"][1]["params"]["n"], 1);
  // Five events in batches of two go up as 2, 2 and 1, which is why three posts are expected and
  // the last holds a single event.
  EXPECT_EQ(batches[2]["events"].size(), 1u);
  EXPECT_EQ(contentTypes[0], "application/json");
}

TEST_F(UploadTest, OnlyWhatA2xxAcknowledgedIsRemoved) {
  Answer({200, 500});
  options.uploadBatch = 2;
  StartClient();
  for (int i = 0; i < 5; ++i) Analytics::LogEvent(std::string("e").append(std::to_string(i)));
  Analytics::UploadNow();
  Settle();
  EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"e2", "e3", "e4"}));
  std::lock_guard lock(mutex);
  // One post for the acknowledged e0 and e1, then uploadAttempts posts of the refused batch. A
  // refusal ends the upload, so e4 is not tried on its own.
  EXPECT_EQ(batches.size(), 1u + options.uploadAttempts);  // the refused batch was retried, then kept
  EXPECT_TRUE(Logged("the events stay queued"));
}

TEST_F(UploadTest, ATimedOutUploadKeepsTheEvents) {
  Answer({0});
  options.transferTimeout = 0.2;
  // A single attempt keeps the test to one timeout of 0.2 s.
  options.uploadAttempts = 1;
  StartClient();
  Analytics::LogEvent("e0");
  Analytics::UploadNow();
  Settle();
  server.Release();
  EXPECT_EQ(QueuedNames(), std::vector<std::string>{"e0"});
}

TEST_F(UploadTest, PendingEventsGoUpAtStartAndAResetIdIsUsedFromThenOn) {
  Answer({200});
  StartClient();
  Analytics::LogEvent("before");
  // The id is read before the restart, so the first batch can show that it outlived the shutdown.
  std::string oldId = Analytics::InstallId();
  services::Client::Shutdown();
  FreshRun();
  StartClient();  // the next start sends what was left
  // StartClient ends with Settle, so the upload made at start is over by the time the count is
  // read.
  EXPECT_EQ(Analytics::QueuedCount(), 0);
  Analytics::ResetInstallId();
  Analytics::LogEvent("after");
  Analytics::UploadNow();
  Settle();
  std::lock_guard lock(mutex);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0]["install_id"], oldId);
  EXPECT_NE(batches[1]["install_id"], oldId);
}

TEST_F(UploadTest, LeavingDuringAStalledUploadStopsItAndKeepsTheEvents) {
  Answer({0});
  options.transferTimeout = 60;
  options.exitWait = 0.1;
  StartClient();
  for (int i = 0; i < 3; ++i) Analytics::LogEvent("kept");
  Analytics::UploadNow();
  for (int i = 0; i < 1000; ++i) {  // until the batch is at the server
    std::lock_guard lock(mutex);
    if (!batches.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  services::Client::Shutdown(Analytics::UploadRound);  // returns although the server holds on
  EXPECT_TRUE(Logged("stopping before the last upload finished"));
  server.Release();
  FreshRun();
  // Without an address the restarted client cannot send the three events, so the count shows what
  // the store kept.
  options.analyticsUrl.clear();
  StartClient();
  EXPECT_EQ(Analytics::QueuedCount(), 3);
}

TEST_F(AnalyticsTest, ADamagedStoreIsSetAsideAndANewOneServes) {
  testsupport::WriteFile(options.storePath, std::string(8192, 'x'));
  StartClient();
  EXPECT_TRUE(Logged("is unusable"));
  Analytics::LogEvent("after");
  EXPECT_EQ(QueuedNames(), std::vector<std::string>{"after"});
  bool setAside = false;
  for (auto& entry : std::filesystem::directory_iterator(dir.Path()))
    setAside |= entry.path().filename().string().rfind("services.db.damaged-", 0) == 0;
  EXPECT_TRUE(setAside);
}

// Looks at the database through SQLite directly, without the client. Opening without the create
// flag makes a missing file report "cannot open", and write access lets SQLite roll back a journal
// left by the killed process. The row count is left untouched when it cannot be read, so the
// caller's -1 then fails its lower bound.
std::string QuickCheck(const std::string& path, int64_t* rows) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // The statement is finalized before its pointer is used again, and the second one before the
    // close, because sqlite3_close refuses a connection that still has statements.
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      *rows = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return verdict;
}

TEST_F(AnalyticsTest, TheQueueSurvivesAKillInTheMiddleOfWriting) {
  std::string db = dir / "killed.db";
  int64_t lastPrinted = 0;
  // The rounds share one database, so later rounds also write to a file that an earlier kill left
  // behind.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testsupport::Helper loop({"analytics-loop", db});
    ASSERT_GT(loop.pid, 0);
    // Killed once it has stored a few events, somewhere in the middle of the next one.
    size_t enough = 50 + 20 * round;
    int64_t printed = testsupport::KillAndReadLast(
        loop, [enough](const std::string& out) { return size_t(std::count(out.begin(), out.end(), '\n')) >= enough; });
    ASSERT_GE(printed, 0);
    int64_t rows = -1;
    EXPECT_EQ(QuickCheck(db, &rows), "ok");
    // Every acknowledged event is there; at most the one in flight went further.
    EXPECT_GE(rows, lastPrinted + printed);
    EXPECT_LE(rows, lastPrinted + printed + 1);
    // The next round starts from the rows found, not from the number printed, because the event in
    // flight may have been stored. With 52 printed and 53 rows, the next bounds build on 53.
    lastPrinted = rows;
  }
}

}  // namespace
