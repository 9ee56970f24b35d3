/*
 * Puts a panel on the running scene for typing codes, and gives a battle a button that wins it.
 * The panel is held nowhere but in the scene, under its tag, so opening, closing and the open test
 * look it up there. Opening it fills the list from the statistics; the confirm button hands the
 * typed text to CheatExe, then closes the panel and reloads the modules. The module's own state is
 * one switch inside g_State.
 */
#include "Cheat.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

#include "Enum.h"
#include "GameScene.h"
#include "Main.h"
#include "Native.h"
#include "Stat.h"
#include "Util.h"
#include "engine/Director.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/TextField.h"

#ifdef PW_CHEATS

namespace {
struct CheatState {
  bool g_CheatOpen = false;
};
CheatState g_State;
}  // namespace

// Bound to the member inside g_State. Cheat_Reset assigns over the struct in place, so the
// reference stays valid and shows the reset value.
bool& g_CheatOpen = g_State.g_CheatOpen;
void Cheat_Reset() { g_State = {}; }

namespace {

constexpr int kPanelZ = 10;
constexpr int kLastListedWave = 50;
constexpr float kLineStep = 28;

engine::NodePtr RunningScene() {
  return engine::NodePtr(engine::Director::GetInstance().GetRunningScene());
}

// The amount of "AM": a whole positive number that fits an int; nothing otherwise.
std::optional<int> MoneyAmount(const std::string& word) {
  double v = 0;
  // from_chars stops at the first character it can't use, so the end pointer must reach the end of
  // the word: "12x" reads 12 but is refused. An empty word gives an error code. "inf" and "nan"
  // parse without error, hence the isfinite test.
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(v)) return {};
  const int64_t n = Util::ToInt(v);
  // The range is tested in 64 bits, before the narrowing cast: an n of 2147483647 passes,
  // 2147483648 gives nothing.
  if (n <= 0 || n > INT_MAX) return {};
  return static_cast<int>(n);
}

std::shared_ptr<ui::ScrollView> MakeList() {
  auto list = ui::ScrollView::Create();
  list->SetPosition(-400, -200);
  list->SetContentSize({600, 400});
  list->SetTouchEnabled(true);
  list->SetBounceEnabled(true);
  list->SetDirection(ui::ScrollView::Direction::Both);
  const std::vector<std::string> lines = Cheat_DamageLines();
  float y = 20;
  for (const std::string& line : lines) {
    auto text = ui::Text::Create(line, "Arial", 24);
    text->SetPosition(300, y);
    list->AddChild(text);
    y += kLineStep;
  }
  // The height grows with the lines: three lines stand at y = 20, 48 and 76 in an inner height of
  // 60 + 3 * 28 = 144.
  list->SetInnerContainerSize({600, 60 + kLineStep * static_cast<float>(lines.size())});
  return list;
}

}  // namespace

bool CheatIsOpend() {
  auto scene = RunningScene();
  return scene && scene->GetChildByTag(kCheatPanelTag);
}

void CheatClose() {
  if (auto scene = RunningScene()) scene->RemoveChildByTag(kCheatPanelTag);
}

std::vector<std::string> Cheat_DamageLines() {
  std::vector<std::string> lines;
  const auto& waves = Stat::GetInstance().m_TowerDamages;
  // Counting through the wave numbers fixes the order of the list and leaves out waves above 50.
  for (int w = 0; w <= kLastListedWave; ++w) {
    auto it = waves.find(w);
    if (it == waves.end() || it->second.empty()) continue;
    // The heading comes only after the empty check, so a wave with two tower types gives three
    // lines and a wave without records gives none.
    lines.push_back("第" + std::to_string(w) + "波:");
    for (const auto& [type, rec] : it->second)
      lines.push_back("  Tower=" + type + " Attack=" + std::to_string(rec.AttackCount) +
                      " Damage=" + std::to_string(Util::ToInt(rec.TotalDamage)));
  }
  return lines;
}

