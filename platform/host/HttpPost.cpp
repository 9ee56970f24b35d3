/*
 * Sends JSON posts from worker threads and brings each answer back to the main loop. Post checks
 * the address, copies what the worker needs into a Request and starts a thread on RunRequest,
 * which makes one client, sends, and queues the answer with RunOnMainLoop. A Job holds the thread,
 * its finished flag and a pointer to the running client, through which StopAll can interrupt it.
 * Queued answers hold a weak reference to the poster's token and are dropped once Shutdown has
 * replaced it. Finished threads are joined at the next Post or at Shutdown.
 */
#include "host/HttpPost.h"

#include <httplib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/Log.h"

namespace host {
namespace {

bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

bool IsIpv6Char(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

bool HasBadChar(const std::string& s) {
  for (char c : s) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // the cast keeps them apart, so only 0x00 to 0x20 and 0x7f are rejected.
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return true;
  }
  return false;
}

// One request: its worker, and the client while the worker runs it (so Shutdown can cut it).
struct Job {
  std::thread thread;
  std::atomic<bool> finished{false};
  // Guards `client`, which the worker sets and clears while the main loop may be calling stop() on
  // it.
  std::mutex mutex;
  httplib::ClientImpl* client = nullptr;
};

struct Request {
  HttpAddress address;
  std::string path;
  std::string body;
  std::string trusted;  // PEM file of the authorities to trust; "" the system's
  int timeout = HttpPost::kDefaultTimeoutSeconds;
};

std::string Where(const HttpAddress& a, const std::string& path) {
  // A host that came through ParseHttpAddress holds a colon only when it was written in brackets,
  // so the brackets are put back here to keep the port readable.
  bool v6 = a.host.find(':') != std::string::npos;
  return a.scheme + "://" + (v6 ? "[" + a.host + "]" : a.host) + ":" + std::to_string(a.port) +
         path;
}

std::unique_ptr<httplib::ClientImpl> MakeClient(const Request& req,
                                                [[maybe_unused]] std::string& failure) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  auto client = std::make_unique<httplib::SSLClient>(req.address.host, req.address.port);
  client->enable_server_certificate_verification(true);
  if (!req.trusted.empty()) client->set_ca_cert_path(req.trusted.c_str());
  return client;
#else
  failure = "https is not supported by this build";
  return nullptr;
#endif
}

// Runs on the worker thread. Touches nothing of the poster but `job`, and hands its answer to
// the main loop, where it is delivered only while `token` lives.
void RunRequest(Job& job, const Request& req, std::weak_ptr<int> token, HttpPost::DoneFn onDone) {
  int status = 0;
  std::string reply;
  std::string failure;
  try {
    std::unique_ptr<httplib::ClientImpl> client = MakeClient(req, failure);
    if (client) {
      client->set_connection_timeout(req.timeout);
      client->set_read_timeout(req.timeout);
      client->set_write_timeout(req.timeout);
      client->set_keep_alive(false);
      {
        std::lock_guard<std::mutex> lock(job.mutex);
        job.client = client.get();
      }
      httplib::Result res = client->Post(req.path, req.body, "application/json");
      {
        // After Post returns, the pointer is withdrawn before the client is destroyed at the end
        // of this block, so StopAll does not stop a dead client.
        std::lock_guard<std::mutex> lock(job.mutex);
        job.client = nullptr;
      }
      if (res) {
        status = res->status;
        reply = res->body;
      } else {
        failure = httplib::to_string(res.error());
      }
    }
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  // An exception can arrive after the status was already stored, so any failure resets both
  // values. An HTTP error such as 404 is not a failure here: it is delivered with its own status
  // and text.
  if (!failure.empty()) {
    status = 0;
    reply.clear();
  }
  engine::Director::GetInstance().RunOnMainLoop(
      [token = std::move(token), onDone = std::move(onDone), status, reply = std::move(reply),
       failure = std::move(failure), where = Where(req.address, req.path)] {
        // Shutdown also runs on the main loop, so the token cannot expire between this check and
        // the callback.
        if (token.expired()) return;
        if (!failure.empty())
          engine::Log("http: post to %s failed: %s", where.c_str(), failure.c_str());
        if (onDone) onDone(status, reply);
      });
  // Must stay the last use of `job`: once the flag is seen, the main loop joins this thread and
  // destroys the Job. The answer is queued before it, so InFlight can drop to 0 while a callback
  // is still waiting.
  job.finished = true;
}

}  // namespace

// Splits the text at "://", then at the first "/", then at the port colon. "host:8443/api//" gives
// scheme "https", host "host", port 8443 and prefix "/api"; the host keeps its letter case.
std::optional<HttpAddress> ParseHttpAddress(const std::string& baseUrl) {
  if (baseUrl.empty() || HasBadChar(baseUrl)) return std::nullopt;
  // A query or fragment mark would swallow the path that Post appends to the prefix, and "@" would
  // put user information in front of the host.
  if (baseUrl.find_first_of("?#@\\") != std::string::npos) return std::nullopt;
  HttpAddress out;
  std::string rest = baseUrl;
  size_t sep = rest.find("://");
  if (sep != std::string::npos) {
    std::string scheme = rest.substr(0, sep);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "https") return std::nullopt;
    rest = rest.substr(sep + 3);
  }
  out.scheme = "https";
  size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  std::string prefix = slash == std::string::npos ? "" : rest.substr(slash);
  std::string portText;
  // An IPv6 host contains colons itself, so it must be bracketed; only a colon right after "]"
  // starts a port.
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    out.host = authority.substr(1, close - 1);
    for (char c : out.host)
      if (!IsIpv6Char(c)) return std::nullopt;
    std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      portText = after.substr(1);
      if (portText.empty()) return std::nullopt;
    }
  } else {
    size_t colon = authority.find(':');
    out.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return std::nullopt;
    }
    for (char c : out.host)
      if (!IsHostChar(c)) return std::nullopt;
  }
  if (out.host.empty()) return std::nullopt;
  if (portText.empty()) {
    out.port = 443;
  } else {
    // Five digits reach 99999 at most, so the sum below cannot overflow before the range check.
    if (portText.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : portText) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    out.port = port;
  }
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  out.prefix = prefix;
  return out;
}

