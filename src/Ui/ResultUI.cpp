/*
 * Turns a finished battle into a saved result and a result screen. Create calls Init, which reads
 * the battle scene, records the win or loss, loads the layout and lists the rewards; Create then
 * shows the layout and, if a reward has an amount, lays a touch-blocking card layer over it.
 * ShowCard and Claim call each other until no amount is left, after which AfterCards adds the
 * touch hint and the gift offer. The battle's ids wait in g_State for that last step. Init must
 * run while the battle scene still exists, as life, towers and buildings are read from it.
 */
#include "ResultUI.h"

#include <algorithm>
#include <cstdio>

#include "BuyUI.h"
#include "ChapterInfoConfig.h"
#include "ChooseLevelUI.h"
#include "CompLabel.h"
#include "DialogBox_Gift.h"
#include "Enum.h"
#include "EquipUI.h"
#include "GsMgr.h"
#include "HelpLevelConfig.h"
#include "HeroConfig.h"
#include "HeroUI.h"
#include "LangBridge.h"
#include "LoadingScene.h"
#include "Main.h"
#include "ModelAnimation.h"
#include "Native.h"
#include "Quest.h"
#include "Record.h"
#include "TreeConfig.h"
#include "TreeUI.h"
#include "Tutorial.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "native/Tower.h"
#include "ui/LayoutReader.h"
#include "ui/Widget.h"