void CheatOpen() {
  auto scene = RunningScene();
  if (!scene) {
    gamelog("CheatOpen: no running scene");
    return;
  }
  // An open panel goes first, so that the tag names one panel and the list is built afresh.
  scene->RemoveChildByTag(kCheatPanelTag);
  auto root = engine::Node::Create();
  root->SetPosition(500, 320);

  auto backdrop = ui::ImageView::Create();
  backdrop->SetScale9Enabled(true);
  backdrop->SetContentSize({1000, 600});
  root->AddChild(backdrop);

  auto field = ui::TextField::Create("点我输入作弊码", "Arial", 30);
  field->SetPosition(200, 200);
  field->SetTouchEnabled(true);
  field->SetMaxLengthEnabled(true);
  field->SetMaxLength(30);
  root->AddChild(field);

  root->AddChild(MakeList());

  // The handler holds the field weakly, so it doesn't keep it alive; if the field is gone, the
  // code is empty.
  std::weak_ptr<ui::TextField> weakField = field;
  auto confirm = Util::CreateButton(
      [weakField](ui::Widget*, ui::TouchEventType t) {
        if (t != ui::TouchEventType::Ended) return;
        auto f = weakField.lock();
        const std::string code = f ? f->GetString() : "";
        // The text was copied out before this, since CheatClose removes the panel that holds the
        // field. The result is ignored: an unknown or refused code closes the panel and reloads as
        // well.
        CheatExe(code);
        CheatClose();
        ReloadAll();
      },
      "ui/UiKit/btn1_g1.png");
  if (confirm) {
    confirm->SetTitleText("确认作弊");
    confirm->SetPosition(0, -270);
    root->AddChild(confirm);
  }
  scene->AddChild(root, kPanelZ, kCheatPanelTag);
}

bool CheatExe(const std::string& code) {
  const std::vector<std::string> words = Util::SplitString(code, " ");
  if (words.empty()) return false;
  const std::string& name = words[0];
  if (name == "AM") {
    // "AM" alone gives an empty argument, which MoneyAmount refuses. Words after the second are
    // ignored.
    const std::string arg = words.size() > 1 ? words[1] : "";
    gamelog("CCCCCCCCCCCCCCCCCCCheat AddMoney %s", arg.c_str());
    const std::optional<int> amount = MoneyAmount(arg);
    GameScene* battle = GsMgr::GetGameScene().get();
    if (!amount || !battle) {
      gamelog("CheatExe: AM needs a whole amount above 0 and a battle; nothing added");
      return false;
    }
    battle->AddMoney(*amount, false, {0, 0});
    return true;
  }
  if (name == "AI" || name == "Bo") return true;
  return false;
}

void CheatWin() {
  GameScene* battle = GsMgr::GetGameScene().get();
  if (!battle) {
    gamelog("CheatWin: no battle");
    return;
  }
  // Set before the clearing below, so the result is already a win while the buildings are removed.
  battle->SetResult(EResult::Win);
  for (const auto& b : battle->GetObjectTable(native::EGameObjectType::Building)) {
    const std::string& t = b->GetTypeName();
    if (t == "Fort" || t == "Net" || t == "Net2" || b->HasBuff(EBuffType::CantBeAttack)) continue;
    battle->RemoveObject(b);
  }
}

void Cheat_AddWinButton(const engine::NodePtr& hudRoot) {
  if (!hudRoot) return;
  auto button = Util::CreateButton(
      [](ui::Widget*, ui::TouchEventType t) {
        // The handler captures no battle; CheatWin looks it up at the time of the press.
        if (t == ui::TouchEventType::Ended) CheatWin();
      },
      "ui/UiKit/btncl_guanqia3.png");
  if (!button) return;
  button->SetTitleText("通关点我");
  button->SetPosition(0, 30);
  hudRoot->AddChild(button, kCheatWinButtonTag, kCheatWinButtonTag);
}

void Cheat_OnLoad() {}

#endif  // PW_CHEATS
