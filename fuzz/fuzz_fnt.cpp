// Feeds bytes to the bitmap font reader and the UTF-8 helpers, then measures text in the font.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/BmFontData.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

// The same bytes are used twice, as text for the UTF-8 helpers and then as a font file, and a
// broken promise traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto cps = engine::DecodeUtf8(text);
  if (cps.size() != engine::Utf8Length(text)) __builtin_trap();
  size_t wide = 0;
  for (char32_t cp : cps) wide += engine::IsWideChar(cp);
  const size_t half = cps.size() / 2;
  // Both calls count code points, so the halves must rejoin to the exact input, malformed bytes
  // included; 5 code points split into 2 and 3.
  if (engine::Utf8Substr(text, 0, half) + engine::Utf8Substr(text, half) != text) __builtin_trap();

  auto font = engine::ParseBmFont(text, "fuzz.fnt");
  if (!font) return 0;
  if (font->chars.empty() || font->lineHeight <= 0) __builtin_trap();
  // The cut is at 512 bytes, so it can split a multi-byte character.
  const engine::Size s = font->Measure(text.substr(0, 512));
  if (s.height < 0) __builtin_trap();
  volatile size_t sink = wide;
  (void)sink;
  return 0;
}
