// Posts a JSON body over HTTPS without blocking the main loop. Each request runs on a worker
// thread; its answer (status and reply text) is delivered on the main loop at the start of a
// later frame. A request that cannot connect, times out, fails the server's certificate check or
// is refused delivers status 0 and an empty text, with a log line. Several requests may be in
// flight. Plain http is never used: what is posted (a device id, a phone number) must not travel
// in the clear.
//
// The poster owns its workers: destroying it (or Shutdown) cuts the requests in flight short,
// joins every worker, and drops the answers not yet delivered, so a callback never runs after
// its poster is gone. Create, use and destroy a poster on the main loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace host {

class HttpPost {
 public:
  using DoneFn = std::function<void(int status, const std::string& replyText)>;
  static constexpr int kDefaultTimeoutSeconds = 10;

  HttpPost();
  ~HttpPost();
  HttpPost(const HttpPost&) = delete;
  HttpPost& operator=(const HttpPost&) = delete;

  // Posts `jsonBody` (content type application/json) to `baseUrl` + `path`. `baseUrl` is
  // "https://host[:port][/prefix]" (no scheme means https; an "http://" address is refused with a
  // log line); `path` gets a leading "/" when it lacks one. `timeoutSeconds` bounds the connection
  // and each read and write (values below 1 mean kDefaultTimeoutSeconds). Answers false when the
  // address is unusable: the failure is logged and `onDone` still gets status 0 on the next frame.
  bool Post(const std::string& baseUrl, const std::string& path, const std::string& jsonBody,
            DoneFn onDone, int timeoutSeconds = kDefaultTimeoutSeconds);

  // Requests whose worker has not finished.
  size_t InFlight() const;
  // Server certificates are checked against the system's authorities, or only against those of
  // this PEM file when one is set ("" goes back to the system's). For later posts.
  void SetTrustedCertificates(const std::string& pemFile);
  // Cuts every request short, joins the workers and drops undelivered answers. The poster stays
  // usable.
  void Shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The parts of a base address.
struct HttpAddress {
  std::string scheme;  // "https"
  std::string host;    // a name, an IPv4 address, or an IPv6 address without brackets
  int port = 0;        // the scheme's port when the address names none
  std::string prefix;  // "" or a path starting with "/", without a trailing "/"
};
// Reads a base address; nothing for an unusable one (no host, a bad port, a scheme other than
// https, spaces or control characters). No scheme means https.
std::optional<HttpAddress> ParseHttpAddress(const std::string& baseUrl);

}  // namespace host
