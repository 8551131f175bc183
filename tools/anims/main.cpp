// vantorel_anims: writes the skeletal animations' files into the resource
// folder: "scenes/anims/<robot1..robot5|doktor>/" with the skeleton files
// (run.json and drowning.json, or talk.json and laugh.json) and their
// "images/" of parts, all drawn by the art library.
//
//   vantorel_anims --out <resources> [--stamp FILE]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/anims/rigs.h"
#include "tools/anims/writer.h"
#include "tools/packer/image_writer.h"

namespace {

int usage(const std::string& why) {
  std::fprintf(stderr, "vantorel_anims: %s\nusage: vantorel_anims --out DIR [--stamp FILE]\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out, stamp;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--stamp" && i + 1 < argc) {
      stamp = argv[++i];
    } else {
      return usage("unknown or incomplete argument: " + arg);
    }
  }
  if (out.empty()) return usage("--out is required");
  std::vector<std::filesystem::path> written;
  std::string error;
  if (!anims::writeAll(anims::allRigs(), out, &written, &error)) {
    std::fprintf(stderr, "vantorel_anims: %s\n", error.c_str());
    return 1;
  }
  if (!stamp.empty() && !atlas::writeTextFile(std::to_string(written.size()) + " animation files written\n", stamp, &error)) {
    std::fprintf(stderr, "vantorel_anims: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
