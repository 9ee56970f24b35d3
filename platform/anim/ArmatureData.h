// The data of armature files (".ExportJson"): armatures made of bones in a parent tree, and
// movements that move the bones over time and name frame events. The format is described in
// res/README.md ("Armatures"). This file holds the plain data and the reader; nothing here creates
// nodes.
//
// Times are seconds. Angles are degrees, clockwise (as engine::Node rotations). A bone's pose is
// relative to its parent bone (or to the armature's origin for a root bone).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"

namespace anim {

// One bone's local pose: its origin in the parent bone's space, its rotation and its (uniform)
// scale, and whether the animation shows it.
struct BonePose {
  float x = 0, y = 0;
  float rotation = 0;
  float scale = 1;
  bool visible = true;
};

// Linear blend of two poses by f in [0, 1]; visibility is taken from `to` once f > 0.
BonePose Lerp(const BonePose& from, const BonePose& to, float f);

struct BoneData {
  std::string name;
  std::string parent;    // "" for a root bone
  int parentIndex = -1;  // index into ArmatureData::bones, always lower than the bone's own
  std::string image;     // the display image resolved against the file's folder; "" for none
  engine::Vec2 pivot{0.5f, 0.5f};  // the point of the image that sits on the bone's origin
  int z = 0;                       // draw order among the armature's bones
  BonePose setup;                  // the pose when no movement moves the bone
};

struct BoneKey {
  float time = 0;
  BonePose pose;
};

struct FrameEventData {
  float time = 0;
  std::string name;
  std::string bone;  // "" when the event names no bone
};

struct MovementData {
  std::string name;
  float duration = 0;
  bool loop = false;
  float blend = 0;  // seconds over which the movement eases in from the previous pose
  // One track per bone, indexed like ArmatureData::bones; an empty track keeps the setup pose.
  // Keys are sorted by time (ties kept in file order).
  std::vector<std::vector<BoneKey>> tracks;
  std::vector<FrameEventData> events;  // sorted by time, ties in file order
};

struct ArmatureData {
  std::string name;
  std::vector<BoneData> bones;
  std::vector<MovementData> movements;

  int BoneIndex(const std::string& name) const;
  const MovementData* FindMovement(const std::string& name) const;
  // The local pose of bone `index` at `time` seconds into `movement` (nullptr: the setup pose).
  BonePose Sample(const MovementData* movement, size_t index, float time) const;
};
using ArmatureDataPtr = std::shared_ptr<const ArmatureData>;

// Reads the text of an armature file. `path` names the file in log lines, and its folder is the
// base of relative image names. Broken text or a broken armature gives a log line and nothing:
// a file is taken whole or not at all.
std::optional<std::vector<ArmatureData>> ParseArmatureFile(std::string_view text,
                                                           const std::string& path);

}  // namespace anim
