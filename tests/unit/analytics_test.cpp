// The sending analytics back-end and the services client's durable queue and upload, with a
// loopback server started by each test.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/core/AnalyticsWrapperAndroid.h"
#include "support/HelperProcess.h"
#include "support/ServicesFixture.h"

namespace {

using Json = nlohmann::ordered_json;
using services::Analytics;
using testsupport::LoopbackServer;

class AnalyticsTest : public testsupport::ServicesTest {
 protected:
  // Events are recorded only while an address is set: by default one that counts the batches
  // it is sent and takes none of them.
  void SetUp() override {
    ServicesTest::SetUp();
    sink.Http().Post("/batch", [this](const httplib::Request&, httplib::Response& res) {
      ++sunk;
      res.status = 503;
    });
    options.analyticsUrl = sink.Url("/batch");
  }
  // The client's store open and ready, as after a start.
  void StartClient() {
    services::Client::Configure(options);
    services::Client::CheckAndFixDependencies(nullptr);
    Settle();
  }
  void Ready() { FirebaseWrapperAndroid::FirebaseApp = services::App::DefaultInstance(); }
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
  // Files of the store, as bytes ("" when missing).
  static std::string Bytes(const std::string& path) { return engine::Platform::ReadFile(path).value_or(""); }
  LoopbackServer sink;
  std::atomic<int> sunk{0};
  AnalyticsWrapperAndroid wrapper;
};

bool IsId(const Json& id) {
  if (!id.is_string() || id.get<std::string>().size() != 32) return false;
  for (char c : id.get<std::string>())
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

TEST_F(AnalyticsTest, InterstitialMilestonesAreReportedOnlyAtTheirCounts) {
  std::vector<int> milestones;
  for (int n = 0; n <= 5000; ++n)
    if (AnalyticsWrapperAndroid::IsAdsMilestone(n)) milestones.push_back(n);
  EXPECT_EQ(milestones, (std::vector<int>{1, 5, 10, 20, 50, 100, 500, 1000}));

  StartClient();
  Ready();
  // The whole road around the first milestones and the last one (each view writes the count).
  for (auto [from, to] : std::vector<std::pair<int, int>>{{1, 12}, {998, 1002}}) {
    engine::SettingsStore::SetInt("AdsCounter", from - 1);
    for (int n = from; n <= to; ++n) {
      ClearLog();
      wrapper.LogAdView();
      std::string name = "ads_count_" + std::to_string(n);
      std::vector<std::string> lines{"LogAdView AdsCount:" + name};
      if (AnalyticsWrapperAndroid::IsAdsMilestone(n))
        lines.insert(lines.begin(), "Reporting event: ads_count AdsCount:" + name);
      ASSERT_EQ(Log(), lines) << n;
      EXPECT_EQ(engine::SettingsStore::GetInt("AdsCounter", 0), n);
    }
  }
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

TEST_F(AnalyticsTest, EventsCarryTheirParametersInOrderATimestampAndAnIdOfTheirOwn) {
  StartClient();
  wrapper.LogLevelSuccess("Puzzle-cat", 3, 42, true);
  wrapper.LogLevelFail("Colors", 1, 7, false);
  wrapper.LogLevelStart("Drawing-animales_cat");
  wrapper.SetScreenName("main");
  auto q = Queued();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0]["name"], "level_success");
  EXPECT_EQ(q[0]["params"].dump(),
            R"({"level_name":"Puzzle-cat","number_of_attempts":3,"elapsed_time_sec":42,"hint_used":1})");
  EXPECT_EQ(q[1]["params"]["hint_used"], 0);
  EXPECT_EQ(q[2]["name"], "level_start");
  EXPECT_EQ(q[3]["params"].dump(), R"({"ScreenName":"main"})");
  EXPECT_TRUE(q[0]["ts"].is_number_integer());
  std::vector<std::string> keys;
  for (auto& [k, v] : q[0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "ts", "params"}));
  std::set<std::string> ids;
  for (auto& e : q) {
    EXPECT_TRUE(IsId(e["id"])) << e.dump();
    ids.insert(e["id"].get<std::string>());
  }
  EXPECT_EQ(ids.size(), q.size());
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

// With no address, or one the network rule refuses, play is not recorded at all: not before
// the store opens, not after, and a queue left by an earlier run is not kept for the day an
// address appears.
TEST_F(AnalyticsTest, NothingIsRecordedOrSentWhileUploadIsOff) {
  struct Case {
    const char* url;
    const char* said;
  };
  for (Case c :
       std::vector<Case>{{"", nullptr}, {"http://192.0.2.1/batch", "is refused (plain http is only allowed"}}) {
    SCOPED_TRACE(c.url);
    services::Client::Shutdown();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(options.storePath + suffix);
    FreshRun();
    options.analyticsUrl = sink.Url("/batch");
    StartClient();
    Analytics::LogEvent("earlier");
    Analytics::LogEvent("earlier");
    services::Client::Shutdown();
    FreshRun();
    ClearLog();

    options.analyticsUrl = c.url;
    wrapper.LogGameStart();  // before the store is open
    StartClient();
    wrapper.LogScreenDisplayed(1);
    Ready();
    wrapper.LogNewAppClicked();
    Analytics::UploadNow();
    Analytics::UploadRound();
    Settle();
    EXPECT_EQ(Analytics::QueuedCount(), 0);
    EXPECT_EQ(sunk, 0);
    EXPECT_TRUE(Logged("Analytics is off: deleted the 2 events earlier runs had queued"));
    if (c.said) {
      EXPECT_TRUE(Logged(c.said));
    }
  }
}

// Rows from a version that gave events no id were queued with upload off as well.
TEST_F(AnalyticsTest, EventsWithoutAnIdFromAnOlderVersionAreNotSent) {
  StartClient();
  Analytics::LogEvent("kept");
  {
    std::lock_guard lock(services::Client::StoreMutex());
    services::Client::Exec(R"(INSERT INTO events(body) VALUES('{"name":"old","ts":1,"params":{}}'), ('not json'))");
  }
  services::Client::Shutdown();
  FreshRun();
  StartClient();
  EXPECT_EQ(QueuedNames(), std::vector<std::string>{"kept"});
  EXPECT_TRUE(Logged("deleted 2 events queued by an older version"));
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
  EXPECT_EQ(keys, (std::vector<std::string>{"app", "batch_id", "install_id", "sent_at", "events"}));
  std::set<std::string> batchIds;
  for (auto& b : batches) {
    EXPECT_TRUE(IsId(b["batch_id"])) << b.dump();
    batchIds.insert(b["batch_id"].get<std::string>());
    for (auto& e : b["events"]) EXPECT_TRUE(IsId(e["id"])) << e.dump();
  }
  EXPECT_EQ(batchIds.size(), 3u);
  EXPECT_EQ(first["install_id"], Analytics::InstallId());
  EXPECT_EQ(first["install_id"].get<std::string>().size(), 32u);
  EXPECT_EQ(first["events"].size(), 2u);
  EXPECT_EQ(first["events"][1]["name"], "e1");
  EXPECT_EQ(first["events"][1]["params"]["n"], 1);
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
  ASSERT_EQ(batches.size(), 1u + options.uploadAttempts);  // the refused batch was retried, then kept
  EXPECT_TRUE(Logged("the events stay queued"));
  // Each try is the same batch: a server that took one of them drops the others by id.
  EXPECT_NE(batches[1]["batch_id"], batches[0]["batch_id"]);
  for (size_t i = 2; i < batches.size(); ++i) {
    EXPECT_EQ(batches[i]["batch_id"], batches[1]["batch_id"]) << i;
    EXPECT_EQ(batches[i]["events"], batches[1]["events"]) << i;
  }
}

// A batch that went out and got no answer in time may have arrived: it is not sent again in
// that round, and the next round sends the very same batch.
TEST_F(UploadTest, AnUploadWithoutAnswerGoesOncePerRoundAndAgainWithTheSameIds) {
  Answer({0, 0, 200});
  options.transferTimeout = 0.3;
  options.uploadAttempts = 3;
  StartClient();
  Analytics::LogEvent("e0");
  Analytics::LogEvent("e1");
  for (size_t round = 1; round <= 3; ++round) {
    Analytics::UploadNow();
    Settle();
    std::lock_guard lock(mutex);
    ASSERT_EQ(batches.size(), round);
    EXPECT_EQ(batches[round - 1]["batch_id"], batches[0]["batch_id"]);
    EXPECT_EQ(batches[round - 1]["events"], batches[0]["events"]);
  }
  EXPECT_EQ(Analytics::QueuedCount(), 0);
  int warned = 0;
  for (auto& line : Log())
    warned += line.find("no answer after the batch went out") != std::string::npos && line.rfind("Analytics", 0) == 0;
  EXPECT_GE(warned, 1);
  EXPECT_TRUE(Logged("works again"));
  server.Release();
}

// A permanent answer is not asked again within the round, is said once however many rounds
// meet it, and the periodic rounds space out up to an hour.
TEST_F(UploadTest, APermanentFailureIsSaidOnceAndTheRoundsBackOff) {
  Answer({404});
  options.uploadAttempts = 3;
  StartClient();
  Analytics::LogEvent("e0");
  for (int round = 0; round < 3; ++round) {
    Analytics::UploadNow();
    Settle();
  }
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(batches.size(), 3u);
  }
  int warnings = 0;
  for (auto& line : Log())
    warnings += line.find("failed (HTTP 404)") != std::string::npos && line.find("said once") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(Analytics::QueuedCount(), 1);
  struct Row {
    double interval;
    int failed;
    double delay;
  };
  for (Row r :
       std::vector<Row>{{60, 0, 60}, {60, 1, 120}, {60, 5, 1920}, {60, 6, 3600}, {60, 1000, 3600}, {7200, 3, 7200}})
    EXPECT_EQ(Analytics::RoundDelay(r.interval, r.failed), r.delay) << r.interval << " after " << r.failed;
}

