// The skeletal-animation runtime on a tiny two-bone figure: reading (and
// refusing) skeleton files, world transforms, where the pictures land,
// interpolation at and between keys, loop wrap, hold at the end, flips,
// time scale, draw order and the picture factories.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/render/null_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/part_images.h"
#include "engine/skeleton/skeleton.h"
#include "support/temp_dir.h"
#include "support/canvas.h"

namespace engine::skeleton {
namespace {

// Root at the origin; the arm 10 to the right of it, turned 90 degrees
// (pointing down), its hand 20 along the arm. "animation" (1 s) swings the
// arm to 90 degrees more and back, slides the root, grows the arm, swaps the
// hand's picture and fades it.
constexpr const char* kTwoBones = R"({
  "format": "vantorel-skeleton", "version": 1,
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "y": 0, "rotation": 90, "length": 20}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "box",
     "regions": [{"name": "box", "width": 8, "height": 4}]},
    {"name": "hand", "bone": "arm", "attachment": "fist", "color": [1, 0.5, 0.5, 1],
     "regions": [{"name": "fist", "x": 20, "y": 0, "width": 6, "height": 6},
                 {"name": "open", "x": 20, "y": 0, "rotation": 30, "width": 8, "height": 10}]}
  ],
  "animations": [
    {"name": "animation", "duration": 1, "timelines": [
      {"bone": "arm", "property": "rotate", "keys": [[0, 0], [0.5, 90], [1, 0]]},
      {"bone": "root", "property": "translate", "keys": [[0, 0, 0], [1, 10, -20]]},
      {"bone": "arm", "property": "scale", "keys": [[0, 1, 1], [1, 2, 2]]},
      {"slot": "hand", "property": "attachment", "keys": [[0.25, "open"], [0.75, null]]},
      {"slot": "hand", "property": "color", "keys": [[0, 1, 1, 1, 1], [1, 0, 0, 0, 0]]}
    ]},
    {"name": "still", "timelines": []}
  ]
})";

// Absolute tolerance for floats that have been through sines and cosines, where a 90-degree turn
// does not give an exact zero.
constexpr float kEps = 1e-4f;

// Parses the text anew on each call, so two calls return equal but separate objects.
// AStateAppliesOnlyToSkeletonsOfItsData depends on that. A parse error is reported here without
// stopping the test, so callers that go on to use the data check it first.
std::shared_ptr<const SkeletonData> twoBones(float scale = 1) {
  ReadResult r = SkeletonReader(scale).readText(kTwoBones, "two-bones");
  EXPECT_TRUE(r) << r.error;
  return r.data;
}

// The fixture joins one skeleton on the stage to one animation state over the same data. Time
// flows in at state->update(), state->apply() writes the pose into bones and slots, and
// skeleton->updateWorldTransform() turns that into world transforms and pictures. A test may stop
// after apply() when it reads local values only.
class SkeletonTest : public ::testing::Test {
 protected:
  SkeletonTest() {
    data = twoBones();
    skeleton = std::make_unique<Skeleton>(data, rt->stage());
    // Logs each request as "slot/region", so `asked` shows which pictures were made, in what order
    // and whether one was made twice. The image is 1 x 1 on purpose: a picture with another size
    // must have been given it by the skeleton.
    skeleton->setImageFactory([this](const SlotData& slot, const RegionData& region) {
      asked.push_back(slot.name + "/" + region.name);
      return std::make_unique<Image>(texture, 1.0f, 1.0f);
    });
    stateData = std::make_shared<AnimationStateData>(data);
    state = std::make_unique<AnimationState>(stateData);
  }

  // The pose at `t` seconds of "animation", looping or not.
  void poseAt(double t, bool loop = true) {
    ASSERT_TRUE(state->setAnimation(0, "animation", loop));
    state->update(t);
    state->apply(*skeleton);
    skeleton->updateWorldTransform();
  }
  // Null while that region has not been shown, because pictures are made on first use.
  DisplayObject* picture(int slot, int region) { return skeleton->imageOf(slot, region).get(); }
  // The canvas point `along` units out on the bone's own x axis; 0 gives the joint itself.
  Vec2 boneTip(int bone, float along) { return skeleton->bones()[bone].world.apply({along, 0}); }

