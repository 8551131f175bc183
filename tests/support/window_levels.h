// What a window test lays down for the program it starts: a resource
// folder that is the build's own (linked) but for the levels given, written
// as level files the game loads like the shipped ones, and values stored in
// the documents folder's save file before the program starts.
//
//   const testwindow::LevelResources resources({{0, myLevel()}});
//   Game game = Game::start({.env = resources.env(),
//                            .prepareDocuments = testwindow::storing({{"gold", 8}})});
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>  // getpid: one folder per test process

#include "engine/base/json.h"
#include "engine/base/paths.h"
#include "scripts/localStorage.h"
#include "support/level_files.h"

namespace testwindow {

class LevelResources {
 public:
  explicit LevelResources(const std::map<int, game::LevelSettings>& levels) {
    namespace fs = std::filesystem;
    static int counter = 0;
    const fs::path built = engine::paths::resourceDir();
    root_ = fs::temp_directory_path() /
            ("vantorel_window_levels_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(root_);
    linkAllBut(built, root_, "scenes");
    linkAllBut(built / "scenes", root_ / "scenes", "levels");
    linkAllBut(built / "scenes" / "levels", root_ / "scenes" / "levels", "");
    for (const auto& [id, level] : levels) {
      fs::remove(root_ / "scenes" / "levels" / ("level" + std::to_string(id) + ".json"));
      runtest::writeLevelFile((root_ / "scenes" / "levels").string(), id, level);
    }
  }
  ~LevelResources() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);  // the links go, not what they point at
  }
  LevelResources(const LevelResources&) = delete;
  LevelResources& operator=(const LevelResources&) = delete;

  // The program's environment for this resource folder.
  std::map<std::string, std::string> env() const {
    return {{"VANTOREL_RESOURCE_DIR", root_.string()}};
  }

 private:
  static void linkAllBut(const std::filesystem::path& from, const std::filesystem::path& to,
                         const std::string& except) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
      if (entry.path().filename() == except) continue;
      std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
    }
  }
  std::filesystem::path root_;
};

// A prepareDocuments step that stores `values` (key, JSON value) in the
// save file of the documents folder.
inline std::function<void(const std::string&)> storing(
    std::vector<std::pair<std::string, engine::Json>> values) {
  return [values = std::move(values)](const std::string& documents) {
    game::LocalStorage store(documents);
    for (const auto& [key, value] : values) EXPECT_EQ(store.write(key, value), 0) << key;
  };
}

}  // namespace testwindow
