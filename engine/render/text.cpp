// Text layout and rasterising over SDL2_ttf; see text.h for the rules.
#include "engine/render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>  // Required for: finding the system's faces by name

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "engine/base/log.h"
#include "engine/base/paths.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const char* const kFallbackFonts[] = {"Roboto-Regular", "Roboto-Black", "DejaVuSans"};

// Starts the font library on the first call and remembers the outcome, so a failure is logged once
// and later calls return false without trying again.
bool ensureTtf() {
  static int state = 0;  // 0 unknown, 1 ready, -1 failed
  if (state == 0) {
    state = TTF_Init() == 0 ? 1 : -1;
    if (state < 0) log::printParts("render: font library failed: ", TTF_GetError());
  }
  return state > 0;
}

struct FontCache {
  std::map<std::string, std::string> files;  // name -> path ("" = none)
  std::map<std::pair<std::string, int>, TTF_Font*> open;
  std::set<std::string> warned;
  ~FontCache() {
    for (auto& [key, font] : open) {
      if (font) TTF_CloseFont(font);
    }
    if (TTF_WasInit()) TTF_Quit();
    // Fontconfig's configuration and caches, taken by the first lookup,
    // are given back with the program (no pattern of ours is left).
    if (fontconfigUsed) FcFini();
  }
  bool fontconfigUsed = false;
};

FontCache& cache() {
  static FontCache c;  // fonts stay open for the program's lifetime
  return c;
}

// The system's face of that PostScript name, as fontconfig chooses it (the
// user's and the distribution's font settings included); empty when the
// best match is another face: a stand-in is the caller's choice to make.
std::string systemFontFile(const std::string& name) {
  if (!FcInit()) return {};
  cache().fontconfigUsed = true;
  std::string path;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* found = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_POSTSCRIPT_NAME, 0, &found) == FcResultMatch &&
        name == reinterpret_cast<const char*>(found) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

// The game's own "fonts/" folder first, then the system's fonts.
std::string searchFile(const std::string& name) {
  const std::string files[] = {name + ".ttf", name + ".otf", name + ".TTF"};
  std::error_code ec;
  const std::string res = paths::join(paths::resourceDir(), "fonts");
  if (!res.empty()) {
    for (const auto& file : files) {
      fs::path p = fs::path(res) / file;
      if (fs::is_regular_file(p, ec)) return p.string();
    }
  }
  return systemFontFile(name);
}