  ManualClock clock;
  std::unique_ptr<Runtime> rt = Runtime::headless(clock, testsupport::canvas());
  std::shared_ptr<Texture> texture = makeSolidTexture(4, 4, Color{1, 1, 1, 1});
  std::shared_ptr<const SkeletonData> data;
  std::unique_ptr<Skeleton> skeleton;
  std::shared_ptr<AnimationStateData> stateData;
  std::unique_ptr<AnimationState> state;
  std::vector<std::string> asked;
};

TEST(SkeletonReaderTest, ReadsTheFigureAndScalesItsLengths) {
  auto plain = twoBones();
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->bones.size(), 2u);
  // Names are resolved to indices when read: the parent is bone 0, "hand" is slot 1 and its
  // attachment "fist" is region 0 of that slot.
  EXPECT_EQ(plain->bones[1].parent, 0);
  EXPECT_EQ(plain->findSlot("hand"), 1);
  EXPECT_EQ(plain->slots[1].attachment, 0);
  EXPECT_EQ(plain->slots[1].color, (Color{1, 0.5f, 0.5f, 1}));
  ASSERT_NE(plain->findAnimation("animation"), nullptr);
  EXPECT_FLOAT_EQ(plain->findAnimation("animation")->duration, 1);
  // No duration in the file and no keys to take one from gives 0.
  EXPECT_FLOAT_EQ(plain->findAnimation("still")->duration, 0);
  // Lookup by name is case-sensitive, and an unknown name gives null.
  EXPECT_EQ(plain->findAnimation("Animation"), nullptr);

  // With a scale of 2 the positions, bone lengths, region sizes and translate keys double, while
  // angles and scale factors stay as written.
  auto doubled = twoBones(2);
  ASSERT_TRUE(doubled);
  EXPECT_FLOAT_EQ(doubled->bones[1].x, 20);
  EXPECT_FLOAT_EQ(doubled->bones[1].length, 40);
  EXPECT_FLOAT_EQ(doubled->bones[1].rotation, 90);  // angles are not lengths
  EXPECT_FLOAT_EQ(doubled->slots[1].regions[0].x, 40);
  EXPECT_FLOAT_EQ(doubled->slots[1].regions[0].width, 12);
  const Timeline& slide = doubled->findAnimation("animation")->timelines[1];
  ASSERT_EQ(slide.property, TimelineProperty::Translate);
  // Key values lie flat, two per key for a translation. Indices 2 and 3 are therefore the second
  // key, 10 and -20 in the file.
  EXPECT_FLOAT_EQ(slide.values[2], 20);
  EXPECT_FLOAT_EQ(slide.values[3], -40);
  const Timeline& grow = doubled->findAnimation("animation")->timelines[2];
  EXPECT_FLOAT_EQ(grow.values[2], 2);  // scales are not lengths either
}

// Each row breaks the valid figure in one place, so the reader has a single reason to refuse it.
struct BadFile {
  const char* label;
  std::string from, to;  // replaced in the two-bone file
  const char* expected;  // part of the message
};

class SkeletonReaderRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(SkeletonReaderRefuses, NamesTheFileAndThePlace) {
  std::string text = kTwoBones;
  const BadFile& bad = GetParam();
  const auto at = text.find(bad.from);
  // Without this a row whose text no longer occurs in the figure would go on with nothing to
  // replace. Changing kTwoBones can require changing the rows too.
  ASSERT_NE(at, std::string::npos) << bad.from;
  // Replaces the first occurrence only, so `from` must be long enough for the first match to be
  // the intended one.
  text.replace(at, bad.from.size(), bad.to);
  ReadResult r = SkeletonReader().readText(text, "robot9/run.json");
  EXPECT_FALSE(r);
  // rfind with position 0 matches at the very start only, so this checks that the message begins
  // with the name passed to readText().
  EXPECT_EQ(r.error.rfind("robot9/run.json: ", 0), 0u) << r.error;
  EXPECT_NE(r.error.find(bad.expected), std::string::npos) << r.error;
}

