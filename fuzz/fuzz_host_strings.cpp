// Texts that come from outside: the host's answers and arguments (read as numbers and switches)
// and the HTTP base address setting.
#include <cstdint>
#include <string>

#include "host/HostChannel.h"
#include "host/HttpPost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  host::HostValue v = text;
  (void)host::ToInt(v);
  (void)host::ToDouble(v);
  (void)host::ToBool(v);
  (void)host::ToText(v);
  (void)host::Describe(v);
  if (auto a = host::ParseHttpAddress(text)) {
    if (a->host.empty() || a->port < 1 || a->port > 65535) __builtin_trap();
    if (!a->prefix.empty() && (a->prefix.front() != '/' || a->prefix.back() == '/'))
      __builtin_trap();
  }
  return 0;
}
