// One background cog: its type table (frame, size, shadow offset), the
// black shadow at 0.45 under it, the turn at its type's speed with the
// shadow at the same angle, and the wrap downward only.
#include <gtest/gtest.h>

#include "scenes/game/background_cog.h"
#include "support/scene_fixture.h"

namespace {

using game::BackgroundCog;

class Cog : public runtest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    view_ = rt().stage().emplace<engine::Group>();
  }
  engine::Ref<engine::Group> view_;
};

TEST_F(Cog, EachTypeHasItsFrameSizeSpeedAndShadowOffset) {
  struct Row {
    int type;
    const char* frame;
    float size;
    double speed, shadowX, shadowY;
  };
  const Row rows[] = {
      {1, "Large_cog_2", 980, 6, 24.7253, 44.6056},
      {2, "Medium_cog_2", 570, 10.605842696629214, 43.9900, 13.4491},
      {3, "Small_cog_2", 500, -11.974935064935064, 78.0357, 96.3661},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    const BackgroundCog::Type& t = BackgroundCog::type(r.type);
    EXPECT_STREQ(t.frame, r.frame);
    EXPECT_FLOAT_EQ(t.size, r.size);
    EXPECT_DOUBLE_EQ(BackgroundCog::speed(r.type), r.speed);
    EXPECT_NEAR(t.shadowX, r.shadowX, 1e-4);
    EXPECT_NEAR(t.shadowY, r.shadowY, 1e-4);

    const BackgroundCog cog = BackgroundCog::make(100, 200, *view_, r.type);
    EXPECT_FLOAT_EQ(cog.cogImage1->size().x, r.size);
    EXPECT_FLOAT_EQ(cog.cogImage1->x, 100);
    EXPECT_FLOAT_EQ(cog.cogImage1->y, 200);
    EXPECT_NEAR(cog.cogImage2->x, 100 + r.shadowX, 1e-3);
    EXPECT_NEAR(cog.cogImage2->y, 200 + r.shadowY, 1e-3);
    // The shadow is inserted first, under its cog, black at 0.45.
    EXPECT_LT(view_->indexOf(*cog.cogImage2), view_->indexOf(*cog.cogImage1));
    EXPECT_FLOAT_EQ(cog.cogImage2->alpha, 0.45f);
    auto* shadow = dynamic_cast<engine::Image*>(cog.cogImage2.get());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->fill, (engine::Color{0, 0, 0, 1}));
  }
  // A type the table lacks is a large cog.
  EXPECT_EQ(BackgroundCog::make(0, 0, *view_, 7).cogType, 1);
}

TEST_F(Cog, TurnsAtItsSpeedWithItsShadow) {
  for (int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    BackgroundCog cog = BackgroundCog::make(300, 300, *view_, type);
    for (int f = 0; f < 30; ++f) cog.update(0, 0, 0.1);  // 3 s
    EXPECT_NEAR(cog.cogImage1->rotation, BackgroundCog::speed(type) * 3, 1e-3);
    EXPECT_FLOAT_EQ(cog.cogImage2->rotation, cog.cogImage1->rotation);
  }
}

TEST_F(Cog, WrapsDownwardOnlyAndItsShadowFollows) {
  BackgroundCog cog = BackgroundCog::make(84, 0, *view_, 1);
  const double shadowY = BackgroundCog::type(1).shadowY;
  cog.reset(4140);
  EXPECT_NEAR(cog.cogImage2->y, 4140 + shadowY, 1e-3);
  cog.update(6, 0, 0);  // 4146: not past the line (3 x 1382)
  EXPECT_FLOAT_EQ(cog.cogImage1->y, 4146);
  cog.update(1, 0, 0);  // 4147 - 5 x 1382
  EXPECT_FLOAT_EQ(cog.cogImage1->y, 4147 - 6910);
  EXPECT_NEAR(cog.cogImage2->y, 4147 - 6910 + shadowY, 1e-3);
  // Carried far upward, never wrapped back.
  for (int f = 0; f < 100; ++f) cog.update(-100, 0, 0);
  EXPECT_FLOAT_EQ(cog.cogImage1->y, 4147 - 6910 - 10000);
  // Gone with its view: nothing moves, nothing breaks.
  view_->removeSelf();
  cog.update(50, 0, 1);
  EXPECT_FALSE(cog.cogImage1);
}

}  // namespace