// The expected parts are paths such as "slots[1].color" or pieces of the message, with indices
// counted from 0. The label becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SkeletonReaderRefuses,
    ::testing::Values(
        BadFile{"NotJson", "\"version\": 1,", "\"version\": 1,,", "not valid JSON"},
        BadFile{"WrongFormat", "vantorel-skeleton", "other-skeleton", "format"},
        BadFile{"WrongVersion", "\"version\": 1", "\"version\": 2", "version"},
        BadFile{"ParentAfterChild", "\"parent\": \"root\"", "\"parent\": \"arm\"", "bones[1].parent"},
        BadFile{"SecondRoot", "\"parent\": \"root\", ", "", "bones[1]"},
        BadFile{"TwoBonesOneName", "\"name\": \"arm\"", "\"name\": \"root\"", "used twice"},
        BadFile{"SlotOnNoBone", "\"bone\": \"arm\", \"attachment\"", "\"bone\": \"leg\", \"attachment\"",
                "slots[1].bone"},
        BadFile{"SetupShowsNoRegion", "\"attachment\": \"fist\"", "\"attachment\": \"claw\"",
                "slots[1].attachment"},
        BadFile{"RegionWithoutSize", ", \"width\": 8, \"height\": 4", "", "slots[0].regions[0]"},
        BadFile{"NegativeSize", "\"width\": 8", "\"width\": -8", "0 or more"},
        BadFile{"NumberOutOfRange", "\"x\": 10, \"y\": 0", "\"x\": 1e20, \"y\": 0", "bones[1].x"},
        BadFile{"ColourOutOfRange", "[1, 0.5, 0.5, 1]", "[1, 0.5, 1.5, 1]", "slots[1].color"},
        BadFile{"KeysOutOfOrder", "[[0, 0], [0.5, 90], [1, 0]]", "[[0, 0], [0.5, 90], [0.4, 0]]",
                "in order of time"},
        BadFile{"NegativeKeyTime", "[[0, 0], [0.5, 90]", "[[-1, 0], [0.5, 90]", "0 or more"},
        BadFile{"KeyOfTheWrongShape", "[[0, 0, 0], [1, 10, -20]]", "[[0, 0], [1, 10, -20]]",
                "timelines[1].keys[0]"},
        BadFile{"UnknownProperty", "\"property\": \"scale\"", "\"property\": \"shear\"", "property"},
        BadFile{"BoneTimelineOnASlot", "{\"bone\": \"arm\", \"property\": \"scale\"",
                "{\"slot\": \"hand\", \"property\": \"scale\"", "names a bone"},
        BadFile{"AttachmentKeyOfNoRegion", "[0.25, \"open\"]", "[0.25, \"wide\"]", "names no region"},
        BadFile{"TimelineWithoutKeys", "\"keys\": [[0, 1, 1], [1, 2, 2]]", "\"keys\": []", "at least one key"},
        BadFile{"DurationShorterThanKeys", "\"duration\": 1,", "\"duration\": 0.5,", "duration"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SkeletonReaderTest, AMissingOrHugeFileIsRefusedByName) {
  shelltest::TempDir dir;
  ReadResult missing = SkeletonReader().readFile(dir.file("none.json"));
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("none.json"), std::string::npos);

  // One byte over the limit. The content is not JSON either, so the message checked below shows
  // that the size was what refused it.
  dir.writeFile("huge.json", std::string(SkeletonReader::kMaxFileBytes + 1, ' '));
  ReadResult huge = SkeletonReader().readFile(dir.file("huge.json"));
  EXPECT_FALSE(huge);
  EXPECT_NE(huge.error.find("huge.json: larger than"), std::string::npos) << huge.error;

  // Valid JSON of the wrong kind: the top level has to be an object.
  EXPECT_NE(SkeletonReader().readText("[1, 2]", "list").error.find("list: the file is not a JSON object"),
            std::string::npos);
  // The counterpart to the refusals: the same call accepts a proper file from the same folder.
  dir.writeFile("good.json", kTwoBones);
  EXPECT_TRUE(SkeletonReader().readFile(dir.file("good.json")));
}