struct HttpPost::Impl {
  std::vector<std::unique_ptr<Job>> jobs;
  std::string trusted;
  // Answers are delivered only while the token they hold lives.
  std::shared_ptr<int> token = std::make_shared<int>(0);

  void ReapFinished() {
    for (auto it = jobs.begin(); it != jobs.end();) {
      if ((*it)->finished) {
        // The flag is the worker's last act, so this join hardly waits. It is needed because
        // destroying a joinable std::thread ends the program.
        if ((*it)->thread.joinable()) (*it)->thread.join();
        it = jobs.erase(it);
      } else {
        ++it;
      }
    }
  }

  void StopAll() {
    // A request may be between setting its client and starting to send, where a stop does not
    // hold; so each unfinished request is stopped again until its worker ends.
    for (auto& job : jobs) {
      while (!job->finished) {
        {
          std::lock_guard<std::mutex> lock(job->mutex);
          if (job->client) job->client->stop();
        }
        if (job->finished) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (job->thread.joinable()) job->thread.join();
    }
    jobs.clear();
  }
};

HttpPost::HttpPost() : impl_(std::make_unique<Impl>()) {}

HttpPost::~HttpPost() { Shutdown(); }

// The order matters. Dropping the token first makes answers already queued, and those the stopped
// workers still queue, expire; StopAll then joins the workers; the new token lets later posts
// deliver again.
void HttpPost::Shutdown() {
  impl_->token.reset();
  impl_->StopAll();
  impl_->token = std::make_shared<int>(0);
}

void HttpPost::SetTrustedCertificates(const std::string& pemFile) { impl_->trusted = pemFile; }

size_t HttpPost::InFlight() const {
  size_t n = 0;
  for (const auto& job : impl_->jobs)
    if (!job->finished) ++n;
  return n;
}

bool HttpPost::Post(const std::string& baseUrl, const std::string& path,
                    const std::string& jsonBody, DoneFn onDone, int timeoutSeconds) {
  impl_->ReapFinished();
  std::weak_ptr<int> token = impl_->token;
  // Logs the reason and queues status 0 rather than calling onDone inside Post, so callers see a
  // refusal arrive like any other answer. It moves onDone away, so Post must return right after
  // calling it.
  auto refuse = [&](const char* why) {
    engine::Log("http: cannot post to \"%s\" + \"%s\": %s", baseUrl.c_str(), path.c_str(), why);
    engine::Director::GetInstance().RunOnMainLoop([token, onDone = std::move(onDone)] {
      if (!token.expired() && onDone) onDone(0, std::string());
    });
    return false;
  };
  std::string lower = baseUrl.substr(0, 7);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // ParseHttpAddress would reject this scheme too; testing it first gives the log a more exact
  // reason.
  if (lower == "http://") return refuse("plain http is refused; the post goes over https only");
  std::optional<HttpAddress> address = ParseHttpAddress(baseUrl);
  if (!address) return refuse("not a usable https address");
  if (HasBadChar(path)) return refuse("the path holds spaces or control characters");

  Request req;
  req.address = *address;
  // Exactly one "/" is added when `path` lacks it: prefix "/api" with "login" gives "/api/login",
  // and with "" gives "/api/".
  req.path = address->prefix + (path.empty() || path.front() != '/' ? "/" : "") + path;
  req.body = jsonBody;
  req.trusted = impl_->trusted;
  req.timeout = timeoutSeconds < 1 ? kDefaultTimeoutSeconds : timeoutSeconds;

  auto job = std::make_unique<Job>();
  Job* raw = job.get();
  try {
    // The worker uses the raw pointer because the Job stays at its heap address when the
    // unique_ptr moves into `jobs`. onDone is copied, not moved, since refuse still needs it if
    // the thread cannot start.
    job->thread = std::thread([raw, req = std::move(req), token, onDone]() mutable {
      RunRequest(*raw, req, std::move(token), std::move(onDone));
    });
  } catch (const std::exception&) {
    return refuse("no worker thread could start");
  }
  impl_->jobs.push_back(std::move(job));
  return true;
}

}  // namespace host
