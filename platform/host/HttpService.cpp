/*
 * Holds the one HTTP service the game posts through, made on first use by GetHttp and shut down by
 * SetHttp before another takes its place.
 */
#include "host/HttpService.h"

#include <utility>

namespace host {

void HttpPostService::Post(const std::string& baseUrl, const std::string& path,
                           const std::string& jsonBody, DoneFn onDone) {
  poster_.Post(baseUrl, path, jsonBody, std::move(onDone));
}

void FakeHttpService::Post(const std::string& baseUrl, const std::string& path,
                           const std::string& jsonBody, DoneFn onDone) {
  sent.push_back({baseUrl, path, jsonBody, std::move(onDone)});
}

void FakeHttpService::Answer(size_t index, int status, const std::string& replyText) {
  if (index >= sent.size() || !sent[index].onDone) return;
  // The callback is taken out before it runs because it may post again, which can reallocate
  // `sent`. Clearing the slot explicitly is what makes a second answer do nothing, as a moved-from
  // std::function has no specified content.
  DoneFn done = std::move(sent[index].onDone);
  sent[index].onDone = nullptr;
  done(status, replyText);
}

namespace {
std::shared_ptr<HttpService>& Current() {
  static std::shared_ptr<HttpService> current;
  return current;
}
}  // namespace

HttpService& GetHttp() {
  std::shared_ptr<HttpService>& current = Current();
  if (!current) current = std::make_shared<HttpPostService>();
  return *current;
}

void SetHttp(std::shared_ptr<HttpService> service) {
  std::shared_ptr<HttpService>& current = Current();
  if (current) current->Shutdown();
  current = std::move(service);
}

}  // namespace host