TEST_F(SkeletonTest, SetupPoseComposesWorldTransformsAndPlacesThePictures) {
  skeleton->updateWorldTransform();
  const Vec2 elbow = boneTip(1, 0), hand = boneTip(1, 20);
  EXPECT_NEAR(elbow.x, 10, kEps);
  EXPECT_NEAR(elbow.y, 0, kEps);
  EXPECT_NEAR(hand.x, 10, kEps);  // turned 90 degrees clockwise: 20 along x is 20 down
  EXPECT_NEAR(hand.y, 20, kEps);

  // updateWorldTransform() asks for the pictures of the shown regions, in slot order. "open" is
  // not asked for, since the setup pose does not show it.
  ASSERT_EQ(asked, (std::vector<std::string>{"body/box", "hand/fist"}));
  DisplayObject* fist = picture(1, 0);
  ASSERT_NE(fist, nullptr);
  // The picture is a child of the skeleton's group and not of a bone, so its position below
  // already contains the whole chain of bones.
  EXPECT_EQ(fist->parent(), skeleton->group().get());
  EXPECT_NEAR(fist->x, 10, kEps);
  EXPECT_NEAR(fist->y, 20, kEps);
  EXPECT_NEAR(fist->rotation, 90, kEps);
  EXPECT_NEAR(fist->xScale, 1, kEps);
  EXPECT_NEAR(fist->yScale, 1, kEps);
  EXPECT_FLOAT_EQ(fist->size().x, 6);  // the region's size, whatever the factory made
  EXPECT_EQ(static_cast<Image*>(fist)->fill, (Color{1, 0.5f, 0.5f, 1}));

  // The parent's move carries the child.
  skeleton->bones()[0].x = 5;
  skeleton->bones()[0].rotation = 90;
  // The root is now at (5, 0) and turned 90 degrees. The arm's offset (10, 0) becomes (0, 10),
  // which puts the elbow at (5, 10). The arm points at 90 + 90 = 180 degrees, so the hand is 20 to
  // the left of it, at (-15, 10).
  skeleton->updateWorldTransform();
  EXPECT_NEAR(boneTip(1, 0).x, 5, kEps);
  EXPECT_NEAR(boneTip(1, 0).y, 10, kEps);
  EXPECT_NEAR(boneTip(1, 20).x, -15, kEps);
  EXPECT_NEAR(boneTip(1, 20).y, 10, kEps);
  // Compared modulo a full turn, because 180 and -180 are the same direction.
  EXPECT_NEAR(std::remainder(fist->rotation - 180, 360.0f), 0, kEps);
  EXPECT_EQ(asked.size(), 2u);  // each picture is made once
}

// One moment of "animation" and the local pose expected there. `handRegion` is an index into the
// hand's regions, 0 for "fist" and 1 for "open".
struct KeyCase {
  double t;
  float armTurn;  // degrees added to the setup 90
  float slideX, slideY;
  float armScale;
  int handRegion;  // -1: nothing shown
  float fade;      // colour channels
};

class InterpolationTest : public SkeletonTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(InterpolationTest, AtAndBetweenKeys) {
  const KeyCase& c = GetParam();
  // Played once and not looped, so the rows at 1 and 3 seconds read the last keys instead of
  // wrapping to the start.
  poseAt(c.t, false);
  const Bone& arm = skeleton->bones()[1];
  const Bone& root = skeleton->bones()[0];
  // Rotate keys are added to the setup angle and do not replace it.
  EXPECT_NEAR(arm.rotation, 90 + c.armTurn, kEps);
  EXPECT_NEAR(root.x, c.slideX, kEps);
  EXPECT_NEAR(root.y, c.slideY, kEps);
  EXPECT_NEAR(arm.scaleX, c.armScale, kEps);
  EXPECT_NEAR(arm.scaleY, c.armScale, kEps);
  EXPECT_EQ(skeleton->slots()[1].attachment, c.handRegion);
  // Colour keys do replace the setup colour: at time 0 green is 1, although the slot is set up
  // with 0.5.
  EXPECT_NEAR(skeleton->slots()[1].color.g, c.fade, kEps);
  EXPECT_NEAR(skeleton->slots()[1].color.a, c.fade, kEps);
}

// Numbers run straight from key to key. At 0.1 s the arm has done a fifth of the way to the key at
// 0.5, 18 degrees of 90; at 0.6 s it is a fifth of the way back, at 72. The attachment does not
// blend: it holds the setup region until 0.25, then "open", and from 0.75 on nothing.
INSTANTIATE_TEST_SUITE_P(Table, InterpolationTest,
                         ::testing::Values(KeyCase{0, 0, 0, 0, 1, 0, 1},            // first key
                                           KeyCase{0.1, 18, 1, -2, 1.1f, 0, 0.9f},  // before the swap key: setup
                                           KeyCase{0.25, 45, 2.5f, -5, 1.25f, 1, 0.75f},  // on the swap key
                                           KeyCase{0.5, 90, 5, -10, 1.5f, 1, 0.5f},       // a key
                                           KeyCase{0.6, 72, 6, -12, 1.6f, 1, 0.4f},       // between
                                           KeyCase{0.75, 45, 7.5f, -15, 1.75f, -1, 0.25f},
                                           KeyCase{1, 0, 10, -20, 2, -1, 0},    // last key
                                           KeyCase{3, 0, 10, -20, 2, -1, 0}));  // held after the end

