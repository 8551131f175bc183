// Pictures over the level map (PictureFixture's 16:9 screen): the run's
// scenes registered, the map entered with its gates open, and its view
// saved as PNG into the build folder for review.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "scenes/scene1_main.h"  // registerRunScenes
#include "scenes/scene2_map.h"
#include "support/ui_fixture.h"

namespace uitest {

class MapPictures : public PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    game::registerRunScenes(rt().scenes());
  }
  game::Scene2Map* map() {
    return dynamic_cast<game::Scene2Map*>(rt().scenes().getScene(game::kScene2MapName));
  }
  // Enters the map and waits until its gates are open.
  void enterMap() {
    rt().scenes().gotoScene(game::kScene2MapName);
    stepFor(1600);
    ASSERT_NE(map(), nullptr);
  }
  // The map's view as <build>/<file>, and for the test's probes.
  testsupport::Picture save(const std::string& file) { return savePicture(map()->viewRef(), file); }
};

}  // namespace uitest
