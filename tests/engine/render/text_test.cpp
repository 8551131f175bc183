// Where the text faces come from: the faces the game names are found among
// the system's fonts by their names through fontconfig, wherever the
// desktop keeps them, and a name no face has falls back to a common face.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>  // Required for: pointing fontconfig at a folder of the test's own

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/text.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(FontLookup, TheFacesTheGameNamesAreFoundByTheirNames) {
  for (const char* name : {"Roboto-Black", "Roboto-BoldItalic", "Roboto-Regular"}) {
    const std::string file = findFontFile(name);
    ASSERT_FALSE(file.empty()) << name;
    EXPECT_EQ(fs::path(file).stem(), name);
  }
  // Not a face of any installed font: one of the stand-ins.
  const std::string standIn = fs::path(findFontFile("Vantorel-NoSuchFace")).stem();
  EXPECT_TRUE(standIn == "Roboto-Regular" || standIn == "Roboto-Black" || standIn == "DejaVuSans") << standIn;
}

// A face only fontconfig knows of (a folder of its configuration, under a
// file name that is not the face's): the lookup asks fontconfig, it does
// not walk folders of its own.
TEST(FontLookup, AFaceIsFoundWhereverFontconfigKnowsIt) {
  const fs::path system = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Thin.ttf";
  ASSERT_TRUE(fs::exists(system)) << "fonts-roboto-unhinted";
  shelltest::TempDir dir;
  fs::create_directories(fs::path(dir.path()) / "faces");
  fs::copy_file(system, fs::path(dir.path()) / "faces" / "face-17.ttf");
  std::ofstream(dir.file("fonts.conf")) << "<?xml version=\"1.0\"?><fontconfig><dir>" << dir.path()
                                       << "/faces</dir><cachedir>" << dir.path() << "/cache</cachedir></fontconfig>";
  const char* before = std::getenv("FONTCONFIG_FILE");
  const std::string saved = before ? before : "";
  ::setenv("FONTCONFIG_FILE", dir.file("fonts.conf").c_str(), 1);
  ASSERT_TRUE(FcInitReinitialize());
  const std::string found = findFontFile("Roboto-Thin");
  if (before) {
    ::setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  } else {
    ::unsetenv("FONTCONFIG_FILE");
  }
  FcInitReinitialize();
  EXPECT_EQ(found, (fs::path(dir.path()) / "faces" / "face-17.ttf").string());
}

}  // namespace
}  // namespace engine
