// spriteSheetController: the texture-atlas loader. Owns the loaded atlas
// pages and makes images of single frames by family, pixel format and frame
// name, so no caller ever needs to know which page a frame lies on.
//
// Families ("Main", "Game", "SlotMachine", "Forge", "Splash",
// "Notification") hold numbered pages in two pixel formats: "RGB888"
// (opaque, ".jpg") and "RGBA8888" (with transparency, ".png"). Page i of
// family F in format FMT is "spritesheets/F/F_FMT_i_.jpg|png" with its
// descriptor "spritesheets/F/F_FMT_i_.json" beside it (the packer's format,
// engine/render/atlas_descriptor.h).
//
// Load rules: screens load the families they need and unload them when they
// close; "Main" and "Game" are never unloaded by the game. A request for a
// family and format that are not loaded loads that pair on the spot (that
// format only). Unloading drops the loader's page sheets only: every image
// already made shares its page's texture, so it keeps showing until its
// owner removes it.
//
// Double resolution: only the base descriptors are read. From a content
// scale of 1.5 device pixels per canvas unit up (the game's config), the
// "@4x" page image (twice the base in each direction) is loaded in place of
// the base file when it exists; the page's texture has the base content size
// as its nominal size, so the base rectangles map onto whichever picture was
// read.
//
// Decoding: a load makes the page sheets at once (images of them can be
// made at once); a page's picture is decoded on the loader's own worker
// thread from the first image made of it, so a page no screen shows is
// never decoded, and it is drawn whole: a frame that shows it before its
// decoding is done waits for it. A load in the background
// (loadBothSpriteSheetsInBackground, for a screen behind closed gates)
// decodes every page at once on the worker, and an image is drawn from the
// first frame its page is there, so no frame waits for a decoder. The
// renderer holds each page once uploaded; the loader keeps no pixels of its
// own.
//
// Depends on engine/render (textures, image variants), engine/scene
// (Image, ImageSheet), engine/render/atlas_descriptor.h. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/worker.h"
#include "engine/render/atlas_descriptor.h"
#include "engine/render/texture.h"  // Required for: forgetPictureThreadState
#include "engine/scene/display_object.h"

namespace game {

class SpriteSheetController {
 public:
  // Gives the device pixels per canvas unit at the moment a page is loaded.
  using ContentScaleSource = std::function<float()>;

  // The pages that exist per family and format, as the atlas catalogue
  // lists them (the build reads it); pages are numbered from 0. Unknown
  // families or formats have none.
  static int pageCount(std::string_view family, std::string_view format);
  struct FamilyPages {
    std::string_view family;
    int rgb888;
    int rgba8888;
  };
  static const std::vector<FamilyPages>& catalogue();
  // Page numbers probed on every load and unload: 0 to kMaxPages - 1.
  static constexpr int kMaxPages = 11;

  // `resourceDir` empty: the program's resource folder, looked up at each
  // load. `contentScale` empty: scale 1 (the base pages).
  explicit SpriteSheetController(std::string resourceDir = {},
                                 ContentScaleSource contentScale = {});
  SpriteSheetController(const SpriteSheetController&) = delete;
  SpriteSheetController& operator=(const SpriteSheetController&) = delete;

  // Loads every page of the pair, replacing pages already held (a repeated
  // load reuses the textures it already holds). A page whose image or
  // descriptor is missing is skipped and logged.
  void loadSpriteSheet(std::string_view family, std::string_view format);
  // Drops every loaded page 0..10 of the pair. Not loaded: nothing happens.
  void unloadSpriteSheet(std::string_view family, std::string_view format);
  // "RGB888", then "RGBA8888".
  void loadBothSpriteSheets(std::string_view family);
  void unloadBothSpriteSheets(std::string_view family);
  // loadBothSpriteSheets for a screen that loads behind closed gates: the
  // page sheets are made at once (images of them can be made at once), the
  // pictures decoded on the loader's worker thread now, so no frame waits
  // for a decoder; an image is drawn from the first frame its page is
  // there.
  void loadBothSpriteSheetsInBackground(std::string_view family);

