/*
 * Turns the JSON text of an armature file into plain ArmatureData and answers pose queries on that
 * data. ParseArmatureFile makes a Reader for the call, which walks from the file down to
 * armatures, their bones and then their movements, filling each record locally and appending it to
 * its owner once its checks pass. Bones have to be read before movements, because tracks are sized
 * and found by bone index. A failed check travels up as false or nullopt, so a half-read result is
 * dropped. Sample and Lerp later rely on the key order the reader leaves.
 */
#include "anim/ArmatureData.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace anim {
namespace {

using nlohmann::json;

// Largest magnitude a number of the file may have; beyond it a value is taken for damage.
constexpr double kMaxMagnitude = 1e9;
// Times a little past a movement's end still count as inside it (text rounding).
constexpr double kTimeSlack = 1e-6;

// Reads one file. Every check that fails logs one line naming the file and the place, and the
// whole read gives nothing.
class Reader {
 public:
  // Keeps only a reference to `path`, so the string must outlive the reader. The folder keeps its
  // slash, ready to be put before an image name: "a/hero.ExportJson" gives "a/", a bare
  // "hero.ExportJson" gives "".
  Reader(const std::string& path) : path_(path) {
    size_t slash = path.find_last_of('/');
    folder_ = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  }

  std::optional<std::vector<ArmatureData>> Read(std::string_view text) {
    auto doc = engine::FileUtils::DecodeJson(text, path_);
    if (!doc) return std::nullopt;
    if (!doc->is_object()) return Fail("file", "the top level is not an object");
    auto it = doc->find("armatures");
    if (it == doc->end() || !it->is_array()) return Fail("file", "'armatures' is not a list");
    if (it->empty()) return Fail("file", "'armatures' is empty");
    std::vector<ArmatureData> out;
    std::unordered_set<std::string> names;
    for (size_t i = 0; i < it->size(); ++i) {
      ArmatureData a;
      if (!ReadArmature((*it)[i], i, a)) return std::nullopt;
      // The set takes a copy of the name, so `a` can still be moved into the list below. Only
      // names within this file are compared here.
      if (!names.insert(a.name).second)
        return Fail("armature '" + a.name + "'", "the name is used twice");
      out.push_back(std::move(a));
    }
    return out;
  }

 private:
  // Returns nullopt so that a reader of optionals can log and leave in one statement; FailB does
  // the same for the bool helpers.
  std::nullopt_t Fail(const std::string& where, const std::string& what) {
    engine::Log("armature file '%s': %s: %s", path_.c_str(), where.c_str(), what.c_str());
    return std::nullopt;
  }
  bool FailB(const std::string& where, const std::string& what) {
    Fail(where, what);
    return false;
  }

  // A name: a present, non-empty string.
  bool Name(const json& obj, const std::string& where, std::string& out) {
    auto it = obj.find("name");
    if (it == obj.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
      return FailB(where, "'name' is missing or not a non-empty string");
    out = it->get<std::string>();
    return true;
  }

  // An optional string; absent leaves `out` as it is.
  bool String(const json& obj, const char* key, const std::string& where, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_string()) return FailB(where, std::string("'") + key + "' is not a string");
    out = it->get<std::string>();
    return true;
  }

  // An optional finite number; absent leaves `out` as it is.
  bool Number(const json& obj, const char* key, const std::string& where, float& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    // Whole and fractional JSON numbers both pass; a number written as a string does not.
    if (!it->is_number()) return FailB(where, std::string("'") + key + "' is not a number");
    double v = it->get<double>();
    // Checked while still a double: a value such as 1e300 has no float to be cast to, and NaN or
    // infinity would spread through every later blend.
    if (!std::isfinite(v) || std::abs(v) > kMaxMagnitude)
      return FailB(where, std::string("'") + key + "' is out of range");
    out = static_cast<float>(v);
    return true;
  }