// The process is killed while the server holds its batch: the next start sends that batch once
// more, with the same batch id and event ids, and nothing else is sent twice.
TEST_F(UploadTest, AKillDuringAnUploadSendsTheBatchOnceMoreWithTheSameIds) {
  Answer({0, 200});
  std::string db = dir / "killed.db";
  {
    testsupport::Helper upload({"analytics-upload", db, options.analyticsUrl});
    ASSERT_GT(upload.pid, 0);
    for (int i = 0; i < 4000; ++i) {
      std::lock_guard lock(mutex);
      if (!batches.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }  // killed here
  options.storePath = db;
  StartClient();
  std::lock_guard lock(mutex);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0]["events"].size(), 5u);
  EXPECT_EQ(batches[1]["batch_id"], batches[0]["batch_id"]);
  EXPECT_EQ(batches[1]["events"], batches[0]["events"]);
  EXPECT_EQ(Analytics::QueuedCount(), 0);
}

// The upload has a worker of its own: with the analytics server holding its batch, the
// defaults are registered, the remote document is fetched and a push message is read.
TEST_F(UploadTest, AStalledUploadHoldsUpNeitherTheRemoteConfigurationNorTheInbox) {
  Answer({0});
  options.transferTimeout = 60;
  options.exitWait = 0.1;
  options.inboxInterval = 0.05;
  std::atomic<int> fetches{0};
  server.Http().Get("/config.json", [&fetches](const httplib::Request&, httplib::Response& res) {
    ++fetches;
    res.set_content(R"({"screens_free": 7})", "application/json");
  });
  options.remoteConfigUrl = server.Url("/config.json");
  StartClient();
  for (int i = 0; i < 3; ++i) Analytics::LogEvent("waiting");  // sent by the next start
  services::Client::Shutdown();
  FreshRun();
  ClearLog();

  services::Client::Configure(options);
  FirebaseManager::SetInstance(std::make_unique<FirebaseWrapperAndroid>());
  FirebaseManager::InitializeApp();
  auto until = [this](const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      engine::MainThread::RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  };
  ASSERT_TRUE(until([this] {
    std::lock_guard lock(mutex);
    return !batches.empty();
  }));
  testsupport::WriteFile(dir / "inbox/hello.json", R"({"from": "maker"})");
  EXPECT_TRUE(until([&] {
    return Logged("RemoteConfig configured and ready!") && fetches > 0 && Logged("Remote data loaded and ready") &&
           Logged("from: maker");
  })) << ::testing::PrintToString(Log());
  EXPECT_EQ(FirebaseManager::Instance()->ScreensFree(), 7);
  EXPECT_EQ(Analytics::QueuedCount(), 3);  // the upload is still held
  services::Client::Shutdown();
  server.Release();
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
  options.analyticsUrl = sink.Url("/batch");
  StartClient();
  EXPECT_EQ(Analytics::QueuedCount(), 3);
}

