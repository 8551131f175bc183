/*
 * Turns rig tables into skeleton files and cut PNG images. writeAll takes one rig at a time:
 * measure draws a region on an oversized transparent canvas, finds its painted rectangle and
 * returns a Picture with the cut image and its centre in design units. skeletonJson then uses
 * those centres to place the regions relative to their bones, so a rig's pictures must be complete
 * before its first skeleton is built. An error is passed up through the caller's string and ends
 * the run at once; files already written stay on disk.
 */
#include "tools/anims/writer.h"

#include <cairo.h>

#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/skeleton/skeleton_data.h"
#include "tools/art/characters.h"
#include "tools/packer/image_writer.h"

namespace anims {

namespace {

using OrderedJson = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Room around the design box for pieces that reach past it (a raised claw,
// a glow); a piece that paints into the last pixel of it is an error.
constexpr double kMarginUnits = 120;
// Transparent pixels left around each cut piece, so that scaled drawing
// never clips a soft edge.
constexpr int kPadPixels = 1;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A piece cut to what it paints; its centre in design units.
struct Picture {
  Surface surface;
  int width = 0, height = 0;
  double centreX = 0, centreY = 0;
};

// Rounds to thousandths: 1.23456 gives 1235 / 1000 = 1.235, while -0.0004 rounds to negative zero,
// which compares equal to 0 and is swapped for plain 0.0.
double rounded(double v) {
  const double r = std::round(v * 1000) / 1000;
  return r == 0 ? 0.0 : r;  // never "-0"
}

// The result points into `all`, so the vector must outlive it; writeAll keeps its list for the
// whole run. Null when no name matches.
const art::CharacterInfo* findCharacter(const std::vector<art::CharacterInfo>& all, const std::string& name) {
  for (const auto& c : all) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// kFullFigure is composed from the pieces marked inFigure, in list order so that later ones cover
// earlier ones. Extras are skipped, and the first piece that cannot be drawn ends the call with
// false.
bool drawRegion(const art::CharacterInfo& character, const std::string& region, cairo_t* cr) {
  if (region != kFullFigure) return art::drawCharacterPiece(character.name, region, cr);
  for (const art::CharacterPiece& p : character.pieces) {
    if (p.inFigure && !art::drawCharacterPiece(character.name, p.name, cr)) return false;
  }
  return true;
}

// The canvas holds the design box plus the margin on both sides, rounded up to whole pixels: a 336
// x 532 box at scale 0.5 gives (336 + 240) * 0.5 = 288 by (532 + 240) * 0.5 = 386. `out` is filled
// only on success.
bool measure(const art::CharacterInfo& character, const std::string& region, double scale, Picture* out,
             std::string* error) {
  const int width = static_cast<int>(std::ceil((character.designWidth + 2 * kMarginUnits) * scale));
  const int height = static_cast<int>(std::ceil((character.designHeight + 2 * kMarginUnits) * scale));
  Surface big(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t* cr = cairo_create(big.get());
  // Scale comes before translate, so the margin counts in design units: design x lands on pixel (x
  // + 120) * scale. The centre computed at the end undoes this mapping.
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, kMarginUnits, kMarginUnits);
  const bool known = drawRegion(character, region, cr);
  cairo_destroy(cr);
  // Pending drawing must reach the pixel memory before it is read directly below.
  cairo_surface_flush(big.get());
  const std::string label = character.name + "/" + region;
  if (!known) {
    *error = label + ": the art has no such piece";
    return false;
  }
  const unsigned char* data = cairo_image_surface_get_data(big.get());
  const int stride = cairo_image_surface_get_stride(big.get());
  int x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      // ARGB32 keeps alpha in the top byte of a native 32-bit word, so reading whole words works
      // with either byte order. Even an alpha of 1 counts as painted.
      if ((row[x] >> 24) == 0) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) {
    *error = label + ": the piece paints nothing";
    return false;
  }
  if (x0 == 0 || y0 == 0 || x1 == width - 1 || y1 == height - 1) {
    *error = label + ": the piece reaches past the drawing margin";
    return false;
  }
  x0 = std::max(0, x0 - kPadPixels), y0 = std::max(0, y0 - kPadPixels);
  x1 = std::min(width - 1, x1 + kPadPixels), y1 = std::min(height - 1, y1 + kPadPixels);
  out->width = x1 - x0 + 1;
  out->height = y1 - y0 + 1;
  out->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out->width, out->height));
  cairo_t* cut = cairo_create(out->surface.get());
  // SOURCE copies colour and alpha unblended, and shifting by whole pixels puts canvas pixel (x0,
  // y0) at the cut's corner without resampling.
  cairo_set_operator(cut, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cut, big.get(), -x0, -y0);
  cairo_paint(cut);
  cairo_destroy(cut);
  // Pixel centre back to design units: with x0 = 100, a width of 20 and scale 0.5, (100 + 10) /
  // 0.5 - 120 = 100.
  out->centreX = (x0 + out->width / 2.0) / scale - kMarginUnits;
  out->centreY = (y0 + out->height / 2.0) / scale - kMarginUnits;
  return true;
}

OrderedJson numbers(const std::vector<double>& values) {
  OrderedJson a = OrderedJson::array();
  for (double v : values) a.push_back(rounded(v));
  return a;
}

std::pair<double, double> piecePivot(const art::CharacterInfo& character, const std::string& piece) {
  for (const art::CharacterPiece& p : character.pieces) {
    if (p.name == piece) return {p.pivotX, p.pivotY};
  }
  return {0, 0};
}

// Returns null JSON together with `error` on failure, which writeAll tests for. Every region named
// by `s` must already be in `pictures`, because at() throws for a missing one.
OrderedJson skeletonJson(const CharacterRig& rig, const art::CharacterInfo& character, const SkeletonDef& s,
                         const std::map<std::string, Picture>& pictures, std::string* error) {
  std::map<std::string, const BoneDef*> bones;
  OrderedJson out;
  out["format"] = "vantorel-skeleton";
  out["version"] = 1;
  OrderedJson jb = OrderedJson::array();
  for (const BoneDef& b : s.bones) {
    OrderedJson j;
    j["name"] = b.name;
    // A root is placed relative to the rig's origin, a child relative to its parent's pivot. With
    // origin x 168 and scale 0.5, a root at 168 gets 0 and its child at 200 gets (200 - 168) * 0.5
    // = 16.
    double px = rig.originX, py = rig.originY;
    if (!b.parent.empty()) {
      auto parent = bones.find(b.parent);
      if (parent == bones.end()) {
        *error = rig.folder + "/" + s.file + ": bone " + b.name + " names a parent not listed before it";
        return {};
      }
      j["parent"] = b.parent;
      px = parent->second->x;
      py = parent->second->y;
    }
    j["x"] = rounded((b.x - px) * rig.scale);
    j["y"] = rounded((b.y - py) * rig.scale);
    // Registered after the parent lookup, so a bone cannot be its own parent. The map points into
    // s.bones, which stays unchanged here.
    bones[b.name] = &b;
    jb.push_back(j);
  }
  out["bones"] = jb;
  OrderedJson js = OrderedJson::array();
  for (const SlotDef& slot : s.slots) {
    auto bone = bones.find(slot.bone);
    if (bone == bones.end()) {
      *error = rig.folder + "/" + s.file + ": slot " + slot.name + " names no bone";
      return {};
    }
    OrderedJson j;
    j["name"] = slot.name;
    j["bone"] = slot.bone;
    j["attachment"] = slot.setup.empty() ? OrderedJson() : OrderedJson(slot.setup);
    OrderedJson regions = OrderedJson::array();
    for (const std::string& name : slot.regions) {
      const Picture& p = pictures.at(name);
      // Where the region's design point for the bone's origin lies.
      double ox = bone->second->x, oy = bone->second->y;
      if (slot.pieceAtBone) {
        const auto pivot = piecePivot(character, name);
        ox = pivot.first;
        oy = pivot.second;
      }
      OrderedJson r;
      r["name"] = name;
      r["x"] = rounded((p.centreX - ox) * rig.scale);
      r["y"] = rounded((p.centreY - oy) * rig.scale);
      r["width"] = p.width;
      r["height"] = p.height;
      regions.push_back(r);
    }
    j["regions"] = regions;
    js.push_back(j);
  }
  out["slots"] = js;
  OrderedJson timelines = OrderedJson::array();
  for (const TimelineDef& t : s.timelines) {
    OrderedJson j;
    const bool onSlot = t.property == "attachment" || t.property == "color";
    j[onSlot ? "slot" : "bone"] = t.target;
    j["property"] = t.property;
    OrderedJson keys = OrderedJson::array();
    if (t.property == "attachment") {
      for (const auto& [time, region] : t.attachmentKeys) {
        keys.push_back(OrderedJson::array({rounded(time), region.empty() ? OrderedJson() : OrderedJson(region)}));
      }
    } else {
      for (const Key& k : t.keys) {
        OrderedJson key = numbers(k.values);
        // The time goes in front of the values: a translate key at 0.5 with values 10 and 0
        // becomes [0.5, 10.0, 0.0].
        key.insert(key.begin(), rounded(k.time));
        keys.push_back(key);
      }
    }
    j["keys"] = keys;
    timelines.push_back(j);
  }
  OrderedJson animation;
  animation["name"] = "animation";
  animation["duration"] = rounded(s.duration);
  animation["timelines"] = timelines;
  out["animations"] = OrderedJson::array({animation});
  return out;
}

}  // namespace