  bool Bool(const json& obj, const char* key, const std::string& where, bool& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_boolean()) return FailB(where, std::string("'") + key + "' is not true or false");
    out = it->get<bool>();
    return true;
  }

  // The pose fields of a bone or a key; absent ones keep what `pose` holds.
  bool Pose(const json& obj, const std::string& where, BonePose& pose) {
    // The chain stops at the first bad field, so one failure logs one line. `pose` may then be
    // partly overwritten, which is harmless only because the callers give up the whole record.
    return Number(obj, "x", where, pose.x) && Number(obj, "y", where, pose.y) &&
           Number(obj, "rotation", where, pose.rotation) &&
           Number(obj, "scale", where, pose.scale) && Bool(obj, "visible", where, pose.visible);
  }

  // "bones" is required but may be an empty list, while "movements" may be absent. Log lines name
  // the armature by index until its name is known.
  bool ReadArmature(const json& obj, size_t index, ArmatureData& a) {
    std::string where = "armature #" + std::to_string(index);
    if (!obj.is_object()) return FailB(where, "not an object");
    if (!Name(obj, where, a.name)) return false;
    where = "armature '" + a.name + "'";
    auto bones = obj.find("bones");
    if (bones == obj.end() || !bones->is_array()) return FailB(where, "'bones' is not a list");
    for (size_t i = 0; i < bones->size(); ++i)
      if (!ReadBone((*bones)[i], i, where, a)) return false;
    auto moves = obj.find("movements");
    if (moves == obj.end()) return true;
    if (!moves->is_array()) return FailB(where, "'movements' is not a list");
    for (size_t i = 0; i < moves->size(); ++i)
      if (!ReadMovement((*moves)[i], i, where, a)) return false;
    return true;
  }

  bool ReadBone(const json& obj, size_t index, const std::string& owner, ArmatureData& a) {
    std::string where = owner + ", bone #" + std::to_string(index);
    if (!obj.is_object()) return FailB(where, "not an object");
    BoneData b;
    if (!Name(obj, where, b.name)) return false;
    where = owner + ", bone '" + b.name + "'";
    // Only bones already read are in `a.bones`, so this finds an earlier bone of the same name and
    // not the one being read. Unique names are what let tracks and events refer to bones by name.
    if (a.BoneIndex(b.name) >= 0) return FailB(where, "the name is used twice");
    if (!String(obj, "parent", where, b.parent)) return false;
    if (!b.parent.empty()) {
      // The bone itself is not in the list yet, so naming itself or a later bone as parent fails.
      // That rules out cycles and lets one forward pass over the bones meet each parent before its
      // children.
      b.parentIndex = a.BoneIndex(b.parent);
      if (b.parentIndex < 0)
        return FailB(where, "parent '" + b.parent + "' is not a bone listed before it");
    }
    std::string image;
    if (!String(obj, "image", where, image)) return false;
    // A leading slash keeps the name as it is; otherwise "arm.png" in a file of folder "a/"
    // becomes "a/arm.png". An empty name stays empty instead of turning into the bare folder.
    if (!image.empty()) b.image = image.front() == '/' ? image : folder_ + image;
    if (auto it = obj.find("pivot"); it != obj.end()) {
      // The size is tested before the elements are touched. Values outside 0 to 1 are accepted,
      // which puts the pivot outside the image.
      if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        return FailB(where, "'pivot' is not a list of two numbers");
      double px = (*it)[0].get<double>(), py = (*it)[1].get<double>();
      if (!std::isfinite(px) || !std::isfinite(py) || std::abs(px) > kMaxMagnitude ||
          std::abs(py) > kMaxMagnitude)
        return FailB(where, "'pivot' is out of range");
      b.pivot = {static_cast<float>(px), static_cast<float>(py)};
    }
    // Read as a number and not as an integer, so 3.0 is taken as 3 while 2.5 is refused. Within
    // the limit a float holds whole numbers exactly, so the cast to int loses nothing.
    float z = 0;
    if (!Number(obj, "z", where, z)) return false;
    if (z != std::floor(z) || std::abs(z) > 1e6f)
      return FailB(where, "'z' is not a whole number within +-1000000");
    b.z = static_cast<int>(z);
    if (!Pose(obj, where, b.setup)) return false;
    a.bones.push_back(std::move(b));
    return true;
  }