TEST_F(SkeletonTest, ARegionSwapShowsOnePictureOfTheSlot) {
  poseAt(0.1);
  DisplayObject* fist = picture(1, 0);
  ASSERT_NE(fist, nullptr);
  EXPECT_EQ(picture(1, 1), nullptr);  // not shown yet, so not made
  // Adds to the 0.1 s already played. The first picture is kept and hidden when the second one is
  // made.
  state->update(0.3);  // 0.4: the open hand
  state->apply(*skeleton);
  skeleton->updateWorldTransform();
  // At 0.4 s the arm has swung four fifths of 90 degrees, so the picture is expected at 90 + 72 +
  // 30 = 192 degrees.
  DisplayObject* open = picture(1, 1);
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(fist->isVisible);
  EXPECT_TRUE(open->isVisible);
  // The region's own turn adds to the bone's (90 + 36 at 0.4 s).
  EXPECT_NEAR(std::remainder(open->rotation - (90 + 72 + 30), 360.0f), 0, 1e-3);
  state->update(0.4);  // 0.8: nothing
  state->apply(*skeleton);
  skeleton->updateWorldTransform();
  EXPECT_FALSE(open->isVisible);
  EXPECT_FALSE(fist->isVisible);
  // Box, fist and open, one request each over three updates.
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(SkeletonTest, LoopWrapsAndPlayingOnceHoldsTheEnd) {
  // 1.25 s of a 1 s loop is 0.25 s into the second round. The arm is then halfway to its key at
  // 0.5, at 90 + 45 = 135 degrees. A looping animation does not become complete.
  poseAt(1.25, true);
  EXPECT_NEAR(state->animationTime(), 0.25, 1e-9);
  EXPECT_NEAR(skeleton->bones()[1].rotation, 135, kEps);
  EXPECT_FALSE(state->isComplete());
  state->update(1);  // 2.25 wraps to 0.25 again
  state->apply(*skeleton);
  EXPECT_NEAR(skeleton->bones()[1].rotation, 135, kEps);

  // Played once, the same time is held at 1 s, where the swing is back to 0 and the root has slid
  // its full 10.
  poseAt(1.25, false);
  EXPECT_NEAR(state->animationTime(), 1, 1e-9);
  EXPECT_NEAR(skeleton->bones()[1].rotation, 90, kEps);
  EXPECT_NEAR(skeleton->bones()[0].x, 10, kEps);
  EXPECT_TRUE(state->isComplete());

  // setAnimation starts again from the beginning.
  ASSERT_TRUE(state->setAnimation(0, "animation", false));
  EXPECT_DOUBLE_EQ(state->trackTime(), 0);
  EXPECT_FALSE(state->isComplete());
  // A refused call returns false and leaves the current animation playing, as the name check at
  // the end shows.
  EXPECT_FALSE(state->setAnimation(0, "missing", true));
  EXPECT_FALSE(state->setAnimation(1, "animation", true));  // one track only
  EXPECT_EQ(state->animation()->name, "animation");
}

TEST_F(SkeletonTest, TimeScaleMultipliesEveryStep) {
  ASSERT_TRUE(state->setAnimation(0, "animation", true));
  state->timeScale = 0.2;
  // One second at a scale of 0.2 moves the track by 0.2. The three steps that follow, with a
  // negative step, a negative scale and a NaN, must leave it there.
  state->update(1);
  EXPECT_NEAR(state->trackTime(), 0.2, 1e-12);
  state->update(-1);  // a step back counts as none
  state->timeScale = -3;
  state->update(1);
  EXPECT_NEAR(state->trackTime(), 0.2, 1e-12);
  state->timeScale = 1;
  state->update(std::nan(""));
  EXPECT_NEAR(state->trackTime(), 0.2, 1e-12);
}

// The drawn scale and rotation are one way of writing the mirrored transform. A single flip shows
// as xScale -1 with yScale 1, so flipY alone needs a rotation of 120 and not -60. Two flips make a
// half turn, so both scales stay 1 and 60 becomes -120.
struct FlipCase {
  bool flipX, flipY;
  float handX, handY, xScale, yScale, rotation;
};

class FlipTest : public SkeletonTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(FlipTest, MirrorsTheWholeFigure) {
  const FlipCase& c = GetParam();
  skeleton->flipX = c.flipX;
  skeleton->flipY = c.flipY;
  // At 60 degrees the arm reaches both across and down, so a wrong sign on either axis or in the
  // angle shows in the numbers. The setup angle of 90 would leave the hand straight below the
  // elbow.
  skeleton->bones()[1].rotation = 60;
  skeleton->updateWorldTransform();
  DisplayObject* fist = picture(1, 0);
  ASSERT_NE(fist, nullptr);
  EXPECT_NEAR(fist->x, c.handX, 1e-3);
  EXPECT_NEAR(fist->y, c.handY, 1e-3);
  // Drawn with the same transform as the bone's: the corners agree.
  const Affine drawn = fist->localTransform();
  // "fist" sits 20 along the bone, so its centre is the bone's transform after that shift.
  const Affine bone = skeleton->bones()[1].world * Affine::translate(20, 0);
  // Three corners of the 6 x 6 picture, 3 from the centre each way. Points that are not on one
  // line fix an affine transform, so the fourth corner must agree as well.
  for (Vec2 p : {Vec2{3, 3}, Vec2{-3, 3}, Vec2{3, -3}}) {
    EXPECT_NEAR(drawn.apply(p).x, bone.apply(p).x, 1e-3);
    EXPECT_NEAR(drawn.apply(p).y, bone.apply(p).y, 1e-3);
  }
  EXPECT_NEAR(fist->xScale, c.xScale, 1e-4);
  EXPECT_NEAR(fist->yScale, c.yScale, 1e-4);
  EXPECT_NEAR(std::remainder(fist->rotation - c.rotation, 360.0f), 0, 1e-3);
}

// The hand of a 60-degree arm: (10 + 20 cos 60, 20 sin 60) = (20, 17.32).
INSTANTIATE_TEST_SUITE_P(Table, FlipTest,
                         ::testing::Values(FlipCase{false, false, 20, 17.3205f, 1, 1, 60},
                                           FlipCase{true, false, -20, 17.3205f, -1, 1, -60},
                                           FlipCase{false, true, 20, -17.3205f, -1, 1, 120},
                                           FlipCase{true, true, -20, -17.3205f, 1, 1, -120}));

TEST_F(SkeletonTest, SetupPoseAndSlotAttachments) {
  poseAt(0.5);
  EXPECT_TRUE(skeleton->setAttachment("body", ""));
  // A region the slot does not have is refused, and so is a slot that does not exist. The refusal
  // changes nothing: the slot still holds -1 from the call before.
  EXPECT_FALSE(skeleton->setAttachment("body", "nothing"));
  EXPECT_FALSE(skeleton->setAttachment("tail", ""));
  EXPECT_EQ(skeleton->slots()[0].attachment, -1);
  // Undoes both the animated values and the attachment set by hand. Half a second in, the arm
  // stood at 180, the root at x = 5 and the hand's colour at half.
  skeleton->setToSetupPose();
  EXPECT_FLOAT_EQ(skeleton->bones()[1].rotation, 90);
  EXPECT_FLOAT_EQ(skeleton->bones()[0].x, 0);
  EXPECT_EQ(skeleton->slots()[0].attachment, 0);
  EXPECT_EQ(skeleton->slots()[1].color, (Color{1, 0.5f, 0.5f, 1}));
}

TEST_F(SkeletonTest, PicturesKeepTheSlotsDrawOrder) {
  // The body shows nothing at first, so the hand's picture is made first.
  ASSERT_TRUE(skeleton->setAttachment("body", ""));
  skeleton->updateWorldTransform();
  // The body's picture is made now, second, but has to go beneath the hand's because its slot
  // comes first.
  ASSERT_TRUE(skeleton->setAttachment("body", "box"));
  skeleton->updateWorldTransform();
  Group* g = skeleton->group().get();
  ASSERT_EQ(g->numChildren(), 2);
  EXPECT_EQ(g->indexOf(*picture(0, 0)), 0);
  EXPECT_EQ(g->indexOf(*picture(1, 0)), 1);
  // madeImages() keeps the order of making while the group keeps the slot order, so the two lists
  // differ here.
  EXPECT_EQ(skeleton->madeImages().size(), 2u);
  EXPECT_TRUE(skeleton->madeImages()[0] == skeleton->imageOf(1, 0));  // in order of making

  // Bone debugging draws a line per bone over the pictures, and hides them
  // again when switched off.
  skeleton->debugBones = true;
  skeleton->updateWorldTransform();
  // Two pictures and then one line per bone. Child 3 is the line of the arm, the second bone, and
  // starts at its joint.
  ASSERT_EQ(g->numChildren(), 4);
  auto line = g->child(3).as<Line>();
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->x, 10, kEps);
  EXPECT_NEAR(line->rotation, 90, kEps);
  // The line is hidden and not removed, so the reference to it is still good afterwards.
  skeleton->debugBones = false;
  skeleton->updateWorldTransform();
  EXPECT_FALSE(line->isVisible);
}

