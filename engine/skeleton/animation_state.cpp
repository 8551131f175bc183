/*
 * Keeps the clock of one playing animation and turns it into bone and slot values. update() only
 * moves the track time; apply() maps that time into the animation, samples each timeline there and
 * writes the results to a skeleton. Since apply() changes nothing in the state, one state can pose
 * several skeletons at the same moment.
 */
#include "engine/skeleton/animation_state.h"

#include <algorithm>
#include <cmath>

namespace engine::skeleton {

namespace {

// Index of the last key whose time is at or before t; -1 before the first.
int keyAt(const std::vector<float>& times, float t) {
  // Needs ascending times. With keys at 0, 0.5 and 1, t = 0.5 gives index 1; of equal times the
  // last one wins.
  auto it = std::upper_bound(times.begin(), times.end(), t);
  return static_cast<int>(it - times.begin()) - 1;
}

// The timeline's numbers at time t, into out[0 .. valuesPerKey).
void valuesAt(const Timeline& tl, float t, float* out) {
  const int n = tl.valuesPerKey();
  const int last = static_cast<int>(tl.times.size()) - 1;
  const int k = keyAt(tl.times, t);
  // Outside the keys the nearest one is held, with no extrapolation. The timeline must have at
  // least one key.
  if (k < 0 || k >= last) {
    const int key = k < 0 ? 0 : last;
    for (int v = 0; v < n; ++v) out[v] = tl.values[key * n + v];
    return;
  }
  const float t0 = tl.times[k], t1 = tl.times[k + 1];
  // Keys at 1 and 3 with values 10 and 20 give u = 0.25 and 12.5 at t = 1.5.
  const float u = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
  for (int v = 0; v < n; ++v) {
    const float a = tl.values[k * n + v], b = tl.values[(k + 1) * n + v];
    out[v] = a + (b - a) * u;
  }
}

}  // namespace

AnimationState::AnimationState(std::shared_ptr<const AnimationStateData> data) : data_(std::move(data)) {}

bool AnimationState::setAnimation(int track, std::string_view name, bool loop) {
  if (track < 0 || track >= kTracks) return false;
  const Animation* animation = data_->skeletonData().findAnimation(name);
  // Checked before any member changes, so a failed call leaves the present animation playing.
  if (!animation) return false;
  current_ = animation;
  loop_ = loop;
  trackTime_ = 0;
  return true;
}

// Skeletons keep their last pose, as apply() then returns early.
void AnimationState::clearTrack() {
  current_ = nullptr;
  trackTime_ = 0;
}

void AnimationState::update(double dt) {
  const double scale = std::isfinite(timeScale) && timeScale > 0 ? timeScale : 0.0;
  if (!std::isfinite(dt) || dt <= 0) return;
  trackTime_ += dt * scale;
}

double AnimationState::animationTime() const {
  if (!current_) return 0;
  const double duration = current_->duration;
  // fmod by a zero duration would give NaN.
  if (duration <= 0) return 0;
  // With duration 2 and track time 5, a loop stands at 1 and a single play at 2. At exactly 2 a
  // loop is back at 0.
  if (loop_) return std::fmod(trackTime_, duration);
  return std::min(trackTime_, duration);
}

bool AnimationState::isComplete() const {
  return current_ && !loop_ && trackTime_ >= current_->duration;
}

void AnimationState::apply(Skeleton& skeleton) const {
  // Timeline targets are plain indices into bones and slots, so the skeleton must share the very
  // same data object.
  if (!current_ || skeleton.sharedData() != data_->sharedSkeletonData()) return;
  const SkeletonData& data = skeleton.data();
  const float t = static_cast<float>(animationTime());
  std::vector<Bone>& bones = skeleton.bones();
  std::vector<Slot>& slots = skeleton.slots();
  float v[4];
  // Whatever has no timeline here is left untouched and keeps what an earlier animation wrote.
  for (const Timeline& tl : current_->timelines) {
    switch (tl.property) {
      case TimelineProperty::Rotate: {
        valuesAt(tl, t, v);
        // Built from the setup value, not the current one, so repeated calls do not add up.
        bones[tl.target].rotation = data.bones[tl.target].rotation + v[0];
        break;
      }
      case TimelineProperty::Translate: {
        valuesAt(tl, t, v);
        bones[tl.target].x = data.bones[tl.target].x + v[0];
        bones[tl.target].y = data.bones[tl.target].y + v[1];
        break;
      }
      case TimelineProperty::Scale: {
        valuesAt(tl, t, v);
        bones[tl.target].scaleX = data.bones[tl.target].scaleX * v[0];
        bones[tl.target].scaleY = data.bones[tl.target].scaleY * v[1];
        break;
      }
      case TimelineProperty::Color: {
        valuesAt(tl, t, v);
        // Colour replaces the setup colour instead of combining with it.
        slots[tl.target].color = Color{v[0], v[1], v[2], v[3]};
        break;
      }
      case TimelineProperty::Attachment: {
        const int k = keyAt(tl.times, t);
        // Attachments switch at their key without blending; before the first key the setup one
        // shows.
        slots[tl.target].attachment = k < 0 ? data.slots[tl.target].attachment : tl.attachments[k];
        break;
      }
    }
  }
}

}  // namespace engine::skeleton
