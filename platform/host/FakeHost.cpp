/*
 * Records each call made through the channel, then answers it from a script looked up by class
 * role and method. Answer, Fail and AnswerWith write to the same map, so the last one used for a
 * pair wins. Calls back into the game take the CallGameFromHost route, so their handlers run
 * later, not inside CallGame.
 */
#include "host/FakeHost.h"

#include "host/GameCallbacks.h"

namespace host {

std::string FakeHost::Call::Text() const {
  std::string out = classRole + "." + method + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += Describe(args[i]);
  }
  return out + ")";
}

CallResult FakeHost::CallStatic(const std::string& classRole, const std::string& method,
                                const std::vector<HostValue>& args, const std::string& signature) {
  // Recorded before the script runs, so the script finds its own call in Calls() and nested calls
  // land after it.
  calls_.push_back({classRole, method, args, signature});
  auto it = scripts_.find({classRole, method});
  if (it == scripts_.end()) return {unscriptedOk_, {}};
  // A copy of the call and of the script: the script may call the host again or rescript it.
  Call call = calls_.back();
  Script script = it->second;
  return script(call);
}

void FakeHost::Answer(const std::string& classRole, const std::string& method, HostValue result) {
  scripts_[{classRole, method}] = [result = std::move(result)](const Call&) {
    return CallResult{true, result};
  };
}

void FakeHost::Fail(const std::string& classRole, const std::string& method) {
  scripts_[{classRole, method}] = [](const Call&) { return CallResult{}; };
}

void FakeHost::AnswerWith(const std::string& classRole, const std::string& method, Script script) {
  // Calling an empty std::function throws, so an empty script is stored as a failure instead.
  if (!script) {
    Fail(classRole, method);
    return;
  }
  scripts_[{classRole, method}] = std::move(script);
}

std::vector<std::string> FakeHost::CallTexts() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const auto& c : calls_) out.push_back(c.Text());
  return out;
}

std::vector<FakeHost::Call> FakeHost::CallsOf(const std::string& method) const {
  std::vector<Call> out;
  for (const auto& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

bool FakeHost::CallGame(const std::string& name, std::vector<HostValue> args) {
  return CallGameFromHost(name, std::move(args));
}

std::shared_ptr<FakeHost> InstallFakeHost(Platform platform) {
  auto fake = std::make_shared<FakeHost>();
  SetPlatform(platform);
  // The channel shares ownership with the returned pointer, so a test can go on scripting the fake
  // after this.
  SetChannel(fake);
  return fake;
}

}  // namespace host
