// UTF-8 helpers for text in labels and fonts. Decoding is tolerant: a byte sequence that is not
// well-formed UTF-8 (stray continuation byte, truncated sequence, overlong form, surrogate, value
// above U+10FFFF) becomes one U+FFFD per maximal bad run, and decoding carries on after it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Code points of `text`; bad sequences read as U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);

// UTF-8 bytes of one code point; a surrogate or a value above U+10FFFF gives U+FFFD's bytes.
std::string EncodeUtf8(char32_t cp);

// Number of code points DecodeUtf8 would return, without building the vector.
size_t Utf8Length(std::string_view text);

// True for characters that take a full em in a CJK font: CJK ideographs (and their extensions
// and compatibility forms), CJK radicals, CJK symbols and punctuation, hiragana, katakana,
// bopomofo, hangul jamo and syllables, full-width forms and signs. Half-width forms are narrow.
bool IsWideChar(char32_t cp);

// The bytes of `count` code points starting at code point `firstCodePoint` (count may run past
// the end; npos takes the rest). Code points are counted as DecodeUtf8 counts them; the bytes
// are copied from `text` unchanged, bad sequences included.
std::string Utf8Substr(std::string_view text, size_t firstCodePoint,
                       size_t count = std::string_view::npos);

}  // namespace engine
