/*
 * Starts a level's battle and drives it frame by frame, filling a DirectResult that begins as
 * "stuck", so an exit before a decision reports that. Each pass of the loop in Play answers a
 * tutorial or else reads the battle's state, clears the intro's screens and lets the strategy make
 * its moves. The battle scene is looked up again after frames have run, because it may be gone by
 * then.
 */
#include "automation/DirectPlayer.h"

#include <cstdio>
#include <optional>

#include "ChapterConfig.h"
#include "Enum.h"
#include "Fruit.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "LoadingScene.h"
#include "Model.h"
#include "Record.h"
#include "Ui/ChooseLevelUI.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/MonsterCreater.h"
#include "native/ObjMgr.h"
#include "ui/Widget.h"

namespace automation {

using engine::Director;
using TouchPhase = engine::Director::TouchPhase;

// A count of zero or less steps nothing and returns true, so a move whose lead takes up its whole
// time needs no special case.
bool DirectPlayer::Frames(int count) {
  for (int i = 0; i < count; ++i)
    if (Director::GetInstance().IsEnding() || !frontend_.StepFrame()) return false;
  return true;
}

// The press and the release go to separate frames, so a tap takes two. If the game stops after the
// first, the release is not queued.
bool DirectPlayer::Tap(engine::Vec2 world) {
  Director& d = Director::GetInstance();
  d.QueueTouch(TouchPhase::Began, world);
  if (!Frames(1)) return false;
  d.QueueTouch(TouchPhase::Ended, world);
  return Frames(1);
}

void DirectPlayer::Say(native::GameScene& scene, const std::string& what) {
  if (!transcript_) return;
  // A line over 319 characters is cut to fit.
  char line[320];
  std::snprintf(line, sizeof line, "battle %.0f s: %s\n", scene.GetRunningTime(), what.c_str());
  *transcript_ << line;
}

void DirectPlayer::Carry(const Move& m) {
  auto scene = native::GsMgr::GetGameScene();
  if (!scene) return;
  switch (m.kind) {
    case Move::Kind::Build:
      GameInterface::CreateTower(m.type, m.at);
      return;
    case Move::Kind::Upgrade:
      GameInterface::OperateTowerByGesture(scene.get(), m.at);
      return;
    case Move::Kind::BreakShield:
      // One tap breaks every shield within 100 px of the finger.
      for (const auto& monster : scene->GetObjectTable(native::EGameObjectType::Monster))
        if (monster->GetPosition().Distance(m.at) < 100 &&
            monster->HasBuff(EBuffType::CantBeAttack))
          GameScene_DelTouchShiled(*monster);
      return;
    case Move::Kind::TakePickup:
      Fruit_OnSelected(m.objectId);
      return;
    case Move::Kind::UseSkill:
      GameScene_UseAnimSkill();
      return;
    case Move::Kind::Target: {
      // An earlier selection is dropped first; a point on no tile then selects nothing in its
      // place.
      if (scene->GetSelectTargetId() > 0) Model_DisSelected();
      const std::optional<native::Tile> tile = scene->GetTilePosByPoint(m.at);
      if (tile) GameInterface::SelectBuilding(scene.get(), scene->GetPointByTilePos(*tile), *tile);
      return;
    }
  }
}

DirectResult DirectPlayer::Play(int levelId, int goal) {
  DirectResult out;
  const ChapterRow* chapter = ChapterConfig_FindChapterOfLevel(levelId);
  const LevelRow* row = chapter ? chapter->LevelAt(chapter->PositionOf(levelId)) : nullptr;
  if (!row) {
    engine::Log("DirectPlayer: no chapter holds level %d", levelId);
    return out;
  }
  // A player reaches the preview through the level choice, whose first entry gives a new record
  // its starting stamina and honey (the hero's skill spends honey).
  Record& record = Record::GetInstance();
  if (!record.IsAlreadyLogin()) {
    FirstEnterGame();
    record.SetAlreadyLogin();
  }
  // What the preview's start button does, stamina aside.
  if (!record.IsNoDelTili() && record.GetTili() < 1) record.AddTili(g_MaxTili, 0);
  g_Progress.Chapter = chapter;
  g_Progress.Level = row;
  g_Progress.Star = goal;
  g_ChooseLvUiWidget = nullptr;
  native::GsMgr::Shutdown();
  GsMgr_RunScene(LoadingScene::Create());
  if (!native::GsMgr::GetGameScene()) return out;
  // The strategy outlives a single battle, so it is begun anew for each.
  strategy_.Begin(*native::GsMgr::GetGameScene());
  if (auto* creater = native::GsMgr::GetGameScene()->GetMonsterCreater())
    creater->SetHPBase2(hpScale_);

  // This bounds the passes of the loop, not the battle's clock, so a battle whose clock stands
  // still ends too. The default limit gives 1800 * 2 * 60 = 216000 passes.
  const int frameCap = static_cast<int>(battleLimit_ * 2 * 60);
  std::optional<int> lastLife;
  for (int frame = 0; frame < frameCap; ++frame) {
    if (tutorials_.Answer([this](const std::string& line) {
          if (transcript_) *transcript_ << line << "\n";
        }))
      continue;
    auto scene = native::GsMgr::GetGameScene();
    if (!scene) break;
    if (auto* creater = scene->GetMonsterCreater()) {
      out.waves = creater->GetTotalRoundCount();
      // Waves count on through the loops: with 10 waves, a loop count of 1 and round 3 give 1 * 10
      // + 3 = 13.
      out.wave = creater->GetLoopCount() * creater->GetTotalRoundCount() + creater->GetCurRound();
    }
    out.battleSeconds = scene->GetRunningTime();
    out.life = scene->GetLife();
    if (scene->IsBattleRunning() && !scene->IsCountDown()) {
      // The first reading of the running battle has nothing to compare with, so it reports no
      // loss.
      if (lastLife && out.life < *lastLife)
        Say(*scene, "a monster reached the home, life " + std::to_string(out.life));
      lastLife = out.life;
    }
    if (scene->GetResult() != 0) {
      out.result = scene->GetResult() == EResult::Win ? "win" : "lose";
      break;
    }
    // The home has fallen: what follows is the replay offer, which a plain player declines.
    if (out.life <= 0 && scene->IsBattleRunning() && !scene->IsCountDown()) {
      out.result = "lose";
      break;
    }
    if (out.battleSeconds > battleLimit_) break;
    // Screens are looked for on passes 0, 10, 20 and so on, which leaves a tapped one some frames
    // to react before the next look.
    if (frame % 10 == 0 &&
        (!scene->IsBattleRunning() || scene->IsCountDown() || scene->IsPause())) {
      // The intro's story lines and introduction card, and the replay offer, are screens: they
      // take their taps.
      if (auto story = FindInRunningScene("Panel_Touch"); story && story->IsVisibleInTree()) {
        Tap(ui::WorldCentre(*story));
        continue;
      }
      if (auto know = FindInRunningScene("Button_Know"); know && know->IsVisibleInTree()) {
        Tap(ui::WorldCentre(*know));
        continue;
      }
      if (engine::NodePtr tip = GsMgr_GetTipUI();
          tip && tip->IsVisibleInTree() && ui::SeekNodeByName(tip, "Button_Replay"))
        if (auto close = ui::SeekNodeByName(tip, "Button_Close");
            close && close->IsVisibleInTree()) {
          Tap(ui::WorldCentre(*close));
          continue;
        }
    }
    // Several moves can follow each other in one pass. The bound of 40 brings control back to the
    // checks above even if the strategy keeps finding moves.
    for (int i = 0; i < 40; ++i) {
      scene = native::GsMgr::GetGameScene();
      if (!scene) break;
      const std::optional<Move> m = strategy_.Next(*scene);
      if (!m) break;
      Say(*scene, m->why);
      // The lead is part of the move's total time: with 6 frames and a lead of 2, two pass, the
      // move is carried out, and four follow.
      const int lead = MoveLeadFrames(m->kind);
      if (!Frames(lead)) return out;
      Carry(*m);
      if (!Frames(MoveFrames(m->kind) - lead)) return out;
      scene = native::GsMgr::GetGameScene();
      if (!scene) break;
      if (std::string n = strategy_.After(*scene, *m); !n.empty()) Say(*scene, n);
    }
    if (!Frames(1)) break;
  }
  out.counts = strategy_.Counts();
  return out;
}

}  // namespace automation
