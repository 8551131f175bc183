// Playing animations: the animation state data of a skeleton data, and an
// animation state with its one track that plays one animation at a time,
// looping or once, and poses any number of skeletons made from that data.
//
// Timing: update(dt) adds dt x timeScale seconds to the track's time. A
// looping animation is posed at the track time modulo its duration; one
// played once holds its last pose from its duration on. Interpolation and
// the setup-relative values are described in FORMAT.md.
//
// Depends on skeleton.h. Main thread only (it poses display objects through
// the skeletons it is applied to).
#pragma once

#include <memory>
#include <string_view>

#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine::skeleton {

// What every animation state of one skeleton data shares.
class AnimationStateData {
 public:
  // `data` must not be null.
  explicit AnimationStateData(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}
  const SkeletonData& skeletonData() const { return *data_; }
  const std::shared_ptr<const SkeletonData>& sharedSkeletonData() const { return data_; }

 private:
  std::shared_ptr<const SkeletonData> data_;
};

class AnimationState {
 public:
  static constexpr int kTracks = 1;

  explicit AnimationState(std::shared_ptr<const AnimationStateData> data);

  // Starts `name` from its beginning on `track` (only track 0 exists).
  // False, and the track left as it was, for another track or an unknown
  // name.
  bool setAnimation(int track, std::string_view name, bool loop);
  void clearTrack();

  // Advances the track by dt seconds times timeScale; a negative or
  // non-finite step counts as 0.
  void update(double dt);
  // Poses `skeleton` at the track's time. Does nothing for a skeleton made
  // from other skeleton data, or with no animation set.
  void apply(Skeleton& skeleton) const;

  // Multiplies every update's step; negative or non-finite counts as 0.
  double timeScale = 1;

  const Animation* animation() const { return current_; }
  bool looping() const { return loop_; }
  // Seconds since setAnimation, scaled.
  double trackTime() const { return trackTime_; }
  // Where in the animation the track stands: wrapped when looping, held at
  // the duration when played once.
  double animationTime() const;
  // Played once and reached its end.
  bool isComplete() const;

 private:
  std::shared_ptr<const AnimationStateData> data_;
  const Animation* current_ = nullptr;  // points into data_'s skeleton data
  bool loop_ = false;
  double trackTime_ = 0;
};

}  // namespace engine::skeleton
