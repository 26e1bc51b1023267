/*
 * Exercises the web request layer and the main-thread queue it delivers through, against small
 * HTTP servers running on threads of their own on loopback. A synchronous Get hands its response
 * straight back, while a GetAsync callback stays queued until some thread calls RunPending, so the
 * async tests must pump the queue before they look at a result. That queue is shared by the tests,
 * so the fixture empties it before and after each one, shutting requests down first. The closing
 * tests drive the queue alone, without any network.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/MainThread.h"
#include "engine/base/Threads.h"
#include "engine/platform/WebRequest.h"
#include "support/ThreadLimit.h"

namespace {

using engine::MainThread;
using engine::WebRequest;
using engine::WebRequestOptions;
using engine::WebResponse;
using namespace std::chrono_literals;

// A listening socket on 127.0.0.1 with a kernel-chosen port.
int Listen(uint16_t* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port is still zero at bind, which lets the kernel choose one; getsockname then writes the
  // chosen port back into the same address. The chain stops at the first failure, and the caller's
  // port is then left untouched.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ADD_FAILURE() << "could not listen on loopback";
    if (fd >= 0) close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  // The caller owns the descriptor and has to close it.
  return fd;
}

// Answers each connection with what the handler returns for its request line; a handler
// returning nullopt keeps the connection open without a word until the server stops.
class TestServer {
 public:
  using Handler = std::function<std::optional<std::string>(const std::string& requestLine)>;
  // The thread starts last, once fd_ and port_ are set, because Serve reads fd_ without a lock. If
  // listening failed, no thread is started, and the joinable check in the destructor covers that
  // case.
  explicit TestServer(Handler handler) : handler_(std::move(handler)) {
    fd_ = Listen(&port_);
    if (fd_ >= 0) thread_ = std::thread([this] { Serve(); });
  }
  explicit TestServer(std::string fixed) : TestServer([fixed](const std::string&) { return fixed; }) {}
  // The join has to come before the closes: until then Serve may still poll fd_ or append to
  // held_. An idle server sees the flag within about 20 ms, while one waiting for the rest of a
  // request can take up to 2 seconds for that wait.
  ~TestServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : held_) close(fd);
    if (fd_ >= 0) close(fd_);
  }
  std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Counts connections at accept, before the request is read, so a nonzero value tells that a
  // client has arrived, not that it was answered.
  int Accepted() const { return accepted_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The short timeout brings the loop back to stop_ regularly; a blocking accept would keep
      // the destructor waiting in join.
      if (poll(&p, 1, 20) <= 0) continue;
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      ++accepted_;
      std::string request;
      char buf[1024];
      // Reads up to the blank line that ends the headers, which may take several recv calls. A
      // client that goes quiet or closes early ends the loop too, and the handler then gets
      // whatever has arrived.
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd c{client, POLLIN, 0};
        if (poll(&c, 1, 2000) <= 0) break;
        ssize_t n = recv(client, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      // Without a line end, find gives npos and substr passes on the whole text, so a cut-off
      // request still reaches the handler.
      auto reply = handler_(request.substr(0, request.find("\r\n")));
      if (!reply) {
        // Closing the socket here would end the transfer at the client; keeping it open leaves the
        // client waiting until its timeout or a Shutdown.
        held_.push_back(client);
        continue;
      }
      for (size_t sent = 0; sent < reply->size();) {
        // send may take only part of a large reply, hence the loop. MSG_NOSIGNAL turns a peer that
        // has already hung up into an error return instead of a SIGPIPE, which would by default
        // end the whole test process.
        ssize_t n = send(client, reply->data() + sent, reply->size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      // The close also marks the end of the body for replies that carry no Content-Length.
      close(client);
    }
  }
  Handler handler_;
  // Stays at -1 when listening failed; the constructor and destructor both test for that.
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::vector<int> held_;  // only touched by the server thread until it is joined
  std::thread thread_;
};

// Extra headers go in directly before the blank line, so each must bring its own line end.
// Reply(200, "late") announces a length of 4.
std::string Reply(int status, const std::string& body, const std::string& headers = "") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

// Runs the main-thread queue until `done` holds or a generous deadline passes.
bool PumpUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    // The queue runs before the condition is tested, so a callback that is already waiting counts
    // on the first pass.
    MainThread::RunPending();
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { MainThread::Clear(); }
  void TearDown() override {
    // Shutdown comes first because dropped callbacks can still sit in the queue afterwards, to be
    // released there; Clear then empties it for the next test.
    WebRequest::Shutdown();
    MainThread::Clear();
  }
};

TEST_F(WebRequestTest, ReadsStatusAndBody) {
  for (int status : {200, 404, 500}) {
    TestServer server(Reply(status, "hello " + std::to_string(status)));
    WebResponse r = WebRequest::Get(server.Url("/probe"));
    EXPECT_TRUE(r.ok) << r.error;  // a completed transfer, whatever the status
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.body, "hello " + std::to_string(status));
    EXPECT_TRUE(r.error.empty());
  }
}

TEST_F(WebRequestTest, ReadsBodyWithoutContentLength) {
  // With no announced length only the closing of the connection ends the body, so the full
  // comparison shows whether every byte was collected before that.
  std::string body(100000, 'z');
  TestServer server("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
  WebResponse r = WebRequest::Get(server.Url());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, body);
}

TEST_F(WebRequestTest, AsyncResultArrivesOnlyThroughRunPending) {
  TestServer server(Reply(200, "async"));
  std::optional<WebResponse> result;
  std::thread::id calledOn;
  WebRequest::GetAsync(server.Url(), [&](WebResponse r) {
    result = std::move(r);
    calledOn = std::this_thread::get_id();
  });
  // Give the worker time to finish; the callback still must wait for the frame loop.
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (server.Accepted() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  // An accepted connection only means the request has begun; the extra wait gives the reply time
  // to come in, so that an early delivery would show.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(result);

  // Delivered on whichever thread runs the queue.
  std::thread frameLoop([&] { PumpUntil([&] { return result.has_value(); }); });
  // The id is read before the join, because a joined thread object reports the empty id.
  std::thread::id frameLoopId = frameLoop.get_id();
  frameLoop.join();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ok) << result->error;
  EXPECT_EQ(result->body, "async");
  EXPECT_EQ(calledOn, frameLoopId);
}

TEST_F(WebRequestTest, ManyAsyncRequestsEachDeliverOnce) {
  // For "GET /7 HTTP/1.1" the path starts at index 4 and the next space is at 6, so two
  // characters, "/7", are returned.
  TestServer server([](const std::string& line) {
    return Reply(200, line.substr(4, line.find(' ', 4) - 4));  // echoes the path
  });
  constexpr int kCount = 12;
  // Callbacks run only inside RunPending on this thread, so plain counters need no lock. Each
  // request writes to its own slot, which ties a body to the request that asked for it.
  std::vector<int> calls(kCount, 0);
  std::vector<std::string> bodies(kCount);
  // Paths built by appending: g++ 12 warns falsely (-Wrestrict) on "/" + std::string&&.
  auto path = [](int i) { return std::string("/").append(std::to_string(i)); };
  for (int i = 0; i < kCount; ++i) {
    WebRequest::GetAsync(server.Url(path(i)), [&, i](WebResponse r) {
      ++calls[i];
      bodies[i] = r.body;
    });
  }
  auto allDone = [&] {
    for (int c : calls)
      if (c == 0) return false;
    return true;
  };
  ASSERT_TRUE(PumpUntil(allDone));
  // A few more turns after everything has arrived, so that a second delivery would push a counter
  // to 2.
  for (int k = 0; k < 5; ++k) MainThread::RunPending();
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(calls[i], 1) << i;
    EXPECT_EQ(bodies[i], path(i));
  }
}

TEST_F(WebRequestTest, WhereThreadsAreFewRequestsWaitTheirTurnAndShutdownDropsTheWaiting) {
  // Two threads in all, as in a small browser pool: one request hangs on a silent server and
  // holds a worker; ten quick ones still each deliver once, through the other, never more
  // than two workers at once. Then requests waiting behind two hung ones are dropped by
  // Shutdown, released on the main thread, never delivered.
  testsupport::ThreadLimit limit(2);
  // Taken before the first request, so that the difference from it later is the number of threads
  // the requests added.
  const unsigned before = engine::Threads::Running();
  TestServer silent([](const std::string&) { return std::nullopt; });
  TestServer quick([](const std::string& line) { return Reply(200, line.substr(4, line.find(' ', 4) - 4)); });
  WebRequestOptions slow;
  slow.totalTimeout = 60;  // Shutdown has to abort it
  int hung = 0;
  WebRequest::GetAsync(
      silent.Url(), [&](WebResponse) { ++hung; }, slow);
  constexpr int kCount = 10;
  std::vector<std::string> bodies(kCount);
  std::vector<int> calls(kCount, 0);
  unsigned most = 0;
  for (int i = 0; i < kCount; ++i) {
    WebRequest::GetAsync(quick.Url(std::string("/").append(std::to_string(i))), [&, i](WebResponse r) {
      ++calls[i];
      bodies[i] = r.body;
    });
    // Sampled after every request and again on each turn of the pump, to catch the highest count
    // seen while work is queued.
    most = std::max(most, engine::Threads::Running() - before);
  }
  ASSERT_TRUE(PumpUntil([&] {
    most = std::max(most, engine::Threads::Running() - before);
    // Counts entries that are exactly 1, so a request delivered twice keeps this false and the
    // pump runs into its deadline.
    return std::count(calls.begin(), calls.end(), 1) == kCount;
  }));
  EXPECT_LE(most, 2u);
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(bodies[i], std::string("/").append(std::to_string(i))) << i;

  // The second hung request takes the other worker. With both places occupied, the quick request
  // below has no thread to run on and stays in the waiting line.
  WebRequest::GetAsync(
      silent.Url(), [&](WebResponse) { ++hung; }, slow);
  struct Owned {
    std::thread::id* releasedOn;
    ~Owned() { *releasedOn = std::this_thread::get_id(); }
  };
  std::thread::id releasedOn;
  // The destructor records the thread it runs on. Until then releasedOn holds the default id,
  // which belongs to no thread.
  auto owned = std::make_shared<Owned>(&releasedOn);
  bool waitingCalled = false;
  WebRequest::GetAsync(quick.Url(), [&waitingCalled, owned](WebResponse) { waitingCalled = true; });
  // Leaves the callback's captured copy as the last owner, so the destructor runs exactly when the
  // callback itself is destroyed.
  owned.reset();
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (silent.Accepted() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  WebRequest::Shutdown();
  // Shutdown alone must not release the callback; it goes away during RunPending below, on this
  // thread.
  EXPECT_EQ(releasedOn, std::thread::id());
  for (int i = 0; i < 5; ++i) MainThread::RunPending();
  EXPECT_EQ(releasedOn, std::this_thread::get_id());
  EXPECT_FALSE(waitingCalled);
  EXPECT_EQ(hung, 0);
  EXPECT_EQ(engine::Threads::Running(), before);
}

TEST_F(WebRequestTest, WithNoThreadToBeHadARequestWaitsForOneInsteadOfFailing) {
  // Every place taken by others: the request neither fails nor is lost; it starts once a
  // place is free again, on a later turn of the main thread.
  TestServer server(Reply(200, "served"));
  testsupport::ThreadLimit limit(1);
  testsupport::ThreadHolders others;
  others.Add();
  std::optional<WebResponse> result;
  WebRequest::GetAsync(server.Url(), [&](WebResponse r) { result = std::move(r); });
  // While the only place is held, turns of the queue must neither deliver anything nor open a
  // connection.
  for (int i = 0; i < 5; ++i) {
    MainThread::RunPending();
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_FALSE(result);
  EXPECT_EQ(server.Accepted(), 0);
  // Frees the place, but the request starts only on a later turn, which is why the pump has to run
  // from here on.
  others.ReleaseAll();
  ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(result->ok) << result->error;
  EXPECT_EQ(result->body, "served");
}

TEST_F(WebRequestTest, SilentServerTimesOut) {
  uint16_t port = 0;
  int fd = Listen(&port);  // never accepted: the kernel completes the handshake, nobody answers
  ASSERT_GE(fd, 0);
  // Connecting succeeds through the listen backlog, so it is the total timeout of 0.3 seconds that
  // ends the request. No response line ever arrives, and status stays 0.
  WebRequestOptions options;
  options.connectTimeout = 0.2;
  options.totalTimeout = 0.3;
  WebResponse r = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/", options);
  close(fd);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
  // Leaving out the first letter matches both "Timeout" and "timeout".
  EXPECT_NE(r.error.find("imeout"), std::string::npos) << r.error;
}

TEST_F(WebRequestTest, RefusesOtherSchemes) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "dict://127.0.0.1/", "gopher://127.0.0.1/",
                          "ldap://127.0.0.1/", "scp://127.0.0.1/x"}) {
    WebResponse r = WebRequest::Get(url);
    EXPECT_FALSE(r.ok) << url;
    // The file URL names a file that exists on many systems, so an empty body shows that nothing
    // was read from it.
    EXPECT_TRUE(r.body.empty()) << url;
    EXPECT_FALSE(r.error.empty()) << url;
  }
}

TEST_F(WebRequestTest, MalformedUrlFailsCleanly) {
  // The malformed cases include a missing host, an unclosed bracket, a space in the host and a
  // port above 65535. Each must come back as an error in the response instead of a crash or an
  // exception.
  for (const char* url :
       {"", "http://", "http://[::1", "http://exa mple.com/", "://x", "http://127.0.0.1:99999/", "\x01\x02"}) {
    WebResponse r = WebRequest::Get(url);
    EXPECT_FALSE(r.ok) << url;
    EXPECT_FALSE(r.error.empty()) << url;
  }
}

TEST_F(WebRequestTest, BodyLimit) {
  struct Case {
    const char* name;
    std::string reply;
    bool ok;
  };
  // The body is exactly as long as maxBody below, and the added "!" makes it 1001 bytes: one past
  // the limit fails, the limit itself passes.
  std::string body(1000, 'b');
  // Without an announced length the excess can only be noticed while bytes arrive, so this takes a
  // different path from a Content-Length that is too large from the start.
  const std::string unsized = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
  const std::vector<Case> cases = {
      {"announced, over", Reply(200, body + "!"), false},
      {"unannounced, over", unsized + body + "!", false},
      {"announced, at the limit", Reply(200, body), true},
      {"unannounced, at the limit", unsized + body, true},
  };
  for (const auto& c : cases) {
    TestServer server(c.reply);
    WebRequestOptions options;
    options.maxBody = 1000;
    WebResponse r = WebRequest::Get(server.Url(), options);
    EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.error;
    if (c.ok) {
      EXPECT_EQ(r.body, body) << c.name;
    } else {
      // A body over the limit is dropped altogether, not cut to the first 1000 bytes.
      EXPECT_TRUE(r.body.empty()) << c.name;
      EXPECT_NE(r.error.find("larger than 1000"), std::string::npos) << c.name << ": " << r.error;
    }
  }
}

TEST_F(WebRequestTest, FollowsAtMostThreeRedirects) {
  // /hop/N redirects to /hop/N-1; /hop/0 answers.
  TestServer server([](const std::string& line) {
    // Skips the five characters of "/hop/" and lets stoi stop at the space, so "GET /hop/3
    // HTTP/1.1" gives 3.
    int n = std::stoi(line.substr(line.find("/hop/") + 5));
    if (n == 0) return Reply(200, "arrived");
    return Reply(302, "", "Location: /hop/" + std::to_string(n - 1) + "\r\n");
  });
  // Hops 3, 2 and 1 each redirect and 0 answers, which makes exactly three redirects.
  WebResponse three = WebRequest::Get(server.Url("/hop/3"));
  EXPECT_TRUE(three.ok) << three.error;
  EXPECT_EQ(three.status, 200);
  EXPECT_EQ(three.body, "arrived");

  // One hop more needs a fourth redirect, so the final answer must not be reached.
  WebResponse four = WebRequest::Get(server.Url("/hop/4"));
  EXPECT_FALSE(four.ok);
  EXPECT_NE(four.body, "arrived");
}

TEST_F(WebRequestTest, RedirectToOtherSchemeIsRefused) {
  TestServer server(Reply(302, "", "Location: file:///etc/passwd\r\n"));
  WebResponse r = WebRequest::Get(server.Url());
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.body.empty());
}

// The rule looks at the host as the transfer will use it: short and octal forms of a loopback
// address are what curl turns them into, while a host that only looks numeric (and would go
// to the name service) is refused; a refused address is never asked.
TEST_F(WebRequestTest, PlainHttpOnlyToLoopbackWrittenPlainly) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{{"http://127.0.0.1/", true},
                                         {"http://127.255.0.9:81/x", true},
                                         {"http://LOCALHOST/", true},
                                         {"http://[::1]/", true},
                                         {"https://203.0.113.7/", true},
                                         {"http://127.0.0.09/", false},
                                         {"http://127.0.0.010/", true},  // 127.0.0.8
                                         {"http://127.1/", true},        // 127.0.0.1
                                         {"http://127.0.0.256/", false},
                                         {"http://0x7f.0.0.1/", true},
                                         {"http://0x7f.0.0.1.example.org/", false},
                                         {"http://localhost./", false},
                                         {"http://127.0.0.1@203.0.113.7/", false},
                                         {"http://[::ffff:127.0.0.1]/", false},
                                         {"http://203.0.113.7/", false}}) {
    std::string why;
    EXPECT_EQ(WebRequest::IsAllowedUrl(c.url, &why), c.allowed) << c.url;
    // Allowed addresses are only checked, not fetched: what answers there, if anything, is outside
    // the test's control.
    if (c.allowed) continue;
    EXPECT_FALSE(why.empty()) << c.url;
    WebResponse r = WebRequest::Get(c.url);
    EXPECT_FALSE(r.ok) << c.url;
    // Get must give the same reason as IsAllowedUrl, so that the check and the actual request
    // cannot drift apart.
    EXPECT_NE(r.refused.find(why), std::string::npos) << c.url << ": " << r.refused;
  }
}

TEST_F(WebRequestTest, ShutdownDropsUndeliveredCallbacks) {
  // A transfer still waiting on the server, and one that completed but was not yet delivered.
  TestServer silent([](const std::string&) { return std::nullopt; });
  TestServer quick(Reply(200, "late"));
  int called = 0;
  WebRequestOptions slow;
  slow.totalTimeout = 60;  // Shutdown has to abort it, not wait it out
  WebRequest::GetAsync(
      silent.Url(), [&](WebResponse) { ++called; }, slow);
  WebRequest::GetAsync(quick.Url(), [&](WebResponse) { ++called; });
  auto deadline = std::chrono::steady_clock::now() + 10s;
  // Both requests must have reached their servers before Shutdown, or the test would only cover
  // requests that never began.
  while ((silent.Accepted() == 0 || quick.Accepted() == 0) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  // Gives the quick transfer time to complete, so that its callback is waiting undelivered when
  // Shutdown comes.
  std::this_thread::sleep_for(100ms);

  WebRequest::Shutdown();
  for (int i = 0; i < 5; ++i) MainThread::RunPending();
  EXPECT_EQ(called, 0);

  // Requests after Shutdown work again.
  std::optional<WebResponse> after;
  WebRequest::GetAsync(quick.Url(), [&](WebResponse r) { after = std::move(r); });
  ASSERT_TRUE(PumpUntil([&] { return after.has_value(); }));
  EXPECT_EQ(after->body, "late");
  EXPECT_EQ(called, 0);
}

TEST_F(WebRequestTest, DroppedCallbackIsReleasedOnTheMainThread) {
  // Callbacks hold main-thread objects; even unused, they must not die on a worker.
  struct Owned {
    std::thread::id* releasedOn;
    ~Owned() { *releasedOn = std::this_thread::get_id(); }
  };
  TestServer silent([](const std::string&) { return std::nullopt; });
  std::thread::id releasedOn;
  bool called = false;
  auto owned = std::make_shared<Owned>(&releasedOn);
  // The copy of owned inside the callback becomes the last one after the reset below, so
  // releasedOn tells where the callback was destroyed.
  WebRequest::GetAsync(silent.Url(), [&called, owned](WebResponse) { called = true; });
  owned.reset();
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (silent.Accepted() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  WebRequest::Shutdown();
  // Still the default id: Shutdown has not destroyed the callback, and the next turn of the queue
  // does so here.
  EXPECT_EQ(releasedOn, std::thread::id());
  MainThread::RunPending();
  EXPECT_FALSE(called);
  EXPECT_EQ(releasedOn, std::this_thread::get_id());
}

TEST(MainThreadTest, RunsPostedWorkInOrderOnTheCaller) {
  MainThread::Clear();
  std::vector<int> order;
  auto caller = std::this_thread::get_id();
  bool sameThread = true;
  for (int i = 0; i < 3; ++i)
    MainThread::Post([&, i] {
      order.push_back(i);
      sameThread = sameThread && std::this_thread::get_id() == caller;
    });
  MainThread::Post(nullptr);  // ignored
  // Post only queues; even on the calling thread nothing runs before RunPending.
  EXPECT_TRUE(order.empty());
  MainThread::RunPending();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(sameThread);
  MainThread::RunPending();
  EXPECT_EQ(order.size(), 3u);  // nothing runs twice
}

TEST(MainThreadTest, WorkPostedWhileRunningWaitsForNextCall) {
  MainThread::Clear();
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    // If a turn also ran what is posted during it, this task would keep RunPending from ever
    // returning.
    MainThread::Post(again);
  };
  MainThread::Post(again);
  MainThread::RunPending();
  EXPECT_EQ(runs, 1);
  MainThread::RunPending();
  EXPECT_EQ(runs, 2);
  // Drops the copy still waiting, which refers to locals of this test; the turn after it shows
  // that the queue is empty.
  MainThread::Clear();
  MainThread::RunPending();
  EXPECT_EQ(runs, 2);
}

TEST(MainThreadTest, PostsFromManyThreadsAllRunOnce) {
  MainThread::Clear();
  static constexpr int kThreads = 8, kEach = 500;
  // One slot for each task: thread 3, item 7 counts in 3 * 500 + 7 = 1507. The increments happen
  // on the thread that calls RunPending, so plain ints are enough.
  std::vector<int> seen(kThreads * kEach, 0);
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) MainThread::Post([&seen, t, i] { ++seen[t * kEach + i]; });
    });
  // Runs concurrently with the posters, as the frame loop would.
  for (int k = 0; k < 50; ++k) MainThread::RunPending();
  for (auto& p : posters) p.join();
  // With the posters joined nothing new can arrive, so a single turn drains what the concurrent
  // ones left behind.
  MainThread::RunPending();
  for (int v : seen) ASSERT_EQ(v, 1);
}

TEST(MainThreadTest, ThrowingTaskDoesNotDropTheRest) {
  MainThread::Clear();
  bool ranAfter = false;
  MainThread::Post([] { throw std::runtime_error("boom"); });
  MainThread::Post([&] { ranAfter = true; });
  // The exception has to be caught around each task, not around the whole turn, for the second one
  // to run in the same call.
  EXPECT_NO_THROW(MainThread::RunPending());
  EXPECT_TRUE(ranAfter);
}

}  // namespace
