// panelHalves: the two-halves panel art and its movement, shared by the
// panel dialogs (PanelDialog), the nut shop and the special-offer panel.
//
// A top half (the plate "Panel_1_Top" with its arm above it) and a bottom
// half ("Panel_1_Bottom" with its arm below it) wait out of sight, 1382
// units above and below the screen; opening slides them to 190 above and
// below their home places in 1000 ms (sound a03), where they meet across the
// screen centre, and then the light line along the seam rises (200 ms) and
// falls (200 ms). Closing slides them out again in 1000 ms (sound a04),
// without a flash. Every tween is linear.
//
// Images come from the atlas family "Main", "RGBA8888"; a frame the atlas
// lacks is drawn as a plain grey plate (logged), so a panel still opens and
// closes whole. The panels' content images are made the same way.
//
// Lifetimes: the tweens belong to the halves and the light line, so a
// completion never runs once they are removed, and PanelMotion runs a
// completion only for the build it belongs to. The sounds come from
// audioController. Main thread only.
#pragma once

#include <functional>

#include "engine/scene/display_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/runtime.h"

namespace game {

// Geometry (canvas units) and timing (ms).
inline constexpr float kPanelCentreX = 384;
inline constexpr float kPanelCentreY = 691;
inline constexpr float kPanelHalfOutOffset = 1382;
inline constexpr float kPanelHalfOpenOffset = 190;
inline constexpr double kPanelSlideMs = 1000;
inline constexpr double kPanelFlashMs = 200;
// From the start of the slide until the light has gone out again.
inline constexpr double kPanelOpeningMs = kPanelSlideMs + 2 * kPanelFlashMs;

struct PanelHalves {
  engine::Ref<engine::Group> top;
  engine::Ref<engine::Group> bottom;
  engine::Ref<engine::DisplayObject> line;
};

// An image of the atlas family `family` ("RGBA8888") at w x h, centred at
// (x, y) in `group` and turned by `rotation` degrees, named after its frame;
// a plain plate of that size when the atlas lacks the frame (logged).
engine::Ref<engine::DisplayObject> addAtlasImage(engine::Group& group, const char* family,
                                                 const char* frame, float w, float h, float x,
                                                 float y, float rotation = 0);
// The same from the family "Main", where the panels' art lies.
engine::Ref<engine::DisplayObject> addPanelImage(engine::Group& group, const char* frame, float w,
                                                 float h, float x, float y, float rotation = 0);

// Inserts on top of `group`, in this order: the top half
// ("coinBackGroupTop", at offset -1382), the bottom half
// ("coinBackGroupBottom", at +1382) and the light line (alpha 0).
PanelHalves addPanelHalves(engine::Group& group);

// The life of one split panel on its halves: which build is current, its
// state, and the slides. Completions run only while the build they belong
// to is current and its halves are still there, so they never reach a panel
// that is gone or a later one; the owner's callbacks may use the owner.
class PanelMotion {
 public:
  enum class State { Closed, Built, Opening, Open, Closing };

  // A new panel on `halves` (state Built); whatever was current is dropped.
  void start(PanelHalves halves);
  // Slides the halves in and flashes the light (Opening); once the light is
  // out again (1400 ms later) the state is Open and `shown` runs. Plays a03
  // at once. Only from Built.
  void open(engine::Runtime& runtime, std::function<void()> shown);
  // Slides the halves out (Closing); `gone` runs when the top half is out of
  // sight (1000 ms later). Plays a04 at once. Only from Open; false
  // otherwise.
  bool close(engine::Runtime& runtime, std::function<void()> gone);
  // Back to Closed: every completion still pending is dropped.
  void end();

  // Closed also once the halves are gone with their parent.
  State state() const;
  const PanelHalves& halves() const { return halves_; }
  // `action` wrapped to run only while this build is current and open.
  std::function<void()> whenOpen(std::function<void()> action) const;

 private:
  // `fn` wrapped to run only while this build is current.
  std::function<void()> current(std::function<void()> fn) const;
  State state_ = State::Closed;
  PanelHalves halves_;
  // One per build; only this object holds it.
  engine::Lifetime build_;
};

}  // namespace game
