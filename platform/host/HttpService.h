// The game's HTTP service: one JSON post at a time that never blocks, with its answer (the HTTP
// status and the reply text) delivered later on the main loop. Like the clock and the random
// generator it is a replaceable service: play uses HttpPostService (cpp-httplib on worker
// threads, over https only), tests install a FakeHttpService and answer its posts by hand.
// Main loop only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/HttpPost.h"

namespace host {

class HttpService {
 public:
  // Status 0 and an empty text when no answer came (refused address, no network, time-out).
  using DoneFn = std::function<void(int status, const std::string& replyText)>;
  virtual ~HttpService() = default;
  // Posts `jsonBody` to `baseUrl` + `path`; `onDone` runs later on the main loop, once.
  virtual void Post(const std::string& baseUrl, const std::string& path,
                    const std::string& jsonBody, DoneFn onDone) = 0;
  // Cuts the posts in flight short; their answers are dropped.
  virtual void Shutdown() {}
};

// The default: an HttpPost (https only; see HttpPost.h).
class HttpPostService : public HttpService {
 public:
  void Post(const std::string& baseUrl, const std::string& path, const std::string& jsonBody,
            DoneFn onDone) override;
  void Shutdown() override { poster_.Shutdown(); }
  HttpPost& Poster() { return poster_; }

 private:
  HttpPost poster_;
};

// Keeps every post; a test answers one with Answer (on the main loop, like a real answer).
class FakeHttpService : public HttpService {
 public:
  struct Sent {
    std::string baseUrl, path, body;
    DoneFn onDone;
  };
  void Post(const std::string& baseUrl, const std::string& path, const std::string& jsonBody,
            DoneFn onDone) override;
  void Shutdown() override { sent.clear(); }
  // Delivers the answer of post `index` (once; a second answer does nothing).
  void Answer(size_t index, int status, const std::string& replyText);

  std::vector<Sent> sent;
};

// The service in use; an HttpPostService unless replaced. Do not keep the reference across
// SetHttp.
HttpService& GetHttp();
// Installs `service`; nullptr puts the default back (made afresh on next use).
void SetHttp(std::shared_ptr<HttpService> service);

}  // namespace host
