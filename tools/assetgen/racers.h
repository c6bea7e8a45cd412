// The three racer kinds as articulated animation sets: skier, snowboarder and
// motorised sled, in four colour schemes (computer racers 1-4). Nose toward
// local -z; skier feet at local y = -1.04, board and sled at -0.1.
//
// Animation time selects the pose:
//   skier:   0..119 steering lean (0 full left, 60 straight, 119 full right)
//   board and sled (the game remaps their lean): 0 straight .. 59 full right,
//            60 straight .. 119 full left
//   120 upright, 134 full tuck, 136-165 / 166-195 / 196-225 air tricks 0/1/2
//   (the sled has one trick, 136-164).
#pragma once
#include "model.h"
#include "rig.h"

namespace assetgen {

enum class RacerKind { skier = 0, board = 1, sled = 2 };

Rig racer_rig(RacerKind kind, int scheme);  // scheme 0..3
// The rig as the model file holds it: its root placed so the feet (or the
// board and the sled's runners) stand at the model's foot level.
Rig racer_model_rig(RacerKind kind, int scheme);
Pose racer_pose(RacerKind kind, const Rig& rig, double time);
Model racer_model(RacerKind kind, int scheme);

}  // namespace assetgen
