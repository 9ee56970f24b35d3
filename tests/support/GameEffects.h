// The effects the game creates by name, which every effect tree the game runs on must hold.
#pragma once

namespace pwtest {

inline constexpr const char* kGameEffectNames[] = {
    "PathTip",
    "buildTip",
    "build",
    "Change",
    "lvup",
    "lvupTip",
    "select",
    "selectTip",
    "monstorBorn",
    "monster_disappear",
    "Project_die",
    "Skill_shield",
    "Skill_shield_disappear",
    "tutorial_touch",
    "tutorial_touch2",
    "tutorial_jqgj",
    "Ptgj",
    "home_face",
    "HitMe",
    "AimTip",
    "forbidTip",
    "Bear2tx",
    "Skill_General",
    "grumbo",
    "Bear1_skill",
    "tx_gmdz1",
    "GO",
    "UseChongWanTip",
    "UseSkillTip",
    "AddHoney",
    "DecHoney",
    "DeductTiLi",
    "AddTiLi",
    "Demolition",
    "Btn_Start",
    "tx_rotation",
    "EggUI",
    "TapGift",
    "Newjump",
    "OpenLv",
};

}  // namespace pwtest
