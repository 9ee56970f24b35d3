/*
 * Checks the general helpers: text splitting, number conversion, angles, random draws, day stamps,
 * node dumps and back-key handling. Many tests walk a table of inputs and expected results and
 * stream the input into the failure message, so a new case is usually one more row. Tests that
 * need a scene, key presses or the log run on the GameTest fixture and go through its app. Some
 * rows set process-wide state, such as the random source or the current tutorial, so they must set
 * it before the call under test.
 */
#include <cmath>
#include <limits>

#include "Enum.h"
#include "GameTest.h"
#include "GsMgr.h"
#include "Tutorial.h"
#include "Util.h"

namespace {

using pwtest::GameTest;
using V = std::vector<std::string>;

// Dropped pieces shift the later ones forward: in "a^^b" the b comes back at index 1, not 2, so
// callers cannot rely on fixed positions when a field may be empty.
TEST(Util, SplitStringDropsEmptyPieces) {
  const struct {
    std::string text, sep;
    V pieces;
  } cases[] = {
      {"a^^b", "^", {"a", "b"}},
      {"^a^", "^", {"a"}},
      {"", "^", {}},
      {"^^^", "^", {}},
      {"a,b;c", ",;", {"a", "b;c"}},  // the first byte of the separator only
      {"x y", "", {"x", "y"}},        // no separator: a space
      {"x  y ", " ", {"x", "y"}},
      {"大树^蜂蜜", "^", {"大树", "蜂蜜"}},  // multi-byte text stays whole
  };
  for (const auto& c : cases) EXPECT_EQ(Util::SplitString(c.text, c.sep), c.pieces) << c.text;
  EXPECT_EQ(Util::SplitString("x y"), (V{"x", "y"}));
}

TEST(Util, NumberHelpers) {
  // Conversion cuts toward zero, so -2.7 gives -2 where floor would give -3. NaN and infinity
  // become 0, while 1e30 is held at the int64 maximum; a plain cast of these values is undefined
  // in C++.
  const struct {
    double x;
    int64_t i;
  } ints[] = {{2.7, 2},  {-2.7, -2}, {3, 3},        {0, 0},
              {-0.5, 0}, {NAN, 0},   {INFINITY, 0}, {1e30, std::numeric_limits<int64_t>::max()}};
  for (const auto& c : ints) EXPECT_EQ(Util::ToInt(c.x), c.i) << c.x;

  // Truncating the input before counting would break the 0.5 row: it counts one digit, while 0 and
  // negative numbers count none.
  const struct {
    double n;
    int digits;
  } bits[] = {{0, 0}, {9, 1}, {10, 2}, {0.5, 1}, {-3, 0}, {999.99, 3}, {1e6, 7}, {NAN, 0}};
  for (const auto& c : bits) EXPECT_EQ(Util_GetNumberBit(c.n), c.digits) << c.n;
  // The text form needs the whole text to be a number. Blanks around it are accepted, but "12abc"
  // gives 0 instead of counting its leading digits.
  EXPECT_EQ(Util_GetNumberBit("123"), 3);
  EXPECT_EQ(Util_GetNumberBit(" 45.5 "), 2);
  EXPECT_EQ(Util_GetNumberBit("12abc"), 0);
  EXPECT_EQ(Util_GetNumberBit(""), 0);
  EXPECT_EQ(Util_GetNumberBit(std::nullopt), 0);

  // The centre is half the content size plus the offset: 100 x 40 gives (50, 20), and (5, -5)
  // moves it to (55, 15). A null node adds nothing, so the offset alone remains.
  auto node = engine::Node::Create();
  node->SetContentSize({100, 40});
  EXPECT_EQ(CenterPos(node.get()), engine::Vec2(50, 20));
  EXPECT_EQ(CenterPos(node.get(), 5, -5), engine::Vec2(55, 15));
  EXPECT_EQ(CenterPos(nullptr, 1, 2), engine::Vec2(1, 2));
}

TEST(Util, GetAngleAxesAndQuadrants) {
  // Angles are radians from 0 up to 2 PI, so straight down is 3 PI / 2 and not the -PI / 2 that
  // atan2 gives. Two equal points give 0.
  const struct {
    engine::Vec2 to;
    double angle;
  } cases[] = {
      {{1, 0}, 0},           {{0, 1}, PI / 2}, {{-1, 0}, PI},         {{0, -1}, 3 * PI / 2},
      {{0, 0}, 0},           {{1, 1}, PI / 4}, {{-1, 1}, 3 * PI / 4}, {{-1, -1}, 5 * PI / 4},
      {{1, -1}, 7 * PI / 4},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Util::GetAngle({0, 0}, c.to), c.angle, 1e-6) << c.to.x << "," << c.to.y;
  EXPECT_NEAR(Util::GetAngle({10, 10}, {10, 20}), PI / 2, 1e-6);
}

// A generator that answers a fixed r.
class FixedRandom : public engine::Random {
 public:
  explicit FixedRandom(double r) : r_(r) {}
  double Uniform01() override { return r_; }

