// The phone host channel: the game reaches the host by calling a static method of a host class,
// named by its role, with an argument list and the method's signature in the host's own type
// notation. A call answers whether it succeeded and the method's result.
//
// Channels: DesktopChannel (no host: every call fails, and the game's bridge answers its own
// fallbacks) and FakeHost (tests: scripted answers, every call recorded). Calls are synchronous
// and made on the main loop.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace host {

// Class roles of the host.
inline constexpr const char* kActivityClass = "activity";
inline constexpr const char* kShareClass = "share";
inline constexpr const char* kIosClass = "ios";

// A single value: nothing (monostate, the result of a method without one), true/false, an
// integer, a number, or a text.
using HostScalar = std::variant<std::monostate, bool, int, double, std::string>;
// A table of named single values (the iOS host takes its arguments this way: {ktime = 200}).
using HostTable = std::map<std::string, HostScalar>;
// An argument or a result.
using HostValue = std::variant<std::monostate, bool, int, double, std::string, HostTable>;

struct CallResult {
  bool ok = false;
  HostValue result;
};

// Tolerant readers of a value. Numbers read from integral numbers and decimal text (surrounding
// spaces allowed); texts from texts and from numbers and true/false (written in decimal);
// true/false from true/false, integers (non-zero is true) and the texts "true"/"false"/"1"/"0".
// Anything else reads as nothing.
std::optional<int> ToInt(const HostValue& v);
std::optional<double> ToDouble(const HostValue& v);
std::optional<bool> ToBool(const HostValue& v);
std::optional<std::string> ToText(const HostValue& v);
bool IsNothing(const HostValue& v);
// A readable form for logs and call records: 12, 0.5, true, "text", {ktime=200}, nil.
std::string Describe(const HostValue& v);

class HostChannel {
 public:
  virtual ~HostChannel() = default;
  virtual CallResult CallStatic(const std::string& classRole, const std::string& method,
                                const std::vector<HostValue>& args,
                                const std::string& signature) = 0;
};

using HostChannelPtr = std::shared_ptr<HostChannel>;

// No host on this machine: every call answers ok = false and nothing else happens.
class DesktopChannel : public HostChannel {
 public:
  CallResult CallStatic(const std::string&, const std::string&, const std::vector<HostValue>&,
                        const std::string&) override {
    return {};
  }
};

// The channel the game calls through; a DesktopChannel until SetChannel is called.
HostChannelPtr GetChannel();
// Installs `channel`; null goes back to a DesktopChannel.
void SetChannel(HostChannelPtr channel);

// Back to the state at program start: platform Other, the desktop channel, an empty callback
// table and an empty analytics record. For tests.
void ResetHost();

}  // namespace host
