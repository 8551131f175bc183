/*
 * Turns the JSON text kept beside an atlas page into a checked frame table, answers lookups by
 * name and writes the table back as text. Data flows from load() through parse() to make(), which
 * holds the checks on the rectangles and indices as a whole; lookups rely on them and index the
 * frame list without testing again. The first problem found ends the work, with an empty optional
 * as the result and a message for callers that passed a string. Doubling works on a copy, so the
 * source descriptor keeps its numbers.
 */
#include "engine/render/atlas_descriptor.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>

namespace atlas {

namespace {

// A null pointer means the caller wants only success or failure, and the message is dropped.
void setError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

// Reads a whole number member; JSON floats, strings and out-of-range values
// are refused so that a damaged file can never yield a bogus rectangle.
bool readInt(const nlohmann::json& object, const char* key, int& out, std::string* error, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) {
    setError(error, where + ": '" + key + "' missing or not a whole number");
    return false;
  }
  const auto value = it->get<long long>();
  // An unsigned number too big for long long wraps to a negative one, so the first test refuses it
  // too. The upper limit is half of int's maximum so that doubled() still fits: 1073741823 becomes
  // 2147483646.
  if (value < 0 || value > std::numeric_limits<int>::max() / 2) {
    setError(error, where + ": '" + key + "' out of range");
    return false;
  }
  out = static_cast<int>(value);
  return true;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const FrameRect& r) {
  return os << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}

std::optional<Descriptor> Descriptor::make(Sheet sheet, FrameIndexMap frameIndex, std::string* error) {
  if (sheet.sheetContentWidth < 1 || sheet.sheetContentHeight < 1) {
    setError(error, "content size must be at least 1 x 1");
    return std::nullopt;
  }
  for (size_t i = 0; i < sheet.frames.size(); ++i) {
    const FrameRect& r = sheet.frames[i];
    if (r.x < 0 || r.y < 0 || r.width < 1 || r.height < 1) {
      setError(error, "frame " + std::to_string(i + 1) + " has a negative position or an empty size");
      return std::nullopt;
    }
  }
  const size_t n = sheet.frames.size();
  // With equal counts, distinct indices within 1..n must cover every frame, so no search for
  // unnamed frames is needed: three different values from 1..3 can only be 1, 2 and 3. A sheet
  // without frames passes with an empty map.
  if (frameIndex.size() != n) {
    setError(error, "frameIndex names " + std::to_string(frameIndex.size()) + " frames but the sheet has " +
                        std::to_string(n));
    return std::nullopt;
  }
  std::vector<bool> used(n, false);
  for (const auto& [name, index] : frameIndex) {
    if (name.empty()) {
      setError(error, "frameIndex holds an empty name");
      return std::nullopt;
    }
    // The range tests must stay first: used[index - 1] is read only once the index is known to
    // have a slot.
    if (index < 1 || static_cast<size_t>(index) > n || used[index - 1]) {
      setError(error, "frame '" + name + "' has index " + std::to_string(index) +
                          ", outside 1.." + std::to_string(n) + " or used twice");
      return std::nullopt;
    }
    used[index - 1] = true;
  }
  Descriptor d;
  d.sheet_ = std::move(sheet);
  d.frameIndex_ = std::move(frameIndex);
  return d;
}

std::optional<Descriptor> Descriptor::parse(std::string_view jsonText, std::string* error) {
  // With exceptions off, malformed text comes back as a discarded value instead of a throw.
  nlohmann::json doc = nlohmann::json::parse(jsonText.begin(), jsonText.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    setError(error, "not a JSON object");
    return std::nullopt;
  }
  auto sheetIt = doc.find("sheet");
  auto indexIt = doc.find("frameIndex");
  if (sheetIt == doc.end() || !sheetIt->is_object() || indexIt == doc.end() || !indexIt->is_object()) {
    setError(error, "'sheet' and 'frameIndex' must both be objects");
    return std::nullopt;
  }
  Sheet sheet;
  if (!readInt(*sheetIt, "sheetContentWidth", sheet.sheetContentWidth, error, "sheet") ||
      !readInt(*sheetIt, "sheetContentHeight", sheet.sheetContentHeight, error, "sheet")) {
    return std::nullopt;
  }
  auto framesIt = sheetIt->find("frames");
  if (framesIt == sheetIt->end() || !framesIt->is_array()) {
    setError(error, "sheet: 'frames' must be a list");
    return std::nullopt;
  }
  for (size_t i = 0; i < framesIt->size(); ++i) {
    const auto& f = (*framesIt)[i];
    const std::string where = "frame " + std::to_string(i + 1);
    if (!f.is_object()) {
      setError(error, where + " is not an object");
      return std::nullopt;
    }
    FrameRect r;
    if (!readInt(f, "x", r.x, error, where) || !readInt(f, "y", r.y, error, where) ||
        !readInt(f, "width", r.width, error, where) || !readInt(f, "height", r.height, error, where)) {
      return std::nullopt;
    }
    sheet.frames.push_back(r);
  }
  FrameIndexMap index;
  for (const auto& [name, value] : indexIt->items()) {
    if (!value.is_number_integer()) {
      setError(error, "frameIndex: '" + name + "' is not a whole number");
      return std::nullopt;
    }
    const auto v = value.get<long long>();
    // An index that int cannot hold becomes 0, which make() refuses. A plain cast could turn
    // 4294967297 into 1 and let it pass for a real frame.
    index[name] = (v < 0 || v > std::numeric_limits<int>::max()) ? 0 : static_cast<int>(v);
  }
  return make(std::move(sheet), std::move(index), error);
}

std::optional<Descriptor> Descriptor::load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    setError(error, "cannot open " + file.string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string inner;
  auto d = parse(text.str(), &inner);
  // parse() does not know the file, so its message is caught in `inner` and gets the path here. An
  // empty file opens normally and ends up here as well, since empty text is not a JSON object.
  if (!d) setError(error, file.string() + ": " + inner);
  return d;
}

std::optional<int> Descriptor::getFrameIndex(std::string_view name) const {
  auto it = frameIndex_.find(name);
  if (it == frameIndex_.end()) return std::nullopt;
  return it->second;
}

std::optional<FrameRect> Descriptor::frameRect(std::string_view name) const {
  auto index = getFrameIndex(name);
  if (!index) return std::nullopt;
  // Indices count from 1 and the vector from 0; make() has already kept the index within 1..N.
  return sheet_.frames[*index - 1];
}

// Skips make() because doubling cannot break its rules: positions stay non-negative, sizes stay at
// least 1 and the index map is copied as it is. A frame at 10, 20 of 30 x 40 becomes 20, 40 of 60
// x 80.
Descriptor Descriptor::doubled() const {
  Descriptor d = *this;
  for (FrameRect& r : d.sheet_.frames) {
    r.x *= 2;
    r.y *= 2;
    r.width *= 2;
    r.height *= 2;
  }
  d.sheet_.sheetContentWidth *= 2;
  d.sheet_.sheetContentHeight *= 2;
  return d;
}

std::string Descriptor::toJson() const {
  // nlohmann's ordered keys would keep insertion order; the default object
  // sorts keys, which makes the output independent of how it was built.
  nlohmann::json frames = nlohmann::json::array();
  // A frame's number is its place in the list, so the stored order must be kept or the names would
  // point at other rectangles.
  for (const FrameRect& r : sheet_.frames) {
    frames.push_back({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
  }
  nlohmann::json index = nlohmann::json::object();
  for (const auto& [name, i] : frameIndex_) index[name] = i;
  nlohmann::json doc = {
      {"sheet",
       {{"frames", frames},
        {"sheetContentWidth", sheet_.sheetContentWidth},
        {"sheetContentHeight", sheet_.sheetContentHeight}}},
      {"frameIndex", index},
  };
  return doc.dump(1) + "\n";
}

std::string pageStem(std::string_view family, std::string_view format, int page) {
  std::string f(family), fmt(format);
  return "spritesheets/" + f + "/" + f + "_" + fmt + "_" + std::to_string(page) + "_";
}

std::string pageImageExtension(std::string_view format) { return format == "RGB888" ? ".jpg" : ".png"; }

}  // namespace atlas
