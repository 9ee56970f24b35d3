/*
 * Checks the reader that turns plist XML into JSON, and the particle config built on top of it.
 * Both return an empty result and log the file's name together with a reason when the input can't
 * be used. The particle reader is more lenient with single values: it fills in defaults, clamps or
 * logs them, and gives up only on a broken plist, a wrong root or an unusable maxParticles. Tests
 * of failing input capture the log and look for the reason in it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/ParticleData.h"
#include "engine/PlistData.h"

using nlohmann::json;

namespace {

// Binary mode hands the parser the bytes as they are on disk. A file that can't be opened gives an
// empty string, which isn't valid XML, so the test using it stops at its ASSERT_TRUE.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The body goes in as it is, so callers have to write valid, escaped XML unless a broken file is
// what they want.
std::string Plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

// Nested(2) gives two opening tags followed by two closing ones, with the innermost array empty.
// Loops build it, so even a depth of 100000 costs no stack here.
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<array>";
  for (int i = 0; i < depth; ++i) s += "</array>";
  return s;
}

}  // namespace

TEST(PlistData, ConvertsEveryValueKindToJson) {
  const std::string xml = Plist(R"(
<dict>
  <key>name</key><string>fire &amp; smoke</string>
  <key>space</key><string> </string>
  <key>empty</key><string/>
  <key>count</key><integer>-42</integer>
  <key>big</key><integer>9007199254740993</integer>
  <key>hex</key><integer>0x1F</integer>
  <key>rate</key><real> 2.5e1 </real>
  <key>whole</key><real>3</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>when</key><date>2024-05-01T10:00:00Z</date>
  <key>blob</key><data>
    aGVs
    bG8=
  </data>
  <key>list</key><array><integer>1</integer><string>two</string><array/><dict/></array>
  <!-- a comment between entries -->
  <key>inner</key><dict><key>deep</key><dict><key>x</key><real>-0.5</real></dict></dict>
  <key>name</key><string>last one wins</string>
</dict>)");
  // The big integer is 2^53 + 1, which a double can't hold, so it shows that integers don't pass
  // through floating point. The data block loses its white space but stays base64 text, and hex
  // 0x1F is read as 31. Spaces around a real are ignored, while a string made of one space is
  // kept.
  auto j = engine::ParsePlist(xml, "all.plist");
  ASSERT_TRUE(j);
  // A braced list of pairs that each begin with a string becomes a JSON object, so arrays are
  // spelled out with json::array.
  const json expected = {
      {"name", "last one wins"},
      {"space", " "},
      {"empty", ""},
      {"count", -42},
      {"big", 9007199254740993},
      {"hex", 31},
      {"rate", 25.0},
      {"whole", 3.0},
      {"on", true},
      {"off", false},
      {"when", "2024-05-01T10:00:00Z"},
      {"blob", "aGVsbG8="},
      {"list", json::array({1, "two", json::array(), json::object()})},
      {"inner", {{"deep", {{"x", -0.5}}}}},
  };
  EXPECT_EQ(*j, expected);
  // The JSON library treats 3 and 3.0 as equal, so the comparison above wouldn't notice a real
  // stored as an integer.
  EXPECT_TRUE((*j)["whole"].is_number_float());
  EXPECT_TRUE((*j)["count"].is_number_integer());
}

TEST(PlistData, AcceptsABareRootArrayAndNestingUpToTheLimit) {
  auto arr = engine::ParsePlist("<array><string>a</string><integer>7</integer></array>", "bare");
  ASSERT_TRUE(arr);
  EXPECT_EQ(*arr, json::array({"a", 7}));
  // Exactly the limit is still accepted; one level more is among the rejected cases below.
  EXPECT_TRUE(engine::ParsePlist(Plist(Nested(engine::kMaxPlistDepth)), "deep"));
}

TEST(PlistData, RejectsBrokenAndHostileFilesWithALogLine) {
  struct Case {
    const char* what;
    std::string xml;
    const char* log;
  };
  const std::vector<Case> cases = {
      {"not xml", "<plist><dict>", "XML error"},
      {"empty", "", "XML error"},
      {"root is a string", Plist("<string>x</string>"), "not a dict or an array"},
      {"empty plist", Plist(""), "not a dict or an array"},
      {"key without value", Plist("<dict><key>a</key></dict>"), "key 'a' has no value"},
      {"value without key", Plist("<dict><string>a</string></dict>"), "where a key was expected"},
      {"bad integer", Plist("<array><integer>12x</integer></array>"), "bad integer '12x'"},
      {"empty integer", Plist("<array><integer/></array>"), "bad integer"},
      {"integer overflow", Plist("<array><integer>-99999999999999999999</integer></array>"),
       "bad integer"},
      {"real nan", Plist("<array><real>nan</real></array>"), "bad real"},
      {"real inf", Plist("<array><real>1e999</real></array>"), "bad real"},
      {"unknown element", Plist("<dict><key>a</key><float>1</float></dict>"),
       "unknown element <float>"},
      {"too deep", Plist(Nested(engine::kMaxPlistDepth + 1)), "nesting deeper than"},
      {"far too deep", Plist(Nested(100000)), "nesting deeper than"},
  };
  engine::SetLogCapture(true);
  for (const Case& c : cases) {
    // Clearing before each case keeps an earlier message from satisfying this one's checks.
    engine::ClearCapturedLog();
    // The case nested 100000 deep shows that the parser gives up at its limit instead of recursing
    // until the stack runs out.
    EXPECT_FALSE(engine::ParsePlist(c.xml, "bad.plist")) << c.what;
    EXPECT_TRUE(engine::LogContains("bad.plist")) << c.what;
    EXPECT_TRUE(engine::LogContains(c.log)) << c.what;
  }
  engine::SetLogCapture(false);
}

TEST(ParticleData, ReadsEveryKeyOfAnEmitterFile) {
  auto c = engine::ParseParticleConfig(ReadText(PW_TEST_DATA "/readers/particle.plist"), "spark");
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->duration, 2.5f);
  // A positive duration means the emitter ends by itself.
  EXPECT_FALSE(c->IsLooping());
  EXPECT_EQ(c->maxParticles, 120);
  EXPECT_FLOAT_EQ(c->lifespan, 1.5f);
  EXPECT_FLOAT_EQ(c->lifespanVariance, 0.25f);
  EXPECT_FLOAT_EQ(c->emissionRate, 60);
  EXPECT_FLOAT_EQ(c->speed, 80);
  EXPECT_FLOAT_EQ(c->speedVariance, 10);
  EXPECT_FLOAT_EQ(c->angle, 270);
  EXPECT_FLOAT_EQ(c->angleVariance, 15);
  EXPECT_FLOAT_EQ(c->startSize, 32);
  EXPECT_FLOAT_EQ(c->endSize, 4);
  // Channels are fractions scaled to 0..255, so 51 answers to 0.2.
  EXPECT_EQ(c->startColor, engine::Color4B(255, 128, 0, 255));
  EXPECT_EQ(c->endColor, engine::Color4B(51, 51, 51, 0));
  EXPECT_EQ(c->textureFileName, "spark.png");
  EXPECT_EQ(c->sourcePositionVariance, engine::Vec2(12, 3.5f));
  EXPECT_FLOAT_EQ(c->gravityX, 0);
  EXPECT_FLOAT_EQ(c->gravityY, -150);
  EXPECT_EQ(c->emitterType, 0);
}

TEST(ParticleData, AbsentKeysTakeDefaults) {
  auto c = engine::ParseParticleConfig(Plist("<dict><key>maxParticles</key><integer>50</integer>"
                                             "<key>particleLifespan</key><string>2</string>"
                                             "<key>startParticleSize</key><real>10</real>"
                                             "<key>finishParticleSize</key><real>-1</real>"
                                             "<key>startColorRed</key><real>0</real>"
                                             "<key>startColorAlpha</key><real>7</real></dict>"),
                                       "min");
  ASSERT_TRUE(c);
  // Without a duration the emitter loops.
  EXPECT_TRUE(c->IsLooping());
  EXPECT_EQ(c->maxParticles, 50);
  EXPECT_FLOAT_EQ(c->lifespan, 2);                              // numeric string
  // No rate is given, so it is derived to keep the pool full: 50 particles over 2 seconds make 25
  // a second.
  EXPECT_FLOAT_EQ(c->emissionRate, 25);                         // maxParticles / lifespan
  EXPECT_FLOAT_EQ(c->endSize, 10);                              // -1: same as the start
  // Red is given as 0, the absent green and blue count as 1, and an alpha of 7 is cut to 1.
  EXPECT_EQ(c->startColor, engine::Color4B(0, 255, 255, 255));  // alpha clamped to 1
  EXPECT_EQ(c->endColor, c->startColor);                        // finish channels follow the start
  EXPECT_EQ(c->textureFileName, "");
  EXPECT_EQ(c->emitterType, 0);
}

TEST(ParticleData, RejectsBrokenFilesAndClampsStrangeValues) {
  engine::SetLogCapture(true);
  struct Case {
    const char* what;
    std::string xml;
    const char* log;
  };
  const std::vector<Case> bad = {
      {"broken plist", "<plist><dict><key>maxParticles</key>", "XML error"},
      {"root array", Plist("<array/>"), "not a dict"},
      {"no maxParticles", Plist("<dict><key>speed</key><real>3</real></dict>"), "maxParticles"},
      {"zero", Plist("<dict><key>maxParticles</key><integer>0</integer></dict>"), "maxParticles"},
      {"negative", Plist("<dict><key>maxParticles</key><integer>-5</integer></dict>"),
       "maxParticles"},
      {"not a number", Plist("<dict><key>maxParticles</key><string>many</string></dict>"),
       "maxParticles"},
  };
  // There is no default for maxParticles: missing, zero, negative or unreadable, it rejects the
  // whole file.
  for (const Case& c : bad) {
    engine::ClearCapturedLog();
    EXPECT_FALSE(engine::ParseParticleConfig(c.xml, "bad.plist")) << c.what;
    EXPECT_TRUE(engine::LogContains("bad.plist")) << c.what;
    EXPECT_TRUE(engine::LogContains(c.log)) << c.what;
  }
  engine::ClearCapturedLog();
  // These values are odd but don't stop the file from loading; each is replaced by a usable one
  // and leaves its own log line.
  auto c =
      engine::ParseParticleConfig(Plist("<dict><key>maxParticles</key><integer>99999999</integer>"
                                        "<key>particleLifespan</key><real>-3</real>"
                                        "<key>emitterType</key><integer>5</integer>"
                                        "<key>speed</key><dict/></dict>"),
                                  "odd.plist");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->maxParticles, engine::kMaxParticlesLimit);
  EXPECT_FLOAT_EQ(c->lifespan, 0);
  // A lifespan of 0 can't be divided by, so the rate is the particle limit itself.
  EXPECT_FLOAT_EQ(c->emissionRate, static_cast<float>(engine::kMaxParticlesLimit));
  EXPECT_EQ(c->emitterType, 0);
  // A dict where a number belongs is logged and read as 0.
  EXPECT_FLOAT_EQ(c->speed, 0);
  EXPECT_TRUE(engine::LogContains("above the limit"));
  EXPECT_TRUE(engine::LogContains("negative particleLifespan"));
  EXPECT_TRUE(engine::LogContains("unknown emitterType"));
  EXPECT_TRUE(engine::LogContains("'speed' is not a usable number"));
  engine::SetLogCapture(false);
}