// The key is the resolved path and not the name, so two names that fall back to the same file
// share one font per size. A failed open is stored as null too, so it is logged once and not
// retried on every layout.
TTF_Font* openFont(const std::string& name, int pixelSize) {
  if (!ensureTtf()) return nullptr;
  const std::string path = findFontFile(name);
  if (path.empty()) return nullptr;
  pixelSize = std::max(1, pixelSize);
  auto key = std::make_pair(path, pixelSize);
  auto& open = cache().open;
  auto it = open.find(key);
  if (it != open.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (!font) log::printParts("render: cannot open font ", path, ": ", TTF_GetError());
  open[key] = font;
  return font;
}

// Width in pixels at the font's opened size. An empty line or a measuring error counts as 0.
float lineWidth(TTF_Font* font, const std::string& line) {
  if (line.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w);
}

// Splits at "\n" first, then fills lines word by word when `wrap` is above 0. Each paragraph gives
// at least one line, so "a\n\nb" gives three and an empty text gives one empty line. Wrapping
// rejoins words with single spaces, which drops indents and repeated blanks; without wrapping the
// paragraph is kept as it stands.
std::vector<std::string> breakLines(TTF_Font* font, const std::string& text, float wrap) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (wrap <= 0) {
      lines.push_back(para);
    } else {
      std::istringstream words(para);
      std::string word, line;
      while (words >> word) {
        std::string candidate = line.empty() ? word : line + " " + word;
        // The check for an empty line lets a word wider than `wrap` through; otherwise an empty
        // line would be pushed before it.
        if (!line.empty() && lineWidth(font, candidate) > wrap) {
          lines.push_back(line);
          line = word;
        } else {
          line = std::move(candidate);
        }
      }
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

// Looks the name up once and stores the result, the fallback's path or "" included, so the disk is
// searched only the first time a name is asked for.
std::string findFontFile(const std::string& name) {
  auto& files = cache().files;
  auto it = files.find(name);
  if (it != files.end()) return it->second;
  std::string path = searchFile(name);
  if (path.empty()) {
    for (const char* fb : kFallbackFonts) {
      path = searchFile(fb);
      if (!path.empty()) break;
    }
    if (cache().warned.insert(name).second) {
      log::printParts("render: font ", name, " not found, using ", path.empty() ? "none" : path);
    }
  }
  files[name] = path;
  return path;
}

// For size 12.4 the font is opened at 12 and k is about 1.033. Wrapping happens in the font's own
// pixels, so the wrap width is divided by k, while widths and line height are multiplied by k to
// get back to canvas units.
TextLayout layoutText(const TextStyle& style, const std::string& text) {
  TextLayout out;
  TTF_Font* font = openFont(style.font, static_cast<int>(std::lround(style.size)));
  if (!font) return out;
  // Sizes are measured at whole pixel sizes; scale to the exact size asked.
  const float k = style.size / std::max(1.0f, std::round(style.size));
  out.lines = breakLines(font, text, style.wrapWidth / k);
  out.lineHeight = static_cast<float>(TTF_FontLineSkip(font)) * k;
  for (const auto& line : out.lines) {
    const float w = lineWidth(font, line) * k;
    out.lineWidths.push_back(w);
    out.width = std::max(out.width, w);
  }
  out.height = out.lineHeight * static_cast<float>(out.lines.size());
  out.boxWidth = style.wrapWidth > 0 ? style.wrapWidth : out.width;
  return out;
}

std::shared_ptr<Texture> renderText(const TextStyle& style, const std::string& text,
                                    float pixelScale) {
  if (text.empty()) return nullptr;
  const TextLayout layout = layoutText(style, text);
  if (layout.lines.empty() || layout.boxWidth <= 0 || layout.height <= 0) return nullptr;
  int px = std::max(1, static_cast<int>(std::lround(style.size * pixelScale)));
  TTF_Font* font = openFont(style.font, px);
  if (!font) return nullptr;
  const int w = std::max(1, static_cast<int>(std::ceil(layout.boxWidth * pixelScale)));
  const int h = std::max(1, static_cast<int>(std::ceil(layout.height * pixelScale)));
  // The box is measured at the text's own size; hinted at a smaller pixel
  // size a line can come out a few pixels wider than the box, and its last
  // letter would be cut. Then a pixel size or two less, which fits.
  const auto fits = [&layout, w](TTF_Font* f) {
    for (const std::string& line : layout.lines) {
      int lw = 0, lh = 0;
      if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &lw, &lh) == 0 && lw > w) return false;
    }
    return true;
  };
  constexpr int kMostSmaller = 3;
  for (int tries = 0; tries < kMostSmaller && px > 1 && !fits(font); ++tries) {
    TTF_Font* smaller = openFont(style.font, px - 1);
    if (!smaller) break;
    font = smaller;
    --px;
  }
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!target) return nullptr;
  SDL_FillRect(target, nullptr, 0);
  const float step = layout.lineHeight * pixelScale;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const std::string& line = layout.lines[i];
    if (line.empty()) continue;
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) continue;
    int x = 0;
    if (style.align == TextAlign::Center) x = (w - glyphs->w) / 2;
    if (style.align == TextAlign::Right) x = w - glyphs->w;
    SDL_Rect dst{x, static_cast<int>(std::lround(step * static_cast<float>(i))), glyphs->w, glyphs->h};
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(glyphs, nullptr, target, &dst);
    SDL_FreeSurface(glyphs);
  }
  return std::make_shared<Texture>(target, "text");
}

}  // namespace engine