bool writeAll(const std::vector<CharacterRig>& rigs, const fs::path& resources, std::vector<fs::path>* written,
              std::string* error) {
  const std::vector<art::CharacterInfo> characters = art::characterList();
  for (const CharacterRig& rig : rigs) {
    const art::CharacterInfo* character = findCharacter(characters, rig.character);
    if (!character) {
      *error = "the art has no character " + rig.character;
      return false;
    }
    const fs::path folder = resources / "scenes" / "anims" / rig.folder;
    std::error_code ec;
    fs::create_directories(folder / "images", ec);
    if (ec) {
      *error = "cannot create " + (folder / "images").string() + ": " + ec.message();
      return false;
    }
    // Pictures of pieces a rig no longer shows go, so that the folder holds
    // exactly what the skeletons name.
    for (const auto& entry : fs::directory_iterator(folder / "images", ec)) {
      if (entry.path().extension() == ".png") fs::remove(entry.path(), ec);
    }
    // Kept per rig, since the scale and the image folder belong to the rig. Its skeletons share
    // the entries: a region shown in two of them is drawn and saved once.
    std::map<std::string, Picture> pictures;
    for (const SkeletonDef& s : rig.skeletons) {
      for (const SlotDef& slot : s.slots) {
        for (const std::string& region : slot.regions) {
          if (pictures.count(region)) continue;
          Picture p;
          if (!measure(*character, region, rig.scale, &p, error)) return false;
          const fs::path file = folder / "images" / (region + ".png");
          if (!atlas::writePng(p.surface.get(), file, error)) return false;
          written->push_back(file);
          pictures.emplace(region, std::move(p));
        }
      }
    }
    for (const SkeletonDef& s : rig.skeletons) {
      const OrderedJson doc = skeletonJson(rig, *character, s, pictures, error);
      if (doc.is_null()) return false;
      const std::string text = doc.dump(1) + "\n";
      // The game's own reader must take what we write.
      const engine::skeleton::ReadResult check =
          engine::skeleton::SkeletonReader().readText(text, rig.folder + "/" + s.file);
      if (!check) {
        *error = check.error;
        return false;
      }
      if (!check.data->findAnimation("animation")) {
        *error = rig.folder + "/" + s.file + ": no animation \"animation\"";
        return false;
      }
      const fs::path file = folder / s.file;
      if (!atlas::writeTextFile(text, file, error)) return false;
      written->push_back(file);
    }
  }
  return true;
}

}  // namespace anims