TEST_F(SkeletonTest, APictureGivenAwayIsNeitherPosedNorMadeAgain) {
  skeleton->updateWorldTransform();
  auto fist = skeleton->imageOf(1, 0);
  auto elsewhere = rt->stage().emplace<Group>();
  // Moving the picture to another group takes it out of the skeleton's hands.
  ASSERT_TRUE(elsewhere->insert(fist));
  fist->x = 500;
  // If it were still posed, the straight arm would put the picture at x = 10 + 20 = 30 instead of
  // 500.
  skeleton->bones()[1].rotation = 0;
  skeleton->updateWorldTransform();
  EXPECT_FLOAT_EQ(fist->x, 500);
  EXPECT_EQ(asked.size(), 2u);
  // Removed pictures likewise; the group gone, nothing is touched at all.
  skeleton->imageOf(0, 0)->removeSelf();
  // The slot still shows its region, yet the factory is not asked for a replacement.
  skeleton->updateWorldTransform();
  EXPECT_EQ(asked.size(), 2u);
  skeleton->group()->removeSelf();
  // Lets the removal of the group finish first, so that the update afterwards meets a skeleton
  // with no group at all.
  rt->step();
  skeleton->updateWorldTransform();
  EXPECT_FALSE(skeleton->group());
}

TEST_F(SkeletonTest, AStateAppliesOnlyToSkeletonsOfItsData) {
  auto other = twoBones();  // the same text, other data
  Skeleton stranger(other, rt->stage());
  ASSERT_TRUE(state->setAnimation(0, "animation", true));
  state->update(0.5);
  // Does nothing: the data is compared as an object and not by its content, so the arm keeps its
  // setup angle of 90.
  state->apply(stranger);
  EXPECT_FLOAT_EQ(stranger.bones()[1].rotation, 90);
  // One state poses any number of skeletons of its data alike.
  Skeleton twin(data, rt->stage());
  // apply() uses up no time, so both skeletons get the pose of 0.5 s, an arm at 90 + 90 = 180.
  state->apply(twin);
  state->apply(*skeleton);
  EXPECT_FLOAT_EQ(twin.bones()[1].rotation, 180);
  EXPECT_FLOAT_EQ(skeleton->bones()[1].rotation, 180);
}

