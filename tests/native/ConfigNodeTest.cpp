/*
 * Pins down how a parsed JSON document answers reads by key, by array index and by child position,
 * including the quiet defaults where nothing fits. The first three tests each parse the same
 * literal document afresh, so they share no state. The last test works on the ConfigTrees
 * singleton instead: it loads the trees, reads them through Tower's static helpers, then resets
 * them and repeats the reads after a load that fails.
 */
#include <gtest/gtest.h>

#include <climits>

#include "NativeTestSupport.h"
#include "engine/Log.h"
#include "native/ConfigNode.h"
#include "native/ConfigTrees.h"
#include "native/Tower.h"

using native::ConfigNode;

namespace {

ConfigNode::Json Doc() {
  // "z" stands before "a" on purpose: a parser that sorted its keys would swap them, and the
  // checks on member order would fail.
  return ConfigNode::Json::parse(R"({
    "Name": "Bottle", "Money": 100, "Ratio": 1.5, "Text5": "5", "TextBad": "5x",
    "Flag": true, "Obj": {"z": {"v": 1}, "a": {"v": 2}}, "Arr": [1, "two", 3.5, {"k": 4}],
    "Null": null, "Huge": 1e12, "Neg": -7.9
  })");
}

}  // namespace

// Every read of every key kind: absent keys and wrong kinds read "", 0 or nothing.
TEST(ConfigNodeTest, TolerantReadsTable) {
  auto node = ConfigNode::FromJson(Doc());
  struct Case {
    const char* key;
    const char* str;
    int i;
    float f;
    bool child;
  };
  // Numeric reads convert in steps worth knowing: -7.9 truncates towards zero to -7, 1e12 is
  // clamped to INT_MAX, and "5x" gives 0, not the 5 it starts with.
  const Case cases[] = {
      {"Name", "Bottle", 0, 0, false},
      {"Missing", "", 0, 0, false},
      {"Money", "100", 100, 100, false},
      {"Ratio", "1.5", 1, 1.5f, false},
      {"Text5", "5", 5, 5, false},
      {"TextBad", "5x", 0, 0, false},
      {"Flag", "true", 1, 1, false},
      {"Obj", "", 0, 0, true},
      {"Arr", "", 0, 0, true},
      {"Null", "", 0, 0, false},
      {"Huge", "1000000000000.0", INT_MAX, 1e12f, false},
      {"Neg", "-7.9", -7, -7.9f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(node->GetString(c.key), c.str);
    EXPECT_EQ(node->GetInt(c.key), c.i);
    EXPECT_FLOAT_EQ(node->GetFloat(c.key), c.f);
    EXPECT_EQ(node->GetChildByName(c.key) != nullptr, c.child);
    // A key whose value is null still counts as present, although its other reads look just like
    // those of "Missing".
    EXPECT_EQ(node->HasKey(c.key), std::string(c.key) != "Missing");
  }
}

TEST(ConfigNodeTest, ArraysAndChildrenByIndex) {
  auto node = ConfigNode::FromJson(Doc());
  EXPECT_EQ(node->GetArrayCount("Arr"), 4);
  EXPECT_EQ(node->GetArrayCount("Name"), 0);
  EXPECT_EQ(node->GetArrayCount("Missing"), 0);
  EXPECT_EQ(node->GetIntFromArray("Arr", 0), 1);
  EXPECT_EQ(node->GetStringFromArray("Arr", 1), "two");
  EXPECT_FLOAT_EQ(node->GetFloatFromArray("Arr", 2), 3.5f);
  // Beyond either end, on a non-array and on a missing key.
  EXPECT_EQ(node->GetIntFromArray("Arr", 4), 0);
  EXPECT_EQ(node->GetIntFromArray("Arr", -1), 0);
  EXPECT_EQ(node->GetStringFromArray("Name", 0), "");
  EXPECT_EQ(node->GetIntFromArray("Missing", 0), 0);

  // Children by index: array elements that are nodes, object members in file order.
  EXPECT_EQ(node->GetChildByIndex("Arr", 0), nullptr);  // a plain number
  ASSERT_NE(node->GetChildByIndex("Arr", 3), nullptr);
  EXPECT_EQ(node->GetChildByIndex("Arr", 3)->GetInt("k"), 4);
  EXPECT_EQ(node->GetChildByIndex("Arr", 9), nullptr);
  auto obj = node->GetChildByName("Obj");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->GetChildCount(), 2);
  EXPECT_EQ(obj->GetKeys(), (std::vector<std::string>{"z", "a"}));
  EXPECT_EQ(obj->GetChildByIndex(0)->GetInt("v"), 1);
  EXPECT_EQ(obj->GetChildByIndex(2), nullptr);
  EXPECT_EQ(obj->GetChildByIndex(-1), nullptr);
}

TEST(ConfigNodeTest, ChildOutlivesItsRootHandle) {
  native::ConfigNodePtr child;
  {
    auto root = ConfigNode::FromJson(Doc());
    // The root handle dies at the closing brace, so the child must itself keep alive whatever data
    // it reads from.
    child = root->GetChildByName("Obj")->GetChildByName("a");
  }
  EXPECT_EQ(child->GetInt("v"), 2);
}

TEST(ConfigNodeTest, BrokenTextLogsAndGivesNothing) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  EXPECT_EQ(ConfigNode::FromText("{\"a\": [1, 2", "broken.json"), nullptr);
  EXPECT_TRUE(engine::LogContains("broken.json"));
  // A top-level array is a valid document; the root need not be an object.
  EXPECT_NE(ConfigNode::FromText("[1]", "array.json"), nullptr);
  engine::SetLogCapture(false);
}

using ConfigTreesTest = nativetest::NativeTest;

TEST_F(ConfigTreesTest, TreesLoadOnceAndMissingOnesReadEmpty) {
  auto& trees = native::ConfigTrees::GetInstance();
  ASSERT_TRUE(trees.Load());
  EXPECT_EQ(native::Tower::GetTowerConfig()->GetChildByName("Bottle")->GetString("Icon"),
            "tower_bottle");
  EXPECT_TRUE(native::Tower::IsTower("Bottle"));
  EXPECT_FALSE(native::Tower::IsTower("Equip1"));  // an equipment entry of the same tree
  EXPECT_FALSE(native::Tower::IsTower("Nope"));
  EXPECT_EQ(native::Tower::GetIcon("Nope"), "");

  // Drops the trees loaded above, so the reads below show the state after a failed load.
  trees.Reset();
  engine::FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/native/Level");
  EXPECT_FALSE(trees.Load());
  EXPECT_TRUE(engine::LogContains("Data/Tower.json"));
  // The tree is an empty node here, not null, which is why callers can chain reads without
  // checking it first.
  EXPECT_EQ(trees.GetTowerTree()->GetChildCount(), 0);
  EXPECT_EQ(native::Tower::GetTowerConfig()->GetChildByName("Bottle"), nullptr);
}
