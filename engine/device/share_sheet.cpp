/*
 * Turns both forms of sharing into one clipboard text. The popup passes its lists straight on and
 * the activity sheet sorts its items by kind first; both end in `share`, which reports to the
 * listener before returning.
 */
#include "engine/device/share_sheet.h"

#include <SDL.h>  // Required for: SDL_SetClipboardText()

#include <filesystem>

#include "engine/base/log.h"

namespace engine::device {

DesktopShareSheet::DesktopShareSheet()
    : clipboard_([](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }) {}

void DesktopShareSheet::showPopup(const std::string&, const std::string& message,
                                  const std::vector<std::string>& imageFiles,
                                  const std::vector<std::string>& urls, Listener listener) {
  share({message}, urls, imageFiles, listener);
}

// The order of items survives only within a kind: a link followed by a text is copied as text,
// then link.
void DesktopShareSheet::showActivity(const std::vector<ShareItem>& items, Listener listener) {
  std::vector<std::string> texts, urls, images;
  for (const ShareItem& item : items) {
    switch (item.kind) {
      case ShareItem::Kind::Text: texts.push_back(item.value); break;
      case ShareItem::Kind::Url: urls.push_back(item.value); break;
      case ShareItem::Kind::Image: images.push_back(item.value); break;
    }
  }
  share(texts, urls, images, listener);
}

void DesktopShareSheet::share(const std::vector<std::string>& texts,
                              const std::vector<std::string>& urls,
                              const std::vector<std::string>& imageFiles, const Listener& listener) {
  std::string clip;
  for (const auto* part : {&texts, &urls}) {
    for (const std::string& line : *part) {
      // Empty entries leave no blank line: texts "Hi" and "" with link "u" give "Hi", a line
      // break, "u".
      if (line.empty()) continue;
      if (!clip.empty()) clip += '\n';
      clip += line;
    }
  }
  for (const std::string& image : imageFiles) {
    log::printParts("share: the desktop shares no picture (", std::filesystem::path(image).filename().string(),
                    ")");
  }
  // With pictures alone `clip` stays empty, so the clipboard keeps its old content and the
  // listener hears "failed". An empty clipboard function also counts as a failure.
  const bool copied = !clip.empty() && clipboard_ && clipboard_(clip);
  log::print(copied ? "share: the message and the link are on the clipboard"
                    : "share: nothing could be put on the clipboard");
  if (listener) listener({copied ? "copied" : "failed"});
}

}  // namespace engine::device
