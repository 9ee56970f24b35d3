/*
 * Posts to a real HTTPS server on this machine and checks what HttpPost hands back. A post whose
 * address is accepted goes out on a worker thread, and its status and text reach the callback when
 * a later frame runs on the main loop; failures arrive the same way, as status 0 with empty text.
 * The tests therefore step frames until the answer lands in a slot. Server handlers run on the
 * server's own threads, so what they share with a test is held behind a mutex, an atomic or a
 * Gate.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "host/HttpPost.h"
#include "support/HeadlessApp.h"
#include "support/LocalHttpsServer.h"

using host::HttpPost;

namespace {

using pwtest::LocalHttpsServer;

// Holds a handler until released (or until a bound passes, so a failing test cannot hang).
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(m_);
    entered_ = true;
    cv_.notify_all();
    // The wait gives up the mutex, so Open can take it from another thread. open_ is tested first,
    // so a gate opened earlier lets the handler straight through.
    cv_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
  }
  void WaitEntered() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait_for(lock, std::chrono::seconds(10), [this] { return entered_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool entered_ = false;
  bool open_ = false;
};

struct Answer {
  int status = -1;
  std::string text;
  std::thread::id thread;
};

}  // namespace

class HttpPostTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    pwtest::EngineTest::SetUp();
    app.Boot();
  }
  // The callback writes through a reference, so the slot must stay at the same address until the
  // answer is delivered or the poster is gone.
  HttpPost::DoneFn Into(std::optional<Answer>& slot) {
    return [&slot](int status, const std::string& text) {
      slot = Answer{status, text, std::this_thread::get_id()};
    };
  }
  // Steps frames, with short sleeps, until `done` holds or ten seconds pass.
  template <typename Pred>
  bool StepUntil(Pred done) {
    // 2000 rounds of at least 5 ms make up the ten seconds. The frames are what deliver answers;
    // sleeping alone would never fill a slot.
    for (int i = 0; i < 2000 && !done(); ++i) {
      app.StepFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
};

TEST_F(HttpPostTest, PostsTheBodyAndDeliversTheReplyOnTheMainLoop) {
  LocalHttpsServer srv;
  ASSERT_GT(srv.port(), 0);
  std::mutex m;
  std::vector<std::string> seen;
  srv.server().Post(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> lock(m);
      seen.push_back(req.path + " " + req.get_header_value("Content-Type") + " " + req.body);
    }
    if (req.path == "/missing") {
      res.status = 404;
      res.set_content("no such page", "text/plain");
      return;
    }
    res.set_content("thanks for " + req.path, "text/plain");
  });

  HttpPost poster;
  poster.SetTrustedCertificates(srv.CertFile());
  std::optional<Answer> a, b, c;
  const std::string body = R"({"text":"the honey ran out","qq":"12345"})";
  // The base and the path are joined with exactly one slash: a missing one is added here, and
  // "/api/" with "/v2" below becomes "/api/v2".
  ASSERT_TRUE(poster.Post(srv.base(), "complain/index.php", body, Into(a), 5));
  ASSERT_TRUE(poster.Post(srv.base() + "/api/", "/v2", "{}", Into(b), 5));
  ASSERT_TRUE(poster.Post(srv.base(), "/missing", "[]", Into(c), 5));
  EXPECT_FALSE(a || b || c) << "answers wait for a frame";

  ASSERT_TRUE(StepUntil([&] { return a && b && c; }));
  EXPECT_EQ(a->status, 200);
  EXPECT_EQ(a->text, "thanks for /complain/index.php");
  EXPECT_EQ(a->thread, std::this_thread::get_id()) << "delivered on the main loop";
  EXPECT_EQ(b->text, "thanks for /api/v2") << "the base address's path leads";
  EXPECT_EQ(c->status, 404) << "an error page is an answer, passed on as is";
  EXPECT_EQ(c->text, "no such page");
  // The posts may reach the server in any order, so the list is sorted before comparing. The
  // handler adds its entry before replying, so three answers mean that the list is complete.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"/api/v2 application/json {}",
                                            "/complain/index.php application/json " + body,
                                            "/missing application/json []"}));
  EXPECT_EQ(poster.InFlight(), 0u);
}

TEST_F(HttpPostTest, RefusedConnectionGivesStatusZero) {
  std::string base;
  {
    LocalHttpsServer gone;  // a port that was free a moment ago and has nobody listening now
    ASSERT_GT(gone.port(), 0);
    base = gone.base();
  }
  HttpPost poster;
  std::optional<Answer> a;
  ASSERT_TRUE(poster.Post(base, "/complain/index.php", "{}", Into(a), 2));
  ASSERT_TRUE(StepUntil([&] { return a.has_value(); }));
  EXPECT_EQ(a->status, 0);
  EXPECT_EQ(a->text, "");
  EXPECT_TRUE(app.LogContains("http: post to " + base + "/complain/index.php failed"));
}

TEST_F(HttpPostTest, AServerThatIsNotTrustedGetsNothing) {
  LocalHttpsServer srv;
  ASSERT_GT(srv.port(), 0);
  std::atomic<int> hits{0};
  srv.server().Post("/complain/index.php", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("ok", "text/plain");
  });
  HttpPost poster;  // the system's authorities: the run's own certificate is not among them
  std::optional<Answer> a;
  ASSERT_TRUE(poster.Post(srv.base(), "/complain/index.php", "{}", Into(a), 5));
  ASSERT_TRUE(StepUntil([&] { return a.has_value(); }));
  EXPECT_EQ(a->status, 0);
  EXPECT_EQ(a->text, "");
  EXPECT_EQ(hits.load(), 0) << "nothing is sent to a server that fails the certificate check";
  EXPECT_TRUE(app.LogContains("failed"));
}

TEST_F(HttpPostTest, SlowServerTimesOutWithStatusZero) {
  LocalHttpsServer srv;
  ASSERT_GT(srv.port(), 0);
  Gate gate;
  srv.server().Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
    gate.Wait();
    res.set_content("too late", "text/plain");
  });
  HttpPost poster;
  poster.SetTrustedCertificates(srv.CertFile());
  std::optional<Answer> a;
  // The one-second limit runs out long before the gate's ten, so a status of 0 comes from the
  // timeout and not from a late reply.
  ASSERT_TRUE(poster.Post(srv.base(), "/slow", "{}", Into(a), 1));
  bool arrived = StepUntil([&] { return a.has_value(); });
  // Opened before the assertion can leave the test, so the handler is not held for the rest of its
  // ten seconds.
  gate.Open();
  ASSERT_TRUE(arrived);
  EXPECT_EQ(a->status, 0);
  EXPECT_EQ(a->text, "");
  EXPECT_TRUE(app.LogContains("failed"));
}

TEST_F(HttpPostTest, UnusableAddressesAreRefusedAndStillAnswered) {
  // Besides other schemes, the list covers missing hosts, ports that are empty, not numeric or out
  // of range, user names, an unclosed bracket and a query. Plain http is refused in capitals too.
  const char* bad[] = {"",
                       "ftp://127.0.0.1",
                       "https://",
                       "https://:443",
                       "https://h:0",
                       "https://h:99999",
                       "https://h:12x",
                       "https://a b",
                       "https://h:",
                       "https://u@h",
                       "https://[::1",
                       "https://h/?q=1",
                       "http://127.0.0.1:8080",
                       "HTTP://svc.example.com",
                       "http:/svc.example.com"};
  HttpPost poster;
  // Sized up front, because the callbacks keep references to the elements and growth would move
  // them.
  std::vector<std::optional<Answer>> answers(std::size(bad));
  for (size_t i = 0; i < std::size(bad); ++i) {
    EXPECT_FALSE(host::ParseHttpAddress(bad[i])) << bad[i];
    // A refused address returns false and still queues an answer, which the single frame below
    // delivers with status 0.
    EXPECT_FALSE(poster.Post(bad[i], "/x", "{}", Into(answers[i]))) << bad[i];
  }
  EXPECT_FALSE(poster.Post("https://127.0.0.1:9", "/a b", "{}", nullptr));
  EXPECT_TRUE(app.LogContains("not a usable https address"));
  EXPECT_TRUE(app.LogContains("plain http is refused; the post goes over https only"));
  EXPECT_TRUE(app.LogContains("spaces or control characters"));
  app.StepFrames(1);
  for (size_t i = 0; i < std::size(bad); ++i) {
    ASSERT_TRUE(answers[i]) << bad[i];
    EXPECT_EQ(answers[i]->status, 0) << bad[i];
  }

  struct Good {
    const char* url;
    const char* scheme;
    const char* host;
    int port;
    const char* prefix;
  };
  // A missing scheme means https and a missing port 443. The scheme is lowercased, the brackets of
  // an IPv6 host are dropped and trailing slashes go, so "example.com/base//" gives the prefix
  // "/base".
  const Good good[] = {
      {"https://127.0.0.1:8080", "https", "127.0.0.1", 8080, ""},
      {"example.com/base//", "https", "example.com", 443, "/base"},
      {"HTTPS://svc.example.com", "https", "svc.example.com", 443, ""},
      {"https://[::1]:9000/p", "https", "::1", 9000, "/p"},
  };
  for (const Good& g : good) {
    auto a = host::ParseHttpAddress(g.url);
    ASSERT_TRUE(a) << g.url;
    EXPECT_EQ(a->scheme, g.scheme) << g.url;
    EXPECT_EQ(a->host, g.host) << g.url;
    EXPECT_EQ(a->port, g.port) << g.url;
    EXPECT_EQ(a->prefix, g.prefix) << g.url;
  }
}

TEST_F(HttpPostTest, NoAnswerAfterThePosterIsGone) {
  LocalHttpsServer srv;
  ASSERT_GT(srv.port(), 0);
  Gate gate;
  std::atomic<int> fastHits{0};
  srv.server().Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
    gate.Wait();
    res.set_content("late", "text/plain");
  });
  srv.server().Post("/fast", [&](const httplib::Request&, httplib::Response& res) {
    ++fastHits;
    res.set_content("quick", "text/plain");
  });

  int calls = 0;
  auto count = [&calls](int, const std::string&) { ++calls; };

  // In flight: the poster's end cuts the request short and joins its worker.
  auto poster = std::make_unique<HttpPost>();
  poster->SetTrustedCertificates(srv.CertFile());
  ASSERT_TRUE(poster->Post(srv.base(), "/slow", "{}", count, 10));
  // Makes sure that the request is in the handler, so the reset below meets one truly in flight.
  // The gate opens after the reset, so the poster has to end without the server's reply.
  gate.WaitEntered();
  poster.reset();
  gate.Open();

  // Answered but not yet delivered: the answer is dropped.
  poster = std::make_unique<HttpPost>();
  poster->SetTrustedCertificates(srv.CertFile());
  ASSERT_TRUE(poster->Post(srv.base(), "/fast", "{}", count, 10));
  // No frame is stepped here, since that would deliver the answer. InFlight falls to 0 when the
  // worker has finished, even though the callback is still waiting.
  for (int i = 0; i < 2000 && poster->InFlight() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(fastHits.load(), 1);
  poster.reset();
  // These frames give a stray answer from either poster the chance to arrive; calls must stay 0.
  app.StepFrames(3);
  EXPECT_EQ(calls, 0);

  // Shutdown drops what is pending and leaves the poster usable.
  HttpPost reused;
  reused.SetTrustedCertificates(srv.CertFile());
  ASSERT_TRUE(reused.Post(srv.base(), "/fast", "{}", count, 10));
  reused.Shutdown();
  app.StepFrames(2);
  EXPECT_EQ(calls, 0);
  std::optional<Answer> a;
  ASSERT_TRUE(reused.Post(srv.base(), "/fast", "{}", Into(a), 10));
  ASSERT_TRUE(StepUntil([&] { return a.has_value(); }));
  EXPECT_EQ(a->text, "quick");
}