// Leaving with no address set while the other worker waits on a configuration server: the
// line about the upload would not be true.
TEST_F(AnalyticsTest, TheExitLineAboutTheUploadOnlyComesWhenOneIsUnderWay) {
  std::atomic<int> asked{0};
  sink.Http().Get("/config.json", [this, &asked](const httplib::Request&, httplib::Response& res) {
    ++asked;
    sink.Stall();
    res.status = 503;
  });
  options.analyticsUrl.clear();
  options.remoteConfigUrl = sink.Url("/config.json");
  options.transferTimeout = 60;
  options.exitWait = 0.1;
  StartClient();
  services::RemoteConfig::FetchAsync(0, nullptr);
  for (int i = 0; i < 2000 && asked == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(asked, 1);
  services::Client::Shutdown(Analytics::UploadRound);
  EXPECT_FALSE(Logged("stopping before the last upload finished"));
  EXPECT_TRUE(Logged("Services: stopping before a transfer finished"));
  sink.Release();
}

TEST_F(AnalyticsTest, ADamagedStoreIsSetAsideAndANewOneServes) {
  testsupport::WriteFile(options.storePath, std::string(8192, 'x'));
  StartClient();
  EXPECT_TRUE(Logged("was damaged"));
  Analytics::LogEvent("after");
  EXPECT_EQ(QueuedNames(), std::vector<std::string>{"after"});
  bool setAside = false;
  for (auto& entry : std::filesystem::directory_iterator(dir.Path()))
    setAside |= entry.path().filename().string().rfind("services.db.damaged-", 0) == 0;
  EXPECT_TRUE(setAside);
}

// A store whose last rows are still in its -wal file, as after a kill, with its header then
// broken: SQLite calls it not a database.
void MakeDamagedStoreWithWal(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The first page goes to the main file, so that the -wal file holds only the rows.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; CREATE TABLE events(id INTEGER PRIMARY KEY, body TEXT NOT NULL);"
                         "PRAGMA wal_checkpoint(TRUNCATE); INSERT INTO events(body) VALUES('a'), ('b');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db);
  std::string bytes = engine::Platform::ReadFile(path).value_or("");
  ASSERT_GT(bytes.size(), 16u);
  bytes.replace(0, 16, std::string(16, 'x'));
  testsupport::WriteFile(path, bytes);
  ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
}

// A damaged store moves aside with its -wal file, all or nothing; when anything cannot move,
// every file stays as it was and the run keeps its data in memory.
TEST_F(AnalyticsTest, ADamagedStoreMovesAsideWithItsLogFileOrNotAtAll) {
  struct Case {
    const char* name;
    const char* blocked;  // a folder where this part of the set-aside name goes
    bool moves;
  };
  for (Case c : std::vector<Case>{
           {"free to move", nullptr, true}, {"store blocked", "", false}, {"-wal blocked", "-wal", false}}) {
    SCOPED_TRACE(c.name);
    services::Client::Shutdown();
    FreshRun();
    ClearLog();
    for (auto& entry : std::filesystem::directory_iterator(dir.Path()))
      if (entry.path().filename().string().rfind("services.db", 0) == 0) std::filesystem::remove_all(entry.path());
    std::string store = options.storePath, aside = store + ".damaged-" + std::to_string(now.load());
    MakeDamagedStoreWithWal(store);
    std::string main = Bytes(store), wal = Bytes(store + "-wal");
    if (c.blocked) std::filesystem::create_directories(aside + c.blocked + "/x");
    StartClient();
    if (c.moves) {
      EXPECT_TRUE(Bytes(aside) == main);
      EXPECT_TRUE(Bytes(aside + "-wal") == wal);
      EXPECT_TRUE(Logged("moved it and its -wal/-shm files to " + aside));
      EXPECT_FALSE(services::Client::StoreInMemory());
    } else {
      EXPECT_TRUE(Bytes(store) == main);
      EXPECT_TRUE(Bytes(store + "-wal") == wal);
      EXPECT_TRUE(Logged("cannot be used now (damaged: "));
      EXPECT_TRUE(Logged("it is kept as it is"));
      EXPECT_FALSE(Logged("moved it"));
      EXPECT_TRUE(services::Client::StoreInMemory());
    }
    Analytics::LogEvent("after");  // on disk or in memory, the run goes on
    EXPECT_EQ(QueuedNames(), std::vector<std::string>{"after"});
  }
}

// Something in the way that is not damage (a -wal file that cannot be made, as in a read-only
// folder or on a full disk): the store is kept, said so, and taken up again once it can be,
// with what the run queued meanwhile and the install id it always had.
TEST_F(AnalyticsTest, AStoreThatCannotBeUsedNowIsKeptAndTakenUpLater) {
  options.storeRetry = 0.05;
  StartClient();
  Analytics::LogEvent("earlier");
  std::string id = Analytics::InstallId();
  services::Client::Shutdown();
  FreshRun();
  ClearLog();
  std::filesystem::create_directories(options.storePath + "-wal");
  StartClient();
  EXPECT_TRUE(services::Client::StoreInMemory());
  EXPECT_TRUE(Logged("cannot be used now ("));
  EXPECT_TRUE(Logged("it is kept as it is and tried again every 0.05 s"));
  EXPECT_FALSE(Logged("damaged"));
  Analytics::LogEvent("during");
  std::filesystem::remove(options.storePath + "-wal");
  auto takenUp = [this] { return Logged("can be used again; this run's 1 queued events are in it now"); };
  for (int i = 0; i < 2000 && !takenUp(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(takenUp());
  EXPECT_FALSE(services::Client::StoreInMemory());
  EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"earlier", "during"}));
  EXPECT_EQ(Analytics::InstallId(), id);
  for (auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
  services::Client::Shutdown();
  FreshRun();
  StartClient();
  EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"earlier", "during"}));
}

TEST_F(AnalyticsTest, AnEventTheStoreRefusesIsSaidOnceUntilQueueingWorksAgain) {
  StartClient();
  auto refuse = [](bool on) {
    std::lock_guard lock(services::Client::StoreMutex());
    services::Client::Exec(on ? "PRAGMA query_only=1" : "PRAGMA query_only=0");
  };
  refuse(true);
  for (int i = 0; i < 3; ++i) Analytics::LogEvent("lost");
  int said = 0;
  for (auto& line : Log()) said += line.rfind("Analytics: events cannot be queued (", 0) == 0;
  EXPECT_EQ(said, 1);
  refuse(false);
  Analytics::LogEvent("kept");
  EXPECT_TRUE(Logged("Analytics: events are queued again"));
  EXPECT_EQ(QueuedNames(), std::vector<std::string>{"kept"});
}

std::string QuickCheck(const std::string& path, int64_t* rows) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      *rows = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return verdict;
}

TEST_F(AnalyticsTest, TheQueueSurvivesAKillInTheMiddleOfWriting) {
  std::string db = dir / "killed.db";
  int64_t lastPrinted = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testsupport::Helper loop({"analytics-loop", db, options.analyticsUrl});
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
    lastPrinted = rows;
  }
}

}  // namespace