TEST_F(SkeletonTest, DrawnThroughTheDisplayList) {
  poseAt(0);
  rt->step();
  // The headless runtime draws with a NullRenderer, which records the commands of the frame
  // instead of drawing them. They follow the draw order, body first and hand second.
  const auto& commands = static_cast<NullRenderer&>(rt->renderer()).commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, DrawCommand::Kind::Image);
  // The hand: a 6 x 6 square centred on (10, 20), tinted by its slot.
  const RectF box = commands[1].quad.bounds();
  // The left and top edges are the centre less half the size: 10 - 3 = 7 and 20 - 3 = 17.
  EXPECT_NEAR(box.x, 7, 1e-3);
  EXPECT_NEAR(box.y, 17, 1e-3);
  EXPECT_NEAR(box.w, 6, 1e-3);
  EXPECT_EQ(commands[1].color, (Color{1, 1, 1, 1}));  // the colour timeline's first key
}

TEST(PartImagesTest, ReadsEachRegionsPictureFromTheFolderOnce) {
  shelltest::TempDir dir;
  // 2 x 2 pixels of four bytes each, hence 16.
  PixelBuffer red{2, 2, std::vector<std::uint8_t>(16, 255)};
  ASSERT_TRUE(savePixels(red, dir.file("fist.png")));
  ASSERT_TRUE(savePixels(red, dir.file("box.png")));
  auto data = twoBones();
  std::vector<std::string> missing;
  // No picture was written for "open", so it is the one name listed as missing, and the other two
  // are still read.
  auto images = PartImages::fromFolder(*data, dir.path(), &missing);
  EXPECT_EQ(images->size(), 2u);
  EXPECT_EQ(missing, std::vector<std::string>{"open"});

  ManualClock clock;
  auto rt = Runtime::headless(clock, testsupport::canvas());
  Skeleton skeleton(data, rt->stage());
  skeleton.setImageFactory(fileImageFactory(images));
  skeleton.updateWorldTransform();
  auto fist = skeleton.imageOf(1, 0).as<Image>();
  ASSERT_TRUE(fist);
  EXPECT_EQ(fist->texture->width(), 2);
  // The texture is 2 pixels wide but the picture takes the region's width of 6.
  EXPECT_FLOAT_EQ(fist->width, 6);
  // A region without a picture gives null instead of an image.
  EXPECT_EQ(images->make(data->slots[1].regions[1]), nullptr);

  // A second reader of the folder shares the pictures while they are held;
  // once nothing holds them they are read afresh.
  auto again = PartImages::fromFolder(*data, dir.path());
  const RegionData& fistRegion = data->slots[1].regions[0];
  EXPECT_EQ(again->make(fistRegion)->texture, fist->texture);
  // The id is compared later and not the address, since a new texture may land where the old one
  // was.
  const std::uint64_t firstId = fist->texture->id();
  // From here on everything that holds the old texture is let go: this reference, the factory, the
  // removed group with its pictures and both sets of images. One holder left over would keep the
  // texture alive, and the last check would find the old id.
  fist = nullptr;
  skeleton.setImageFactory(nullptr);  // it held the pictures too
  skeleton.group()->removeSelf();
  // Removed objects wait for their release, and until then their pictures hold the texture. No
  // frame is stepped here, so the release is asked for directly.
  rt->stage().releaseRemoved();
  images.reset();
  again.reset();
  auto fresh = PartImages::fromFolder(*data, dir.path());
  EXPECT_NE(fresh->make(fistRegion)->texture->id(), firstId);
}