namespace ResultUI {

namespace {

// These titles are shown on the counters and are also the keys that CardImage compares whole, so a
// reward built with other wording gets an empty image name.
const char* const kStarTitles[3] = {"获得第1颗星星", "获得第2颗星星", "获得第3颗星星"};
const char* const kRepeatTitle = "再次通关奖励";
const char* const kFullLifeTitle = "首次满血通关";
const char* const kClearTitle = "首次障碍全清";

// A null root gives null, so lookups can be chained on a layout or "Center" that was not found,
// and callers test just the final widget.
ui::WidgetPtr Seek(const engine::NodePtr& root, const std::string& name) {
  return root ? ui::As<ui::Widget>(ui::SeekNodeByName(root, name)) : nullptr;
}

using Util::OnRelease;

// The level's own value wins if it is positive; a missing, zero or negative one falls back to the
// chapter's. With "Star2" at 0 in the level data and a fallback of 30 the result is 30.
int Amount(const native::ConfigNodePtr& data, const std::string& key, int fallback) {
  const int v = data ? data->GetInt(key) : 0;
  return v > 0 ? v : fallback;
}

// Every obstacle is down: each building other than the fort and the nets is marked unattackable.
bool AllObstaclesClear(const GameScene& scene) {
  // A battle without such buildings counts as cleared, because nothing in the loop can return
  // false.
  for (const auto& b : scene.GetObjectTable(native::EGameObjectType::Building)) {
    const std::string& t = b->GetTypeName();
    if (t == "Fort" || t == "Net" || t == "Net2") continue;
    if (!b->HasBuff(EBuffType::CantBeAttack)) return false;
  }
  return true;
}

// The three optionals go unchanged to ChooseLevelUI::Create; nullopt states no wish, which is
// different from passing false.
void ToLevelChoice(std::optional<bool> autoPreview, std::optional<bool> walk,
                   std::optional<bool> star) {
  GsMgr_RunScene(ChooseLevelUI::Create(std::nullopt, autoPreview, walk, star));
}

// Adds one reward column whose number counts up to the amount. Column is the reward's index in
// Init's list, so a reward keeps its place even when its neighbours are left out.
void AddCounter(const engine::NodePtr& panel, int column, const Reward& r) {
  if (!panel) return;
  // The panel is split in three and each column sits in the middle of its third: 600 wide gives x
  // = 100, 300 and 500.
  const float w = panel->GetContentSize().width / 3;
  auto col = engine::Node::Create();
  col->SetName("Column" + std::to_string(column));
  col->SetPosition(w * (static_cast<float>(column) + 0.5f), panel->GetContentSize().height / 2);
  if (auto title = engine::Label::Create(r.title, Util::kDefaultFont, 24)) {
    title->SetTextColor({0, 0, 0, 255});
    title->SetPosition(0, 30);
    col->AddChild(title);
  }
  if (auto icon = engine::Sprite::Create(g_UiKitPath + "icon_diamond.png")) {
    icon->SetScale(0.8f);
    icon->SetPosition(-30, -10);
    col->AddChild(icon);
  }
  auto number = engine::Label::Create("+1", Util::kDefaultFont, 24);
  number->SetName("Count");
  number->SetTextColor({91, 56, 7, 255});  // brown on the light panel
  number->SetPosition(20, -10);
  col->AddChild(number);
  panel->AddChild(col);
  const int amount = r.amount;
  // The count starts at 1, or at the amount itself if that is smaller. It is shared so that every
  // run of the tick continues from the same value after this function has returned.
  auto counter = std::make_shared<int>(std::min(1, amount));
  number->SetString("+" + std::to_string(*counter));
  // The label owns its running action and the action owns the callback, so a strong pointer here
  // would close a cycle and keep the label alive.
  std::weak_ptr<engine::Label> weak = number;
  auto tick = engine::CallFunc::Create([weak, counter, amount] {
    auto n = weak.lock();
    // The repeating action is not stopped at the end; once the amount is reached each further tick
    // returns here without touching the text.
    if (!n || *counter >= amount) return;
    *counter = NextCount(*counter, amount);
    n->SetString("+" + std::to_string(*counter));
  });
  // One step every 0.05 s, its size taken from NextCount.
  number->RunAction(engine::RepeatForever::Create(
      engine::Sequence::Create(engine::DelayTime::Create(0.05f), tick)));
}

// Puts the earned stars into the win layout and wires its buttons. prevBest is the star count from
// before this win and decides which stars are animated.
void BuildWin(const engine::NodePtr& layout, int chapterId, int levelId, int goal,
              const Record::WinResult& win, int prevBest) {
  for (const char* name : {"Button_Chooes", "Button_Share", "Button_Continue", "Button_NextStar"})
    if (auto b = Seek(layout, name)) Util_FixButtonFont(b);
  Tutorial_Trigger("StarsOpen");
  const ChapterRow* chapter = g_Chapters.Get(chapterId);
  // Below the chapter's OpenStarsAtLv a first-star win shows a single still star in slot "Star2";
  // from that level on, or for a higher goal, slots 1 to goal are filled.
  if (goal == 1 && chapter && levelId < chapter->OpenStarsAtLv) {
    if (auto slot = Seek(layout, "Star2"))
      if (auto s = engine::Sprite::Create("ui/UiKit/star1.png")) slot->AddChild(s, 1, 1);
  } else {
    for (int i = 1; i <= goal; ++i) {
      auto slot = Seek(layout, "Star" + std::to_string(i));
      auto s = slot ? engine::Sprite::Create("ui/UiKit/star1.png") : nullptr;
      if (!s) continue;
      slot->AddChild(s, 1, 1);
      // Only stars above the earlier best are animated: with prevBest 1 and goal 2, "Star1" stands
      // still and "Star2" plays.
      if (prevBest < i) {
        // The star starts at double size, swells to 2.94 and drops to 1, five steps of 5/60 s
        // each. The last step must end at 1, or the star stays oversized in its slot.
        s->SetScale(2);
        s->RunAction(engine::Sequence::Create(
            engine::ScaleTo::Create(5.f / 60, 2.02f), engine::ScaleTo::Create(5.f / 60, 2.12f),
            engine::ScaleTo::Create(5.f / 60, 2.5f), engine::ScaleTo::Create(5.f / 60, 2.94f),
            engine::ScaleTo::Create(5.f / 60, 1.f)));
      }
    }
  }

  // Captures by value, because the handler runs long after BuildWin has returned and its
  // references to the result are gone.
  auto chooes = [=] {
    // When the tutorial reports true the tap ends here, before any progress is changed; the other
    // two win buttons follow the same rule.
    if (Tutorial_Trigger("ExchangeStar")) return;
    Record::GetInstance().setClickOutPass(0);
    ToLevelChoice(false, std::nullopt, goal > 1 && !win.hadAllStars);
    Util_PlayMusic(g_BgMusic);
  };
  OnRelease(Seek(layout, "Button_Chooes"), chooes);

  auto nextStar = Seek(layout, "Button_NextStar");
  // The button is offered after a two-star win alone, so its handler leads on to the third star.
  if (nextStar) nextStar->SetVisible(goal == 2);
  OnRelease(nextStar, [] {
    if (Tutorial_Trigger("ExchangeStar")) return;
    // An unset star counts as 1, so the choice moves to 2; a set star of 2 moves to 3.
    g_Progress.Star = g_Progress.Star.value_or(1) + 1;
    ToLevelChoice(true, std::nullopt, true);
  });

  const std::optional<Record::NextLevel> next =
      Record::GetInstance().GetNextLevel(chapterId, levelId);
  auto cont = Seek(layout, "Button_Continue");
  // Shown when this win is a new record and the next level lies in the same chapter; at a
  // chapter's end it stays hidden.
  if (cont) cont->SetVisible(win.newRecord && next && next->chapter == chapterId);
  OnRelease(cont, [next] {
    if (Tutorial_Trigger("ExchangeStar")) return;
    if (!next) return;
    const ChapterRow* c = g_Chapters.Get(next->chapter);
    // Positions are 1-based: position 3 is Levels[2]. Both bounds are checked before the index is
    // formed, as 0 would wrap to a huge size_t.
    if (!c || next->position < 1 || next->position > static_cast<int>(c->Levels.size())) return;
    g_Progress.Chapter = c;
    // Points into the chapter table's own row, not at a copy, so it holds as long as that table is
    // left unchanged.
    g_Progress.Level = &c->Levels[static_cast<size_t>(next->position - 1)];
    g_Progress.Star = 1;
    Record::GetInstance().setClickOutPass(0);
    ToLevelChoice(false, next->sameChapter, false);
  });
}

// Wires the lose layout, lists the battle's quests and, if there were none, may show the level's
// help text instead.
void BuildLose(const engine::NodePtr& layout, int chapterId, int levelId, int goal) {
  for (const char* name : {"Button_Share", "Button_Continue", "Button_Home"})
    if (auto b = Seek(layout, name)) Util_FixButtonFont(b);
  OnRelease(Seek(layout, "Button_Home"), [] {
    ToLevelChoice(std::nullopt, std::nullopt, std::nullopt);
    Util_PlayMusic(g_BgMusic);
  });
  OnRelease(Seek(layout, "Button_Continue"), [] {
    // Without tili the retry stops at the purchase offer and the result screen stays, so the
    // player can press the button again afterwards.
    if (Record::GetInstance().GetTili() == 0) {
      BuyUI_BuyTili();
      return;
    }
    // The old battle is shut down before the loading scene is created and run, so the two do not
    // overlap.
    native::GsMgr::Shutdown();
    GsMgr_RunScene(LoadingScene::Create());
  });
  // The battle's quests with their reached or failed marks; a row without entries means the goal
  // had no quests.
  bool anyGoal = false;
  if (auto panel = Seek(layout, "Panel_Quest")) {
    auto row = Quest::GetInstance().GetResultNode();
    row->SetPosition(0, panel->GetContentSize().height / 2);
    anyGoal = !row->GetChildren().empty();
    panel->AddChild(row);
  }
  // Help tips are looked up for a first-star battle without quests; otherwise tips stays null and
  // the layout is left as it is.
  const nlohmann::ordered_json* tips =
      (!anyGoal && goal == 1) ? HelpLevelConfig_Find(chapterId, levelId) : nullptr;
  auto help = Seek(layout, "Help_Tips");
  if (tips && help) {
    // The two lines make room for the tip, and are hidden only once both a tip and its holder are
    // known to exist.
    for (const char* name : {"line1", "line2"})
      if (auto line = Seek(layout, name)) line->SetVisible(false);
    auto tip = CompLabel::CreateWithTable(HelpLevelConfig_ToRichText(*tips));
    tip->SetName("Tip");
    tip->SetPosition(CenterPos(help.get()));
    help->AddChild(tip, 1);
    help->SetVisible(true);
  }
}

// The greyed or wired promote button.
void WirePromote(const ui::WidgetPtr& button, const PromoteChoice& choice,
                 std::function<void()> below, std::function<void()> atTop) {
  if (!button) return;
  // Dropping the earlier label first lets the same button be wired again without stacking texts.
  button->RemoveChildByTag(kPromoteLabelTag);
  auto label = Util::CreateButtonLabel(choice.label);
  label->SetPosition(CenterPos(button.get()));
  button->AddChild(label, 100, kPromoteLabelTag);
  // An inactive choice gets no handler at all, and touch is switched off as well, so the greyed
  // button does not answer taps.
  if (!choice.active) {
    Util_GraySprite(button.get(), true);
    button->SetTouchEnabled(false);
    return;
  }
  // Exactly one of the two handlers is attached, fixed by the level at the time the popup was
  // built.
  OnRelease(button, choice.top ? std::move(atTop) : std::move(below));
}

// The battle whose cards are shown (read when the last card is claimed).
struct CardContext {
  int chapterId = 0;
  int levelId = 0;
  int goal = 1;
};

// The module's whole mutable state, kept in one object so that ResultUI_Reset can clear it with
// one assignment.
struct ResultUIState {
  std::optional<bool> g_isResultUI;
  CardContext card;
};
ResultUIState g_State;

CardContext& Context() { return g_State.card; }

// Declared ahead because Claim and ShowCard call each other.
void ShowCard(const std::shared_ptr<std::vector<Reward>>& rewards,
              const std::weak_ptr<engine::Node>& weakLayer);

// Pays one reward and moves on to the next card. The vector keeps its size throughout, so an index
// stays valid from one card to the next.
void Claim(const std::shared_ptr<std::vector<Reward>>& rewards, size_t index,
           const std::weak_ptr<engine::Node>& weakLayer) {
  Reward& r = (*rewards)[index];
  if (r.amount <= 0) return;
  const int amount = r.amount;
  // Zeroed before paying: a second tap on the same card finds 0 and returns, and ShowCard takes
  // the next entry that still has an amount.
  r.amount = 0;
  Record::GetInstance().AddData(ESaveNumType::Diamond, amount, EDataGetType::Free);
  ShowCard(rewards, weakLayer);
}

// Shows the first unclaimed reward, or ends the card sequence when none is left. It does nothing
// if the layer is already gone.
void ShowCard(const std::shared_ptr<std::vector<Reward>>& rewards,
              const std::weak_ptr<engine::Node>& weakLayer) {
  auto layer = weakLayer.lock();
  if (!layer) return;
  // The previous card goes first, so one card at most hangs on the layer.
  layer->RemoveChildByName("Card");
  auto it =
      std::find_if(rewards->begin(), rewards->end(), [](const Reward& r) { return r.amount > 0; });
  // For amounts {30, 0, 10} the cards are entry 0 and then entry 2; the third call finds nothing
  // and comes here.
  if (it == rewards->end()) {
    const CardContext ctx = Context();
    // The parent is fetched before the layer leaves it, since afterwards the layer no longer knows
    // the scene. AfterCards needs that scene's UI child, the result layout.
    engine::NodePtr parent = layer->GetParent() ? layer->GetParent()->shared_from_this() : nullptr;
    layer->RemoveFromParent();
    if (parent)
      AfterCards(parent->GetChildByTag(ESceneTag::UI), ctx.chapterId, ctx.levelId, ctx.goal);
    return;
  }
  const size_t index = static_cast<size_t>(it - rewards->begin());
  const engine::Size vs = engine::Director::GetInstance().GetVisibleSize();
  auto card = engine::Node::Create();
  card->SetName("Card");
  card->SetPosition(vs.width / 2, vs.height / 2);
  auto dim = engine::LayerColor::Create(engine::Color4B(0, 0, 0, 180), vs.width, vs.height);
  // The card's origin is the screen centre, so the dimmer is moved back by half the screen to
  // cover it from the bottom-left corner.
  dim->SetPosition(-vs.width / 2, -vs.height / 2);
  card->AddChild(dim, -2);
  auto glow = engine::Sprite::Create(g_UiKitPath + "light.png");
  if (glow) {
    card->AddChild(glow, -1);
    Anim_Gift(glow, 1.5f);
  }
  auto cell = engine::Node::Create();
  cell->SetName("Cookies");
  createQueueUI(cell, "ui/UiKit/popup1_pbinggan.png", it->amount);
  card->AddChild(cell, 1);
  if (auto title = engine::Sprite::Create(g_UiKitPath + CardImage(it->title))) {
    title->SetPosition(0, 110);
    card->AddChild(title, 1);
  }
  auto claim = Util::CreateButton(
      [rewards, index, weakLayer](ui::Widget*, ui::TouchEventType t) {
        // Ended is the release over the button; the press itself claims nothing.
        if (t == ui::TouchEventType::Ended) Claim(rewards, index, weakLayer);
      },
      "ui/UiKit/btn1_g1.png");
  if (claim) {
    claim->SetName("Button_Claim");
    claim->SetPosition(0, -110);
    if (auto text = engine::Sprite::Create(g_UiKitPath + "text_ljlq.png")) {
      text->SetPosition(CenterPos(claim.get()));
      claim->AddChild(text, 1);
    }
    card->AddChild(claim, 2);
  }
  // The card grows from nothing to full size in 0.2 s, and the dimmer and glow grow with it as its
  // children.
  card->SetScale(0);
  card->RunAction(engine::ScaleTo::Create(0.2f, 1.f));
  layer->AddChild(card, 1);
}

}  // namespace

// The step widens with the count so that large amounts do not take too long: 4 below 200, 7 from
// 200, 10 from 300. The minimum makes it land exactly on the amount, e.g. 198, 202, then 205 for
// an amount of 205.
int NextCount(int counter, int amount) {
  const int step = counter < 200 ? 4 : 3 * (counter / 100) + 1;
  return std::min(counter + step, amount);
}

std::string CardImage(const std::string& title) {
  // The file number is the index plus one: the second star title gives "text_hdd2kxx.png".
  for (int i = 0; i < 3; ++i)
    if (title == kStarTitles[i]) return "text_hdd" + std::to_string(i + 1) + "kxx.png";
  if (title == kRepeatTitle) return "text_zctgjl.png";
  if (title == kFullLifeTitle) return "text_scmxtg.png";
  if (title == kClearTitle) return "text_sczaqq.png";
  return "";
}

namespace {
// A promote button's choice for the subject in use of a table, its level and whether all is owned.
PromoteChoice PromoteFor(const std::vector<HeroRow>& table, const std::string& type, int level,
                         bool allOwned, const char* upgrade, const char* buy) {
  // A subject without a row is not at the top and so stays upgradable.
  const HeroRow* row = HeroConfig_Find(table, type);
  const bool top = row && level >= row->TopLevel();
  // Three outcomes: below the top, an active upgrade; at the top with everything owned, a greyed
  // upgrade; at the top with something still to own, an active buy button. A hero at level 5 with
  // a TopLevel of 5 and one hero missing gets the last.
  if (!top) return {upgrade, false, true};
  if (allOwned) return {upgrade, true, false};
  return {buy, true, true};
}
}  // namespace

PromoteChoice PromoteHero() {
  Record& record = Record::GetInstance();
  const std::string hero = record.GetUseTower();
  return PromoteFor(HeroConfig, hero, record.GetSkillLvl(hero), HeroUI::BuyAllHero(), "升级伙伴",
                    "购买伙伴");
}

PromoteChoice PromoteUfo() {
  Record& record = Record::GetInstance();
  const auto [equip, level] = record.GetUseEquip();
  return PromoteFor(EquipConfig, equip, level, EquipUI::BuyAllEquip(), "升级飞碟", "购买飞碟");
}

PromoteChoice PromoteTree() {
  const std::vector<TreeConfigRow>& table = TreeConfig();
  const std::string name = table.empty() ? "" : table.front().protectName;
  const int level = Record::GetInstance().getTree().lvl;
  // The first table row stands for the tree, and its number of protectValue entries is the highest
  // level: with 10 entries, level 9 is upgradable and level 10 is the top. An empty table counts
  // as top, so the button is greyed.
  const bool top = table.empty() || level >= static_cast<int>(table.front().protectValue.size());
  return {"升级" + name, top, !top};
}

// Builds the promote popup from the current levels. The choices are taken once, here, so the popup
// must be opened again to show a later change.
void OpenPromote() {
  ui::WidgetPtr layout = ui::LoadLayout(kPromoteLayout);
  if (!layout) return;
  auto center = Seek(layout, "Center");
  OnRelease(Seek(center, "Button_Close"), [] { GsMgr_CloseTipUI(); });
  WirePromote(
      Seek(center, "Button_Hero"), PromoteHero(),
      [] {
        // The level preview is cleared before the next popup opens, and the same holds for the
        // three handlers below that also leave this popup for a hero or equipment screen.
        ClearLevelPreView();
        if (ui::WidgetPtr panel = HeroUI::InfoUI())
          GsMgr_CreateTipUI(panel, std::nullopt, nullptr, TipUIConfig("resultHeroInfoUI"));
      },
      [] {
        ClearLevelPreView();
        OpenHeroUI();
      });
  WirePromote(
      Seek(center, "Button_Ufo"), PromoteUfo(),
      [] {
        ClearLevelPreView();
        if (ui::WidgetPtr panel = EquipUI::InfoUI())
          GsMgr_CreateTipUI(panel, std::nullopt, nullptr, TipUIConfig("resultEquipInfoUI"));
      },
      [] {
        ClearLevelPreView();
        OpenEquipUI();
      });
  // The tree's top handler is empty because PromoteTree makes a tree at the top inactive, so
  // WirePromote returns before attaching it.
  WirePromote(
      Seek(center, "Button_Tree"), PromoteTree(), [] { TreeUI::OpenTreeUI(); }, [] {});
  GsMgr_CreateTipUI(layout, std::string(kPromoteName), nullptr, TipUIConfig("promoteUI"));
}

void AfterCards(const engine::NodePtr& layout, int chapterId, int levelId, int goal) {
  // The hint belongs to first-star wins on levels 1 to 4 of chapter 1. A null layout skips it but
  // still lets the gift offer below run.
  if (layout && chapterId == 1 && levelId >= 1 && levelId <= 4 && goal == 1) {
    if (auto cont = Seek(layout, "Button_Continue")) {
      // An earlier hint is removed first, so a repeated call leaves one.
      cont->RemoveChildByTag(kContinueHintTag);
      if (auto hint = native::Effect::Create("tutorial_touch2")) {
        hint->SetPosition(CenterPos(cont.get()));
        cont->AddChild(hint, 10, kContinueHintTag);
      }
      // Lifts the button above siblings with a lower order, so the hint drawn on it is not
      // covered.
      cont->SetLocalZOrder(100);
    }
  }
  Record& record = Record::GetInstance();
  if (!record.IsDropGift()) return;
  const bool firstLevel = chapterId == 1 && levelId == 1;
  // The very first level has its own switch, g_ShowAGift; every other level asks g_ShowBGift.
  if (!(firstLevel ? g_ShowAGift : g_ShowBGift)) return;
  // Set before the offer opens, so that code run while it opens already sees it; taken back below
  // if no offer appeared.
  g_isResultUI = true;
  std::optional<PopupOptions> options;
  // With g_ShowDGift on, closing the offer leads to the gift dialog; otherwise the options stay
  // empty.
  if (g_ShowDGift) {
    options = PopupOptions{};
    options->closeFun = [](const std::string&, const std::string&) {
      DialogBox_Gift(nullptr, "Gift", true);
    };
  }
  if (!BuyUI::BuyXingGuang(std::move(options))) g_isResultUI = false;
}

// Records the battle first and loads the layout second, so a layout that cannot be read does not
// lose the result.
Built Init(bool win, int chapterId, int levelId, int goal) {
  Built out;
  Util_StopMusic();
  g_isShowBuy = true;
  GameScene* scene = GsMgr::GetGameScene().get();
  native::ConfigNodePtr data = scene ? scene->GetLevelData() : nullptr;
  if (!data) {
    gamelog("levelData is nil");
    return out;
  }
  Record& record = Record::GetInstance();
  // Must be read before OnLevelWin records this win: the star reward and the star animation both
  // compare the goal with the earlier best.
  const int prevBest = record.GetLevelStar(chapterId, levelId);
  const std::string hero = record.GetUseTower();
  const auto equip = record.GetUseEquip();
  // The analytics event reporter: ids and labels are their parts joined by "_".
  LangBridge_Analytics(g_MacAddress + "_useTower",
                       hero + "_" + std::to_string(record.GetSkillLvl(hero)));
  LangBridge_Analytics(g_MacAddress + "_useEquip",
                       equip.first + "_" + std::to_string(equip.second));
  Record::WinResult winResult;
  if (win) {
    LangBridge_Analytics("Win",
                         g_MacAddress + "_" + std::to_string(levelId) + "_" + std::to_string(goal));
    winResult = record.OnLevelWin(chapterId, levelId, goal);
    Util_PlaySoundEffect("shengli.wav");
    record.SetRecordDelTiliFlag(0);
    LangBridge_LevelInfo(3, levelId);
  } else {
    // A loss takes one tili, but just when the scene says this battle costs it.
    if (scene->GetDelTili()) record.DelTili(1);
    Util_PlaySoundEffect("shibai.wav");
    int towers = 0, lvl3 = 0;
    for (const auto& o : scene->GetObjectTable(native::EGameObjectType::Tower)) {
      const native::Tower* t = o->GetTower();
      // Animals share the Tower table but are left out of both counts.
      if (!t || t->IsAnimal()) continue;
      ++towers;
      if (t->GetLevel() >= 3) ++lvl3;
    }
    // Round 0 is reported when the scene has no monster creater.
    const int round = scene->GetMonsterCreater() ? scene->GetMonsterCreater()->GetCurRound() : 0;
    const std::string label = g_MacAddress + "_" + std::to_string(levelId) + "_" +
                              std::to_string(goal) + "_" + std::to_string(round) + "_" +
                              std::to_string(towers) + "_" + std::to_string(lvl3) + "_" +
                              std::to_string(scene->GetMoney()) + "_" + std::to_string(g_useHoney) +
                              "_" + std::to_string(record.GetData(ESaveNumType::Honey)) + "_" +
                              std::to_string(g_restartNumber) + "_" +
                              std::to_string(record.GetData(ESaveNumType::RestartNumber));
    gamelog("ResultUI: Fail %s", label.c_str());
    LangBridge_Analytics("Fail", label);
    LangBridge_LevelInfo(2, levelId);
  }
  record.MarkDirty(Record::Keep::Now);  // the battle's result: written at the frame's end

  out.layout = ui::LoadLayout(win ? kWinLayout : kLoseLayout);
  if (!out.layout) return out;
  if (win) {
    // The chapter chosen in g_Progress supplies the default rewards; the chapterId argument steps
    // in when none is chosen.
    const int defaultsChapter = g_Progress.Chapter ? g_Progress.Chapter->Id : chapterId;
    const ChapterInfoRow* info = ChapterInfoConfig.Get(defaultsChapter);
    const int g = std::clamp(goal, 1, 3);
    // A better result than before pays the star's reward, an equal or lower one the repeat reward.
    // Goal 2 over an earlier 1 pays "Star2"; goal 2 over 2 or 3 pays "RepeatStar".
    if (prevBest < goal) {
      out.rewards.push_back({kStarTitles[g - 1], Amount(data, "Star" + std::to_string(g),
                                                        info ? info->GetStarReward(g) : 0)});
    } else {
      out.rewards.push_back(
          {kRepeatTitle, Amount(data, "RepeatStar", info ? info->RepeatStar : 0)});
    }
    // Paid once per level: the record must not hold the mark yet, and the life left must reach the
    // tree's life. The mark is set right after the reward is listed.
    if (!record.IsFullLife(chapterId, levelId) && scene->GetLife() >= record.getTree().life) {
      out.rewards.push_back({kFullLifeTitle, Amount(data, "FullLife", info ? info->FullLife : 0)});
      record.AddFullLife(chapterId, levelId, goal);
    } else {
      // An empty entry keeps the list at three, so the obstacle reward stays in column 2 even when
      // this one is not earned.
      out.rewards.push_back({"", 0});
    }
    if (!record.IsClearBuild(chapterId, levelId) && AllObstaclesClear(*scene)) {
      out.rewards.push_back({kClearTitle, Amount(data, "ClearBuild", info ? info->ClearBuild : 0)});
      record.AddClearBuild(chapterId, levelId);
    } else {
      out.rewards.push_back({"", 0});
    }
    auto panel = Seek(out.layout, "Panel_Quest");
    // The list index doubles as the column number; entries with amount 0 leave their column blank.
    for (size_t i = 0; i < out.rewards.size(); ++i)
      if (out.rewards[i].amount > 0) AddCounter(panel, static_cast<int>(i), out.rewards[i]);
    BuildWin(out.layout, chapterId, levelId, goal, winResult, prevBest);
  } else {
    BuildLose(out.layout, chapterId, levelId, goal);
  }
  if (auto line2 = Seek(out.layout, "line2")) {
    if (auto mark = engine::Sprite::Create(g_UiKitPath + "btn_mark.png")) {
      mark->SetScaleY(0.8333333333333334f);
      line2->AddChild(mark, 100);
    }
  }
  if (auto promote = Seek(out.layout, "Promote")) {
    Util_FixButtonFont(promote);
    OnRelease(promote, OpenPromote);
  }
  return out;
}

// Shows the result screen and starts the cards after a win with something to pay.
void Create(bool win, int chapterId, int levelId, int goal) {
  Built built = Init(win, chapterId, levelId, goal);
  if (!built.layout) {
    // Never leave the player on a dead battle.
    ToLevelChoice(std::nullopt, std::nullopt, std::nullopt);
    return;
  }
  GsMgr_CreateFullscreenUI(built.layout);
  auto rewards = std::make_shared<std::vector<Reward>>(std::move(built.rewards));
  const bool any =
      std::any_of(rewards->begin(), rewards->end(), [](const Reward& r) { return r.amount > 0; });
  // The new scene takes over on the next frame: the cards go onto it, not onto the battle.
  engine::Node* scene = built.layout->GetParent();
  // A loss has no rewards, so it stops here; without a positive amount no layer is made and
  // AfterCards is not called.
  if (!any || !scene) return;
  // Stored before the first card, because ShowCard reads it when the last one has been claimed.
  Context() = {chapterId, levelId, goal};
  auto layer = engine::Layer::Create();
  layer->SetName("RewardCards");
  auto listener = std::make_shared<engine::TouchListener>();
  // Accepting and swallowing every touch keeps the result buttons under the cards from being
  // pressed until the layer is removed.
  listener->swallow = true;
  listener->onBegan = [](const engine::Touch&) { return true; };
  engine::Director::GetInstance().GetEventDispatcher().AddTouchListener(listener, layer);
  scene->AddChild(layer, kCardLayerTag, kCardLayerTag);
  ShowCard(rewards, layer);
  // Done last, when the result screen and the first card already hold their textures, so what is
  // freed is what nothing uses any more.
  engine::TextureCache::GetInstance().RemoveUnusedTextures();
}

}  // namespace ResultUI

// The public name refers to the member inside g_State. ResultUI_Reset assigns over that object in
// place, so the reference stays valid.
std::optional<bool>& g_isResultUI = ResultUI::g_State.g_isResultUI;
void ResultUI_Reset() { ResultUI::g_State = {}; }
