// The sound table: sound events to lists of sound names, one of which plays at random, and the
// names of the award sound and the battle music.
#pragma once

#include <map>
#include <string>
#include <vector>

// Monster deaths and the antagonist's voice lines. A key the table lacks plays nothing.
extern const std::map<std::string, std::vector<std::string>> gSoundTable;
// The list of `key`, or nothing.
const std::vector<std::string>* SoundConfig_Find(const std::string& key);

// The sound of the item-gain overlay (a remembered effect).
inline constexpr const char* AwardSound = "lingjiang.wav";
// The battle's music.
inline constexpr const char* kFightMusic = "fight.wav";

void SoundConfig_OnLoad();
