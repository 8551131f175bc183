// The descriptor reader on its own: lookups, the twin, and refusal of
// damaged files.
#include "engine/render/atlas_descriptor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Indices count from 1, so "plus": 2 is the second frame, the one at x 13. The content size
// reaches one pixel past the frames: 13 + 5 + 1 = 19 wide, 1 + 20 + 1 = 22 high. The doubled and
// looked-up values expected below are worked out from these numbers.
constexpr const char* kTwoFrames = R"({
  "sheet": {"frames": [{"x": 1, "y": 1, "width": 10, "height": 20},
                       {"x": 13, "y": 1, "width": 5, "height": 5}],
            "sheetContentWidth": 19, "sheetContentHeight": 22},
  "frameIndex": {"Close_X": 1, "plus": 2}
})";

TEST(AtlasDescriptor, LooksUpExactNamesOnly) {
  auto d = atlas::Descriptor::parse(kTwoFrames);
  ASSERT_TRUE(d);
  // The misses are near ones: another case, a trailing space, the empty string. Each must give
  // nullopt, not the closest entry.
  struct Case {
    const char* name;
    std::optional<int> index;
  } cases[] = {
      {"Close_X", 1}, {"plus", 2},           {"", std::nullopt},      {"close_x", std::nullopt},
      {"CLOSE_X", std::nullopt}, {"Plus", std::nullopt}, {"plus ", std::nullopt}, {"pixel", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(d->getFrameIndex(c.name), c.index) << "name '" << c.name << "'";
  EXPECT_EQ(d->getSheet().sheetContentWidth, 19);
  EXPECT_EQ(d->getSheet().sheetContentHeight, 22);
  ASSERT_EQ(d->getSheet().frames.size(), 2u);
  // The name goes through its index: 2 means frames[1]. Taking the index as counted from 0 would
  // miss this rectangle.
  EXPECT_EQ(d->frameRect("plus"), (atlas::FrameRect{13, 1, 5, 5}));
  EXPECT_FALSE(d->frameRect("nothing"));
}

TEST(AtlasDescriptor, TwinDoublesEveryNumberAndKeepsIndices) {
  auto d = atlas::Descriptor::parse(kTwoFrames);
  ASSERT_TRUE(d);
  const atlas::Descriptor twin = d->doubled();
  // Indices are positions in the frame list, not pixels, so doubling must leave them alone.
  EXPECT_EQ(twin.frameIndex(), d->frameIndex());
  EXPECT_EQ(twin.getSheet().sheetContentWidth, 38);
  EXPECT_EQ(twin.getSheet().sheetContentHeight, 44);
  // Position grows with size: {1, 1, 10, 20} becomes {2, 2, 20, 40}, which keeps each frame over
  // the same picture part on a sheet twice as large.
  EXPECT_EQ(twin.getSheet().frames[0], (atlas::FrameRect{2, 2, 20, 40}));
  EXPECT_EQ(twin.getSheet().frames[1], (atlas::FrameRect{26, 2, 10, 10}));
}

TEST(AtlasDescriptor, TextFormRoundTripsAndIsStable) {
  auto d = atlas::Descriptor::parse(kTwoFrames);
  ASSERT_TRUE(d);
  const std::string text = d->toJson();
  auto again = atlas::Descriptor::parse(text);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->getSheet(), d->getSheet());
  EXPECT_EQ(again->frameIndex(), d->frameIndex());
  // Compared with the first written text, not with kTwoFrames, whose spacing and key order are the
  // test's own.
  EXPECT_EQ(again->toJson(), text);
}

TEST(AtlasDescriptor, RefusesDamagedDescriptors) {
  // Two 4 x 4 frames side by side exactly fill the 8 x 4 content size below. The cases replace one
  // of these sound pieces at a time.
  const std::string frames = R"("frames": [{"x": 0, "y": 0, "width": 4, "height": 4}, {"x": 4, "y": 0, "width": 4, "height": 4}])";
  const std::string size = R"("sheetContentWidth": 8, "sheetContentHeight": 4)";
  // The pieces are spliced in as raw JSON. Cases with a single frame also pass a single name, so
  // the name count agrees and only the rectangle is wrong.
  auto doc = [&](const std::string& f, const std::string& s, const std::string& index) {
    return "{\"sheet\": {" + f + ", " + s + "}, \"frameIndex\": " + index + "}";
  };
  struct Case {
    const char* why;
    std::string text;
  } cases[] = {
      {"not JSON", "{sheet"},
      {"not an object", "[]"},
      {"no frameIndex", "{\"sheet\": {" + frames + ", " + size + "}}"},
      {"index 0", doc(frames, size, R"({"a": 0, "b": 1})")},
      {"index past the end", doc(frames, size, R"({"a": 1, "b": 3})")},
      {"index used twice", doc(frames, size, R"({"a": 1, "b": 1})")},
      {"too few names", doc(frames, size, R"({"a": 1})")},
      {"index not a number", doc(frames, size, R"({"a": "1", "b": 2})")},
      {"fractional index", doc(frames, size, R"({"a": 1.5, "b": 2})")},
      {"empty name", doc(frames, size, R"({"": 1, "b": 2})")},
      {"negative x", doc(R"("frames": [{"x": -1, "y": 0, "width": 4, "height": 4}])", size, R"({"a": 1})")},
      {"zero width", doc(R"("frames": [{"x": 0, "y": 0, "width": 0, "height": 4}])", size, R"({"a": 1})")},
      {"fractional y", doc(R"("frames": [{"x": 0, "y": 0.5, "width": 4, "height": 4}])", size, R"({"a": 1})")},
      {"missing height", doc(R"("frames": [{"x": 0, "y": 0, "width": 4}])", size, R"({"a": 1})")},
      {"no content size", doc(frames, R"("sheetContentWidth": 8)", R"({"a": 1, "b": 2})")},
      {"empty content size", doc(frames, R"("sheetContentWidth": 0, "sheetContentHeight": 4)", R"({"a": 1, "b": 2})")},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by an earlier refusal cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(atlas::Descriptor::parse(c.text, &error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  // The control: the same pieces undamaged must parse, or the refusals above could come from a
  // mistake in the shared text.
  std::string error;
  EXPECT_TRUE(atlas::Descriptor::parse(doc(frames, size, R"({"a": 1, "b": 2})"), &error)) << error;
}

TEST(AtlasDescriptor, MissingFileIsReportedNotThrown) {
  std::string error;
  EXPECT_FALSE(atlas::Descriptor::load("/nonexistent/spritesheets/x.json", &error));
  // The message has to name the path that failed.
  EXPECT_NE(error.find("/nonexistent/spritesheets/x.json"), std::string::npos);
}

TEST(AtlasDescriptor, PageNames) {
  // The stem ends in an underscore, ready for a scale suffix and the extension.
  EXPECT_EQ(atlas::pageStem("Main", "RGBA8888", 0), "spritesheets/Main/Main_RGBA8888_0_");
  EXPECT_EQ(atlas::pageStem("Game", "RGB888", 1), "spritesheets/Game/Game_RGB888_1_");
  EXPECT_EQ(atlas::pageImageExtension("RGB888"), ".jpg");
  EXPECT_EQ(atlas::pageImageExtension("RGBA8888"), ".png");
  // An unknown format falls back to .png, which can hold alpha; JPEG cannot.
  EXPECT_EQ(atlas::pageImageExtension("anything else"), ".png");
}

}  // namespace
