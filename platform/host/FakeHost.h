// A scriptable host for tests. Every call is recorded in order; answers are scripted per
// (class role, method): a fixed value, a failure, or a function of the call. A method without a
// script answers ok with no value (a host whose method exists and returns nothing), unless
// SetUnscriptedOk(false) makes unscripted calls fail. The fake can also call the game's globals
// back, as the host does.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/HostChannel.h"
#include "host/Platform.h"

namespace host {

class FakeHost : public HostChannel {
 public:
  struct Call {
    std::string classRole;
    std::string method;
    std::vector<HostValue> args;
    std::string signature;
    // role.method(arg, arg), e.g. activity.LevelInfo("12", 1)
    std::string Text() const;
  };
  using Script = std::function<CallResult(const Call& call)>;

  CallResult CallStatic(const std::string& classRole, const std::string& method,
                        const std::vector<HostValue>& args, const std::string& signature) override;

  // The method answers ok with `result`.
  void Answer(const std::string& classRole, const std::string& method, HostValue result);
  // The method fails (ok = false), as a host without it does.
  void Fail(const std::string& classRole, const std::string& method);
  // The method answers what `script` makes of the call (it may call the game back).
  void AnswerWith(const std::string& classRole, const std::string& method, Script script);
  void SetUnscriptedOk(bool ok) { unscriptedOk_ = ok; }

  const std::vector<Call>& Calls() const { return calls_; }
  // The Text() of every call, oldest first.
  std::vector<std::string> CallTexts() const;
  // The calls of one method, in order.
  std::vector<Call> CallsOf(const std::string& method) const;
  void ClearCalls() { calls_.clear(); }

  // Calls the game's global `name` as the host does: it runs on the main loop next frame.
  bool CallGame(const std::string& name, std::vector<HostValue> args = {});

 private:
  std::map<std::pair<std::string, std::string>, Script> scripts_;
  std::vector<Call> calls_;
  bool unscriptedOk_ = true;
};

// Makes a FakeHost the channel and `platform` (Android unless told) the platform; answers it.
std::shared_ptr<FakeHost> InstallFakeHost(Platform platform = Platform::Android);

}  // namespace host
