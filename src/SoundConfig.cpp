/*
 * Holds a constant map from sound events to lists of sound names; a lookup returns a pointer into
 * that map, valid while the program runs, or null for an unknown key.
 */
#include "SoundConfig.h"

const std::map<std::string, std::vector<std::string>> gSoundTable = {
    {"MonstorDie", {"monster1.wav", "monster2.wav", "monster3.wav"}},
    {"RastokHappy", {"funny18.wav"}},
    {"RastokSad", {"rastokkw.wav"}},
    {"RastokDead", {"rastokshibai.wav"}},
    {"RastokFawei", {"funny16.wav"}},
    {"RastokTouch", {"funny19.wav"}},
    {"RastokBoss", {"funny16.wav"}},
};

const std::vector<std::string>* SoundConfig_Find(const std::string& key) {
  auto it = gSoundTable.find(key);
  return it == gSoundTable.end() ? nullptr : &it->second;
}

void SoundConfig_OnLoad() {}