  // Needs the complete bone list of `a`. The movement is built in `m` and joins the armature at
  // the very end, so FindMovement sees only earlier ones when it looks for a duplicate name.
  bool ReadMovement(const json& obj, size_t index, const std::string& owner, ArmatureData& a) {
    std::string where = owner + ", movement #" + std::to_string(index);
    if (!obj.is_object()) return FailB(where, "not an object");
    MovementData m;
    if (!Name(obj, where, m.name)) return false;
    where = owner + ", movement '" + m.name + "'";
    if (a.FindMovement(m.name)) return FailB(where, "the name is used twice");
    if (!obj.contains("duration")) return FailB(where, "'duration' is missing");
    if (!Number(obj, "duration", where, m.duration)) return false;
    // Zero is allowed: such a movement is a still pose, whose keys and events sit at time 0.
    if (m.duration < 0) return FailB(where, "'duration' is negative");
    if (!Bool(obj, "loop", where, m.loop) || !Number(obj, "blend", where, m.blend)) return false;
    if (m.blend < 0) return FailB(where, "'blend' is negative");
    // Needs the duration to be read already. With a duration of 0.5, a time of 0.5000005 passes
    // and 0.51 does not; a time within the slack is stored as it is, not clamped.
    auto inside = [&](float t) { return t >= 0 && t <= m.duration + kTimeSlack; };

    // Every bone gets a track, even when the movement names none, so the track index always equals
    // the bone index.
    m.tracks.resize(a.bones.size());
    if (auto it = obj.find("bones"); it != obj.end()) {
      if (!it->is_object()) return FailB(where, "'bones' is not an object of key lists");
      for (const auto& [boneName, keys] : it->items()) {
        std::string kwhere = where + ", bone '" + boneName + "'";
        int bi = a.BoneIndex(boneName);
        if (bi < 0) return FailB(kwhere, "no such bone");
        if (!keys.is_array()) return FailB(kwhere, "the keys are not a list");
        std::vector<BoneKey>& track = m.tracks[static_cast<size_t>(bi)];
        for (size_t k = 0; k < keys.size(); ++k) {
          std::string where2 = kwhere + ", key #" + std::to_string(k);
          const json& key = keys[k];
          if (!key.is_object()) return FailB(where2, "not an object");
          BoneKey bk;
          // Fields a key leaves out come from the bone's setup pose, not from the key before it.
          // With a setup rotation of 30, a key that gives only x still has rotation 30, even if
          // the previous key had 90.
          bk.pose = a.bones[static_cast<size_t>(bi)].setup;
          if (!key.contains("time")) return FailB(where2, "'time' is missing");
          if (!Number(key, "time", where2, bk.time) || !Pose(key, where2, bk.pose)) return false;
          if (!inside(bk.time)) return FailB(where2, "'time' is outside the movement");
          track.push_back(bk);
        }
        // Sampling searches the track by time, so it must be sorted. Stability matters for a jump
        // made of two keys at one time: with x 0 and then x 10 both at 1 s, the pose approaches 0
        // before 1 s and starts from 10 at 1 s. Swapping the two would change the motion.
        std::stable_sort(track.begin(), track.end(),
                         [](const BoneKey& x, const BoneKey& y) { return x.time < y.time; });
      }
    }

    if (auto it = obj.find("events"); it != obj.end()) {
      if (!it->is_array()) return FailB(where, "'events' is not a list");
      for (size_t e = 0; e < it->size(); ++e) {
        std::string ewhere = where + ", event #" + std::to_string(e);
        const json& ev = (*it)[e];
        if (!ev.is_object()) return FailB(ewhere, "not an object");
        FrameEventData fe;
        if (!Name(ev, ewhere, fe.name)) return false;
        if (!ev.contains("time")) return FailB(ewhere, "'time' is missing");
        if (!Number(ev, "time", ewhere, fe.time) || !String(ev, "bone", ewhere, fe.bone))
          return false;
        if (!inside(fe.time)) return FailB(ewhere, "'time' is outside the movement");
        // An empty bone name is valid and means the event belongs to no bone. The name is stored,
        // not an index, so whoever handles the event looks the bone up.
        if (!fe.bone.empty() && a.BoneIndex(fe.bone) < 0)
          return FailB(ewhere, "no such bone '" + fe.bone + "'");
        m.events.push_back(std::move(fe));
      }
      std::stable_sort(
          m.events.begin(), m.events.end(),
          [](const FrameEventData& x, const FrameEventData& y) { return x.time < y.time; });
    }
    a.movements.push_back(std::move(m));
    return true;
  }

