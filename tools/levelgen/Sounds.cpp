// Placeholder sounds for every sound file the configuration trees name: a short tone per file
// (8 kHz, mono, 8-bit PCM WAV, like the other placeholder sounds under res/sound/win32/), its
// pitch taken from the name so that different sounds are told apart. Integer arithmetic only, so
// the bytes are the same on every machine.
#include <set>

#include "levelgen/Internal.h"

namespace levelgen {
namespace {

constexpr int kRate = 8000;

void Le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A triangle tone with a linear fade-out. `samples` long, `period` samples per cycle.
std::string Tone(int samples, int period, int amplitude) {
  std::string wav = "RIFF";
  Le(wav, static_cast<uint32_t>(36 + samples), 4);
  wav += "WAVEfmt ";
  Le(wav, 16, 4);
  Le(wav, 1, 2);  // PCM
  Le(wav, 1, 2);  // mono
  Le(wav, kRate, 4);
  Le(wav, kRate, 4);  // bytes per second
  Le(wav, 1, 2);      // block align
  Le(wav, 8, 2);      // bits per sample
  wav += "data";
  Le(wav, static_cast<uint32_t>(samples), 4);
  for (int i = 0; i < samples; ++i) {
    const int phase = i % period;
    const int half = period / 2;
    // -amplitude .. +amplitude and back over one period.
    const int tri = phase < half ? -amplitude + 2 * amplitude * phase / half
                                 : amplitude - 2 * amplitude * (phase - half) / (period - half);
    const int faded = tri * (samples - i) / samples;
    wav += static_cast<char>(128 + faded);
  }
  return wav;
}

uint32_t NameHash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

void Collect(const Json& node, std::set<std::string>& out) {
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& k = it.key();
      const bool sound = k == "Sound" || k == "SkillSound" || k == "PreSound" || k == "HitSound" ||
                         k == "BitedSnd" || k == "ClickedSnd";
      if (sound && it.value().is_string() && !it.value().get<std::string>().empty())
        out.insert(it.value().get<std::string>());
      else
        Collect(it.value(), out);
    }
  } else if (node.is_array()) {
    for (const Json& e : node) Collect(e, out);
  }
}

}  // namespace

void GenerateSounds(const Json& trees, Generated& out) {
  std::set<std::string> names;
  Collect(trees, names);
  for (const std::string& name : names) {
    if (name.find('/') != std::string::npos || name.size() < 5 ||
        name.compare(name.size() - 4, 4, ".wav") != 0) {
      out.errors.push_back("sound " + name + ": not a plain .wav file name");
      continue;
    }
    const uint32_t h = NameHash(name);
    // Voices are longer than shots and hits; pitch from 300 to 1000 Hz.
    const bool voice = name.find("_voice") != std::string::npos ||
                       name.find("_skill") != std::string::npos ||
                       name.find("_pre") != std::string::npos;
    const int samples = voice ? kRate * 3 / 10 : kRate / 8;
    const int period = kRate / (300 + static_cast<int>(h % 701));
    out.files.push_back({"res/sound/win32/" + name, Tone(samples, period, 40)});
  }
}

}  // namespace levelgen
