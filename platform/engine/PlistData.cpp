/*
 * Converts XML property list text into a JSON value. ParsePlist lets pugixml build the tree, finds
 * the root container and hands it to a Reader, whose Value picks a conversion by tag and recurses
 * through Dict and Array. The first failure is logged by Fail and passed up as false, so a bad
 * element rejects the document as a whole. ParseInteger and ParseReal demand that the full trimmed
 * text be a number.
 */
#include "engine/PlistData.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

#include "engine/Log.h"
#include "engine/Strings.h"

namespace engine {
namespace {

// Text of an element: its character data and CDATA sections joined.
std::string TextOf(const pugi::xml_node& node) {
  std::string out;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return out;
}

bool ParseInteger(std::string_view s, nlohmann::json& out) {
  s = Trim(s);
  bool negative = false;
  // The sign is taken off first because std::from_chars refuses it for an unsigned target, and
  // before the 0x test, so "-0x10" gives -16.
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" stays in base 10, where parsing stops at 'x' and fails.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  uint64_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || ptr != s.data() + s.size()) return false;
  if (negative) {
    // A magnitude of 2^63 is valid for INT64_MIN alone; it does not fit in int64_t before
    // negation, so that case is written out.
    if (v > uint64_t{1} << 63) return false;
    out = v == uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(v);
  } else {
    if (v > static_cast<uint64_t>(INT64_MAX))
      out = v;  // unsigned 64-bit values stay exact
    else
      out = static_cast<int64_t>(v);
  }
  return true;
}

bool ParseReal(std::string_view s, nlohmann::json& out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // std::from_chars accepts "inf" and "nan", so they are refused here.
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

class Reader {
 public:
  explicit Reader(const std::string& name) : name_(name) {}

  // `depth` is the number of containers around the node: 0 for the root, which Dict or Array then
  // sees as 1.
  bool Value(const pugi::xml_node& node, int depth, nlohmann::json& out) {
    const char* tag = node.name();
    if (std::strcmp(tag, "dict") == 0) return Dict(node, depth + 1, out);
    if (std::strcmp(tag, "array") == 0) return Array(node, depth + 1, out);
    if (std::strcmp(tag, "string") == 0 || std::strcmp(tag, "date") == 0) {
      out = TextOf(node);
      return true;
    }
    if (std::strcmp(tag, "data") == 0) {
      // Line breaks and indentation are dropped, but the base64 text itself is not decoded.
      std::string text = TextOf(node), packed;
      for (char c : text)
        if (!IsSpace(c)) packed += c;
      out = std::move(packed);
      return true;
    }
    if (std::strcmp(tag, "integer") == 0) {
      if (ParseInteger(TextOf(node), out)) return true;
      return Fail("bad integer " + Quote(TextOf(node)));
    }
    if (std::strcmp(tag, "real") == 0) {
      if (ParseReal(TextOf(node), out)) return true;
      return Fail("bad real " + Quote(TextOf(node)));
    }
    if (std::strcmp(tag, "true") == 0) {
      out = true;
      return true;
    }
    if (std::strcmp(tag, "false") == 0) {
      out = false;
      return true;
    }
    return Fail(std::string("unknown element <") + tag + ">");
  }

 private:
  bool Dict(const pugi::xml_node& node, int depth, nlohmann::json& out) {
    // The limit bounds the recursion between Value and the two container methods.
    if (depth > kMaxPlistDepth)
      return Fail("nesting deeper than " + std::to_string(kMaxPlistDepth) + " levels");
    out = nlohmann::json::object();
    for (pugi::xml_node k = node.first_child(); k; k = k.next_sibling()) {
      if (k.type() != pugi::node_element) continue;
      if (std::strcmp(k.name(), "key") != 0)
        return Fail(std::string("<") + k.name() + "> where a key was expected");
      pugi::xml_node v = k.next_sibling();
      while (v && v.type() != pugi::node_element) v = v.next_sibling();
      const std::string key = TextOf(k);
      if (!v) return Fail("key " + Quote(key) + " has no value");
      nlohmann::json value;
      if (!Value(v, depth, value)) return false;
      // A repeated key replaces the earlier value.
      out[key] = std::move(value);
      // Moves on to the value, so the loop's step lands on the next key; otherwise the value would
      // be taken for a key and rejected.
      k = v;
    }
    return true;
  }

  bool Array(const pugi::xml_node& node, int depth, nlohmann::json& out) {
    if (depth > kMaxPlistDepth)
      return Fail("nesting deeper than " + std::to_string(kMaxPlistDepth) + " levels");
    out = nlohmann::json::array();
    for (pugi::xml_node v = node.first_child(); v; v = v.next_sibling()) {
      if (v.type() != pugi::node_element) continue;
      nlohmann::json value;
      if (!Value(v, depth, value)) return false;
      out.push_back(std::move(value));
    }
    return true;
  }

  bool Fail(const std::string& what) {
    LogLine("plist " + name_ + ": " + what);
    return false;
  }

  // Quoted text of the file for a log line, cut short when long.
  static std::string Quote(const std::string& s) {
    return "'" + (s.size() > 64 ? s.substr(0, 64) + "..." : s) + "'";
  }

  const std::string& name_;
};

}  // namespace

std::optional<nlohmann::json> ParsePlist(std::string_view xml, const std::string& name) {
  pugi::xml_document doc;
  // parse_ws_pcdata_single keeps whitespace that is an element's sole content, so a string holding
  // one space does not turn empty.
  const pugi::xml_parse_result res =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!res) {
    Log("plist %s: XML error at offset %td: %s", name.c_str(), res.offset, res.description());
    return std::nullopt;
  }
  pugi::xml_node root = doc.document_element();
  // The plist wrapper is optional: a document whose root is a bare dict or array is read the same
  // way.
  if (root && std::strcmp(root.name(), "plist") == 0) {
    root = root.first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
  }
  if (!root || (std::strcmp(root.name(), "dict") != 0 && std::strcmp(root.name(), "array") != 0)) {
    Log("plist %s: the root is not a dict or an array", name.c_str());
    return std::nullopt;
  }
  Reader reader(name);
  nlohmann::json out;
  // `out` may be partly filled on failure and is dropped.
  if (!reader.Value(root, 0, out)) return std::nullopt;
  return out;
}

}  // namespace engine