TEST(PartImagesTest, ARegionNameCannotLeaveTheFolder) {
  shelltest::TempDir dir;
  std::filesystem::create_directories(dir.file("images"));
  PixelBuffer red{2, 2, std::vector<std::uint8_t>(16, 255)};
  // The file exists one level above the folder that will be read, so a miss below cannot come from
  // there being no such picture.
  ASSERT_TRUE(savePixels(red, dir.file("secret.png")));
  std::string text = kTwoBones;
  text.replace(text.find("\"name\": \"box\""), 13, "\"name\": \"../secret\"");
  // The setup attachment has to change along with the region's name, or the reader would refuse
  // the text for naming no region.
  text.replace(text.find("\"attachment\": \"box\""), 19, "\"attachment\": \"../secret\"");
  ReadResult r = SkeletonReader().readText(text, "test");
  // The reader accepts such a name; it is PartImages that turns it down and lists it as missing.
  ASSERT_TRUE(r) << r.error;
  std::vector<std::string> missing;
  auto images = PartImages::fromFolder(*r.data, dir.file("images"), &missing);
  EXPECT_EQ(images->size(), 0u);
  // "../secret" belongs to the first slot, so it heads the list. The hand's regions have no files
  // in this folder either, which is why the size is 0.
  EXPECT_EQ(missing.front(), "../secret");
}

TEST(PartImagesTest, AtlasFramesByRegionName) {
  auto sheet = std::make_shared<ImageSheet>();
  sheet->texture = makeSolidTexture(32, 32, Color{0, 1, 0, 1});
  // Frames are matched to regions by name. "fist" is left out, and the slot that shows it then
  // gets no picture while the body still gets its own.
  sheet->frames = {SheetFrame{"box", {0, 0, 8, 4}}, SheetFrame{"open", {8, 0, 8, 10}}};
  ManualClock clock;
  auto rt = Runtime::headless(clock, testsupport::canvas());
  Skeleton skeleton(twoBones(), rt->stage());
  skeleton.setImageFactory(sheetImageFactory(sheet));
  skeleton.updateWorldTransform();
  auto box = skeleton.imageOf(0, 0).as<Image>();
  ASSERT_TRUE(box);
  // The box takes its own 8-wide part of the sheet and not the whole 32.
  EXPECT_FLOAT_EQ(box->frame.rect.w, 8);
  EXPECT_FALSE(skeleton.imageOf(1, 0));  // no frame "fist" on the sheet
}

}  // namespace
}  // namespace engine::skeleton
