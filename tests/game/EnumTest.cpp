// The shared numbers are part of the battle layer's, the level data's, the save file's and the
// host's formats; a few spot checks hold them at compile time.
#include "Enum.h"

static_assert(EGameObjectType::Fruit == 8 && EGameObjectType::MonsterAndBuilding == 100);
static_assert(EPhy::Block == 3 && EPhy::Boss == 100);
static_assert(ESaveNumType::Diamond == 2 && ESaveNumType::RestartNumber == 5 &&
              ESaveNumType::AddTime == 1000);
static_assert(EQuest::NoUseSkill == 402 && EQuest::GetFruitX == 602);
static_assert(ESceneTag::TipUI == 8 && ESceneTag::AddItem == 11 && ESceneTag::MsgPool == 2000);
static_assert(ETipAct::Random == 5 && EBuffType::CantBeAttack == 14);
static_assert(g_MoneyScale > 1);
