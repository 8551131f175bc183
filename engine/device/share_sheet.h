// The platform's share sheet, in its two forms: the social-sharing popup of
// a share service (given a message, pictures and links) and the activity
// sheet (given a list of items in the order they are to appear).
//
// The desktop has neither: its client puts the message and the links on
// the clipboard, one per line (message first), and logs the picture's file
// name; the picture itself goes nowhere. Its listener hears "copied", or
// "failed" when the clipboard refused the text.
//
// Pictures are named by path; the caller decides which paths are allowed.
// Main thread only. The listener is called at most once per share, before
// the call returns on the desktop, later on a phone.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::device {

struct ShareEvent {
  std::string action;  // "sent", "cancelled", "copied", "failed"
};

struct ShareItem {
  enum class Kind { Image, Url, Text };
  Kind kind;
  std::string value;  // a picture's path, a link or a text
};

class ShareSheet {
 public:
  using Listener = std::function<void(const ShareEvent&)>;
  virtual ~ShareSheet() = default;

  // The popup of share service `service` ("share" is the general one).
  virtual void showPopup(const std::string& service, const std::string& message,
                         const std::vector<std::string>& imageFiles,
                         const std::vector<std::string>& urls, Listener listener) = 0;
  // The activity sheet with `items` in this order.
  virtual void showActivity(const std::vector<ShareItem>& items, Listener listener) = 0;
};

class DesktopShareSheet final : public ShareSheet {
 public:
  // Puts the text on the clipboard; false when it could not.
  using Clipboard = std::function<bool(const std::string& text)>;

  // The system clipboard (SDL's; it needs the video system started).
  DesktopShareSheet();
  explicit DesktopShareSheet(Clipboard clipboard) : clipboard_(std::move(clipboard)) {}

  void showPopup(const std::string& service, const std::string& message,
                 const std::vector<std::string>& imageFiles, const std::vector<std::string>& urls,
                 Listener listener) override;
  void showActivity(const std::vector<ShareItem>& items, Listener listener) override;

 private:
  void share(const std::vector<std::string>& texts, const std::vector<std::string>& urls,
             const std::vector<std::string>& imageFiles, const Listener& listener);

  Clipboard clipboard_;
};

}  // namespace engine::device