  // A new, detached image of the named frame (exact name, case included),
  // stretched to width x height canvas units, anchored at its centre; the
  // caller places it and inserts it into a group of its own. Loads the pair
  // first when its page 0 is not loaded. nullptr when no page of the pair
  // holds the name.
  std::unique_ptr<engine::Image> getImageFromSpriteSheet(std::string_view family,
                                                         std::string_view format,
                                                         std::string_view frameName,
                                                         float width, float height);

  // getImageFromSpriteSheet's image put on top of `group` at (x, y) and
  // named after its frame. A frame no page holds (logged) places nothing,
  // so a broken atlas costs a picture, never the screen; empty then.
  engine::Ref<engine::DisplayObject> placeImage(engine::Group& group, std::string_view family,
                                                std::string_view format, std::string_view frameName,
                                                float width, float height, float x, float y);

  // The pictures of every page held of the family, "RGB888" first, by page
  // number (to make ahead of the screen that shows them).
  std::vector<std::shared_ptr<engine::Texture>> pageTextures(std::string_view family) const;

  // A pair counts as loaded when its page 0 is.
  bool isLoaded(std::string_view family, std::string_view format) const;
  // Every page held of the family, in both formats, has its pixels (none
  // is still being decoded in the background). Never waits.
  bool isDecoded(std::string_view family) const;
  // Blocks until every page asked for in the background is decoded. For
  // tests and tools; no frame waits for it.
  void waitForDecoding() { decoder_->waitIdle(); }
  bool isPageLoaded(std::string_view family, std::string_view format, int page) const;
  // The loaded page's descriptor / image sheet, or nullptr.
  const atlas::Descriptor* pageInfo(std::string_view family, std::string_view format,
                                    int page) const;
  const engine::ImageSheet* pageSheet(std::string_view family, std::string_view format,
                                      int page) const;
  // Number of pages currently held across all families (tests, logs).
  std::size_t loadedPageCount() const { return sheetinfo_.size(); }

  // Keys of the loader's page table: "sheetinfo_F_FMT_i", "sheetimage_F_FMT_i".
  static std::string sheetInfoKey(std::string_view family, std::string_view format, int page);
  static std::string sheetImageKey(std::string_view family, std::string_view format, int page);

 private:
  std::string resourceDir() const;
  float contentScale() const;
  // Loads one page into the tables; false (logged) when a file is missing.
  bool loadPage(std::string_view family, std::string_view format, int page, bool inBackground);
  void loadPages(std::string_view family, std::string_view format, bool inBackground);

  // First, so it goes last: pages still queued when the loader goes are
  // skipped once nothing holds them; pages wanted after it has gone are
  // decoded where they are first needed.
  std::shared_ptr<engine::Worker> decoder_ = std::make_shared<engine::Worker>(engine::forgetPictureThreadState);
  std::string resourceDir_;
  ContentScaleSource contentScale_;
  // Both tables are set and removed together, page by page.
  std::map<std::string, atlas::Descriptor, std::less<>> sheetinfo_;
  std::map<std::string, engine::ImageSheet, std::less<>> sheetimage_;
};

// The program's one loader, installed by start-up (tied to the window's
// content scale) with an engine::ServiceGuard; tests install their own.
// Asking before one is installed aborts, naming it.
SpriteSheetController& spriteSheetController();

// The program's loader's placeImage, or - when no page holds the frame - a
// plain grey plate of the same size in its place, named after the frame,
// for the screens whose layout must not lose a piece (the panel frames).
engine::Ref<engine::DisplayObject> placeImageOrPlate(engine::Group& group, std::string_view family,
                                                     std::string_view format,
                                                     std::string_view frameName, float width,
                                                     float height, float x, float y);

}  // namespace game