 private:
  double r_;
};

TEST_F(GameTest, GetRandomIntMapsTheDrawAndGuardsEmptyRanges) {
  // The draw becomes k, the whole part of r * 10000, and the result is lo + k mod (hi - lo). For
  // 0.99995 over 1 to 5 that is 1 + 3 = 4, so the upper bound is not reached.
  const struct {
    double r, lo, hi, result;
  } cases[] = {
      {0.5, 0, 7, 2},               // k 5000, 5000 mod 7 = 2
      {0.99995, 1, 5, 4},           // k 9999, 1 + 9999 mod 4
      {0.0, 3, 9, 3},               // k 0
      {0.5, 10.5, 13, 10.5},        // fractional bounds: 5000 mod 2.5 = 0
      {0.12345, 0, 1000.5, 233.5},  // k 1234, 1234 mod 1000.5
      {0.5, 4, 4, 4},               // empty range: the lower bound
      {0.5, 9, 2, 9},               // reversed range: the lower bound
  };
  for (const auto& c : cases) {
    engine::SetRandom(std::make_shared<FixedRandom>(c.r));
    EXPECT_DOUBLE_EQ(Util::GetRandomInt(c.lo, c.hi), c.result) << c.r << " " << c.lo << " " << c.hi;
  }
  // Takes out the last fixed generator, so the 200 draws below are not tied to one value and are
  // checked by range and wholeness only.
  engine::SetRandom(nullptr);
  for (int i = 0; i < 200; ++i) {
    double v = Util::GetRandomInt(-3, 3);
    EXPECT_GE(v, -3);
    EXPECT_LT(v, 3);
    EXPECT_EQ(v, std::floor(v));
  }
}

TEST_F(GameTest, DayStamps) {
  // Result codes: 1 when the second day is later, 0 for identical text, -1 when either is absent,
  // and 2 for the remaining rows.
  const struct {
    std::optional<std::string> d1, d2;
    int result;
  } cases[] = {
      {"01/02/15", "01/03/15", 1}, {"12/31/14", "01/01/15", 1},    {"01/03/15", "01/02/15", 2},
      {"05/05/15", "05/05/15", 0}, {std::nullopt, "01/01/15", -1}, {"01/01/15", std::nullopt, -1},
      {"02/01/15", "01/31/15", 2}, {"01/01/15", "01//01/15", 2},  // same fields, other text
  };
  for (const auto& c : cases)
    EXPECT_EQ(Util_ComperDate(c.d1, c.d2), c.result)
        << c.d1.value_or("nothing") << " vs " << c.d2.value_or("nothing");

  // A fixed zone keeps the stamps independent of the machine. 1420070399 is the last second of
  // 2014 in UTC, so one second more must compare as a later day.
  engine::SetTimeZone("UTC");
  EXPECT_EQ(Util_GetDateStamp(0), "01/01/70");
  EXPECT_EQ(Util_GetDateStamp(1420070399), "12/31/14");
  EXPECT_EQ(Util_ComperDate(Util_GetDateStamp(1420070399), Util_GetDateStamp(1420070400)), 1);
  EXPECT_EQ(Util_CurrDateLaterDate(30), 30 * 86400);
  // This many days times 86400 does not fit in an int64; the result must still be positive instead
  // of wrapping round.
  EXPECT_GT(Util_CurrDateLaterDate(std::numeric_limits<int64_t>::max()), 0);
}

TEST_F(GameTest, EditionCodesAndKeyDigest) {
  EXPECT_FALSE(Util_IsKorvel());
  g_MediaCode = Util_KorvelCodes().front();
  EXPECT_TRUE(Util_IsKorvel());
  EXPECT_EQ(Util_KorvelCodes().size(), 7u);
  // SHA-256("abc") begins ba7816bf.
  EXPECT_EQ(Util::KeyDigest("abc"), "ba7816bf");
  EXPECT_EQ(Util::KeyDigest(""), "");
}

TEST_F(GameTest, DumpNodeTreeAndPrintTable) {
  auto scene = app.Boot();
  auto child = engine::Node::Create();
  child->SetName("panel");
  child->SetPosition(12.5f, 30);
  child->SetVisible(false);
  child->SetOpacity(128);
  // The draw order comes before the tag: 4 is read back as "z" and 77 as "tag". The root was given
  // no tag, and its dump shows null.
  scene->AddChild(child, 4, 77);
  nlohmann::ordered_json j = Util::DumpNodeTree(scene.get());
  EXPECT_EQ(j["kind"], "Scene");
  EXPECT_TRUE(j["tag"].is_null());
  ASSERT_EQ(j["children"].size(), 1u);
  const auto& c = j["children"][0];
  EXPECT_EQ(c["name"], "panel");
  EXPECT_EQ(c["tag"], 77);
  EXPECT_EQ(c["z"], 4);
  EXPECT_EQ(c["position"][0], 12.5);
  EXPECT_EQ(c["visible"], false);
  EXPECT_EQ(c["opacity"], 128);
  EXPECT_TRUE(c["children"].empty());

  Util::PrintTable(nlohmann::json::parse(R"({"a":1,"b":{"c":"x"}})"));
  EXPECT_TRUE(app.LogContains("a = 1"));
  EXPECT_TRUE(app.LogContains("  c = \"x\""));
}

// ---- back key ----

TEST_F(GameTest, BackKeyRouting) {
  static const TutorialRow kSomeTutorial{"SomeTutorial"};
  // A tutorial blocks the key altogether. Otherwise an open popup takes it: outside battle the
  // popup closes in place of the callback, and in battle neither happens.
  const struct {
    const char* name;
    bool tutorial, inBattle, popup;
    engine::KeyCode key;
    bool onBack, popupClosed;
  } cases[] = {
      {"plain back", false, false, false, engine::KeyCode::Escape, true, false},
      {"back closes the popup", false, false, true, engine::KeyCode::Escape, false, true},
      {"battle back", false, true, false, engine::KeyCode::Escape, true, false},
      {"battle with popup", false, true, true, engine::KeyCode::Escape, false, false},
      {"tutorial", true, false, true, engine::KeyCode::Escape, false, false},
      {"tutorial in battle", true, true, false, engine::KeyCode::Escape, false, false},
      {"other key", false, false, true, engine::KeyCode::Menu, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Director::GetInstance().Reset();
    // Without this, the Escape line logged by an earlier row would satisfy the log check of a
    // later one.
    engine::ClearCapturedLog();
    auto scene = app.Boot();
    auto ui = engine::Node::Create();
    scene->AddChild(ui, ESceneTag::UI, ESceneTag::UI);
    if (c.popup) {
      scene->AddChild(engine::Node::Create(), ESceneTag::Mask, ESceneTag::Mask);
      scene->AddChild(engine::Node::Create(), ESceneTag::TipUI, ESceneTag::TipUI);
      scene->AddChild(engine::Node::Create(), ESceneTag::AddItem, ESceneTag::AddItem);
      scene->AddChild(engine::Node::Create(), 0, kLevelPreviewBackdropTag);
    }
    g_CurTutorial = c.tutorial ? &kSomeTutorial : nullptr;
    int backs = 0;
    Util_RegBackAction(
        ui, [&] { ++backs; }, c.inBattle);
    app.PressKey(c.key);
    EXPECT_EQ(backs, c.onBack ? 1 : 0);
    if (c.popup) {
      bool gone = !scene->GetChildByTag(ESceneTag::TipUI);
      EXPECT_EQ(gone, c.popupClosed);
      EXPECT_EQ(!scene->GetChildByTag(ESceneTag::Mask), c.popupClosed);
      EXPECT_EQ(!scene->GetChildByTag(ESceneTag::AddItem), c.popupClosed);
      EXPECT_EQ(!scene->GetChildByTag(kLevelPreviewBackdropTag), c.popupClosed);
    }
    // Every release is logged with its code, whatever follows.
    EXPECT_TRUE(app.LogContains("key released: " + std::to_string(static_cast<int>(c.key))));
  }
}

TEST_F(GameTest, BackKeyListenerGoesWithItsNode) {
  auto scene = app.Boot();
  auto ui = engine::Node::Create();
  scene->AddChild(ui);
  int backs = 0;
  Util_RegBackAction(ui, [&] { ++backs; });
  // The local pointer still holds the node, so it is leaving the scene, not being destroyed, that
  // silences the listener.
  ui->RemoveFromParent();
  app.PressKey(engine::KeyCode::Escape);
  EXPECT_EQ(backs, 0);
  Util_RegBackAction(nullptr, [&] { ++backs; });  // nothing to bind to: nothing happens
}

}  // namespace