  const std::string& path_;
  // Either empty or ending in a slash.
  std::string folder_;
};

}  // namespace

// Rotation is blended as a plain number, not by the shortest turn: halfway from 350 to 10 is 180.
// Keys can therefore describe full turns, such as 0 to 720. At f = 0 the result has the visibility
// of `from`; any larger f takes that of `to`.
BonePose Lerp(const BonePose& from, const BonePose& to, float f) {
  BonePose p;
  p.x = from.x + (to.x - from.x) * f;
  p.y = from.y + (to.y - from.y) * f;
  p.rotation = from.rotation + (to.rotation - from.rotation) * f;
  p.scale = from.scale + (to.scale - from.scale) * f;
  p.visible = f > 0 ? to.visible : from.visible;
  return p;
}

// A linear search that returns the first match, or -1. The reader also relies on it seeing only
// the bones added so far.
int ArmatureData::BoneIndex(const std::string& boneName) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == boneName) return static_cast<int>(i);
  return -1;
}

// The pointer goes into `movements`, so it is valid only while that vector is neither changed nor
// destroyed.
const MovementData* ArmatureData::FindMovement(const std::string& movementName) const {
  for (const auto& m : movements)
    if (m.name == movementName) return &m;
  return nullptr;
}

BonePose ArmatureData::Sample(const MovementData* movement, size_t index, float time) const {
  // An index past the end gives the default pose: at the origin, unrotated, scale 1, visible.
  if (index >= bones.size()) return {};
  // The track count is tested too, since data that did not come from the reader may have fewer
  // tracks than bones.
  if (!movement || index >= movement->tracks.size() || movement->tracks[index].empty())
    return bones[index].setup;
  const std::vector<BoneKey>& keys = movement->tracks[index];
  // Outside the keys the nearest end pose is held; nothing is extrapolated, and looping is left to
  // the caller, which must pass a time already wrapped.
  if (time <= keys.front().time) return keys.front().pose;
  if (time >= keys.back().time) return keys.back().pose;
  // The first key after `time`; the one before it starts the segment.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const BoneKey& k) { return t < k.time; });
  // Relies on the two returns above: with `time` strictly between the first and last key, `next`
  // is neither the beginning nor the end, so it and its predecessor both exist.
  const BoneKey& b = *next;
  const BoneKey& a = *(next - 1);
  float span = b.time - a.time;
  if (span <= 0) return b.pose;
  // With keys at 1 s (x 0) and 3 s (x 10), time 1.5 gives 0.5 / 2 = 0.25 and x 2.5.
  BonePose p = Lerp(a.pose, b.pose, (time - a.time) / span);
  p.visible = a.pose.visible;  // visibility steps: it holds until the next key
  return p;
}

std::optional<std::vector<ArmatureData>> ParseArmatureFile(std::string_view text,
                                                           const std::string& path) {
  return Reader(path).Read(text);
}

}  // namespace anim
