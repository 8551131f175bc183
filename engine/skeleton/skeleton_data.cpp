// Skeleton file reader: every rule of FORMAT.md is checked here, once, so
// that posing and playing never meet an index out of range or a number that
// is not finite.
#include "engine/skeleton/skeleton_data.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "engine/base/json.h"

namespace engine::skeleton {

namespace {

constexpr const char* kFormatName = "vantorel-skeleton";
constexpr int kFormatVersion = 1;
// Counted in bytes, so a name with multi-byte characters may hold fewer than 128 of them.
constexpr std::size_t kMaxNameBytes = 128;
// The limits on lists are inclusive: 256 bones pass, 257 are refused.
constexpr std::size_t kMaxBones = 256;
constexpr std::size_t kMaxSlots = 256;
constexpr std::size_t kMaxRegionsPerSlot = 64;
constexpr std::size_t kMaxAnimations = 64;
constexpr std::size_t kMaxTimelines = 1024;
constexpr std::size_t kMaxKeys = 10000;
// Larger numbers are no skeleton's lengths, angles or times, and would lose
// all precision as floats.
constexpr double kMaxMagnitude = 1e9;

// The first rule a file breaks, as "where: what".
struct Fault {
  // Thrown by Parser::fail and caught in readText, which puts the source's name in front of it.
  std::string message;
};

// Builds a SkeletonData from parsed JSON and stops at the first broken rule by throwing a Fault.
// Names that refer to bones, slots and regions are turned into indices while reading, so what they
// name has to be in the data already. The object holds only the scale for lengths; the data being
// built is passed from method to method.
class Parser {
 public:
  explicit Parser(float scale) : scale_(scale) {}

  SkeletonData parse(const Json& doc) {
    if (!doc.is_object()) fail("", "the file is not a JSON object");
    const Json* format = member(doc, "format");
    if (!format || !format->is_string() || format->get<std::string>() != kFormatName) {
      fail("format", std::string("must be \"") + kFormatName + "\"");
    }
    const Json* version = member(doc, "version");
    // The number must be written as an integer: 1 passes, while 1.0 is a floating-point value to
    // the JSON library and is refused.
    if (!version || !version->is_number_integer() || version->get<long long>() != kFormatVersion) {
      fail("version", "must be " + std::to_string(kFormatVersion));
    }
    SkeletonData data;
    // The order matters: slots look up their bones, and timelines look up bones, slots and
    // regions, all in what was read before them.
    readBones(doc, data);
    readSlots(doc, data);
    readAnimations(doc, data);
    return data;
  }

  // Does not return, so code after a failed check may use the value as checked, such as a pointer
  // known not to be null. An empty `where` leaves out the prefix.
  [[noreturn]] static void fail(const std::string& where, const std::string& what) {
    throw Fault{where.empty() ? what : where + ": " + what};
  }

 private:
  // Tells a missing key (nullptr) from one whose value is JSON null (a pointer to that value). The
  // pointer leads into the document and must not outlive it.
  static const Json* member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }

  // A missing list is an error, not an empty one, so a file without animations still needs an
  // empty "animations" list. An empty `where` means the top level: "bones" alone, against
  // "slots[2].regions" inside a slot.
  static const Json& requireArray(const Json& object, const char* key, const std::string& where,
                                  std::size_t maxItems) {
    const Json* v = member(object, key);
    const std::string at = where.empty() ? key : where + "." + key;
    if (!v || !v->is_array()) fail(at, "must be a list");
    if (v->size() > maxItems) fail(at, "more than " + std::to_string(maxItems) + " entries");
    return *v;
  }

  static float number(const Json& v, const std::string& where) {
    if (!v.is_number()) fail(where, "must be a number");
    const double d = v.get<double>();
    // Checked as a double, before the cast, so that a value too large for a float is refused
    // instead of converted.
    if (!std::isfinite(d) || std::fabs(d) > kMaxMagnitude) fail(where, "must be a number from -1e9 to 1e9");
    return static_cast<float>(d);
  }

  static float optionalNumber(const Json& object, const char* key, float fallback, const std::string& where) {
    const Json* v = member(object, key);
    // The fallback is for a missing key only; a value that is null or of another type fails in
    // number().
    if (!v) return fallback;
    return number(*v, where + "." + key);
  }

  static std::string name(const Json& object, const char* key, const std::string& where) {
    const Json* v = member(object, key);
    const std::string at = where + "." + key;
    if (!v || !v->is_string()) fail(at, "must be a text");
    std::string s = v->get<std::string>();
    if (s.empty() || s.size() > kMaxNameBytes) {
      fail(at, "must be 1 to " + std::to_string(kMaxNameBytes) + " bytes long");
    }
    return s;
  }

  static std::string index(const std::string& list, std::size_t i) {
    return list + "[" + std::to_string(i) + "]";
  }

  // The find methods return the first match, so a second entry with the same name could not be
  // reached by name.
  static void unique(std::set<std::string, std::less<>>& seen, const std::string& n,
                     const std::string& where) {
    if (!seen.insert(n).second) fail(where, "the name \"" + n + "\" is used twice");
  }

  // For distances only: positions, bone lengths, region sizes and translate keys. Angles, scale
  // factors and times are stored as written. With a scale of 0.5, an x of 40 becomes 20 and a
  // rotation of 40 stays 40.
  float length(float v) const { return v * scale_; }

  void readBones(const Json& doc, SkeletonData& data) {
    const Json& bones = requireArray(doc, "bones", "", kMaxBones);
    if (bones.empty()) fail("bones", "a skeleton needs at least its root bone");
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < bones.size(); ++i) {
      const std::string at = index("bones", i);
      const Json& b = bones[i];
      if (!b.is_object()) fail(at, "must be an object");
      BoneData bone;
      bone.name = name(b, "name", at);
      unique(seen, bone.name, at + ".name");
      const Json* parent = member(b, "parent");
      if (parent && !parent->is_null()) {
        if (!parent->is_string()) fail(at + ".parent", "must be a bone's name");
        // Searches only the bones pushed so far, and this one is not among them yet. A bone can
        // therefore be neither its own parent nor part of a loop, and
        // Skeleton::updateWorldTransform can compose the bones in one pass from front to back.
        bone.parent = data.findBone(parent->get<std::string>());
        if (bone.parent < 0) fail(at + ".parent", "names no bone listed before this one");
      }
      if (i == 0 && bone.parent >= 0) fail(at, "the first bone is the root and has no parent");
      // With this, all bones hang in a single tree under bone 0. A null parent counts as a missing
      // one.
      if (i > 0 && bone.parent < 0) fail(at, "only the first bone may go without a parent");
      bone.x = length(optionalNumber(b, "x", 0, at));
      bone.y = length(optionalNumber(b, "y", 0, at));
      bone.rotation = optionalNumber(b, "rotation", 0, at);
      bone.scaleX = optionalNumber(b, "scaleX", 1, at);
      bone.scaleY = optionalNumber(b, "scaleY", 1, at);
      bone.length = length(optionalNumber(b, "length", 0, at));
      if (bone.length < 0) fail(at + ".length", "must be 0 or more");
      data.bones.push_back(std::move(bone));
    }
  }

  static Color color(const Json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 4) fail(where, "must be [r, g, b, a]");
    float c[4];
    for (int k = 0; k < 4; ++k) {
      c[k] = number(v[k], where);
      // Values out of range are refused, not clamped: 1.01 makes the whole file fail.
      if (c[k] < 0 || c[k] > 1) fail(where, "each part must be 0 to 1");
    }
    return Color{c[0], c[1], c[2], c[3]};
  }

  // The list order is kept and has a meaning: Skeleton draws the pictures of later slots over
  // those of earlier ones.
  void readSlots(const Json& doc, SkeletonData& data) {
    const Json& slots = requireArray(doc, "slots", "", kMaxSlots);
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const std::string at = index("slots", i);
      const Json& s = slots[i];
      if (!s.is_object()) fail(at, "must be an object");
      SlotData slot;
      slot.name = name(s, "name", at);
      unique(seen, slot.name, at + ".name");
      slot.bone = data.findBone(name(s, "bone", at));
      if (slot.bone < 0) fail(at + ".bone", "names no bone");
      if (const Json* c = member(s, "color")) slot.color = color(*c, at + ".color");
      // Regions may be left out. Such a slot shows nothing, and naming an attachment for it fails
      // below.
      if (member(s, "regions")) {
        const Json& regions = requireArray(s, "regions", at, kMaxRegionsPerSlot);
        // Names are unique within one slot only; two slots may each have a region of the same
        // name.
        std::set<std::string, std::less<>> regionNames;
        for (std::size_t r = 0; r < regions.size(); ++r) {
          const std::string rat = index(at + ".regions", r);
          const Json& g = regions[r];
          if (!g.is_object()) fail(rat, "must be an object");
          RegionData region;
          region.name = name(g, "name", rat);
          unique(regionNames, region.name, rat + ".name");
          region.x = length(optionalNumber(g, "x", 0, rat));
          region.y = length(optionalNumber(g, "y", 0, rat));
          region.rotation = optionalNumber(g, "rotation", 0, rat);
          region.scaleX = optionalNumber(g, "scaleX", 1, rat);
          region.scaleY = optionalNumber(g, "scaleY", 1, rat);
          const Json* w = member(g, "width");
          const Json* h = member(g, "height");
          if (!w || !h) fail(rat, "needs a width and a height");
          region.width = length(number(*w, rat + ".width"));
          region.height = length(number(*h, rat + ".height"));
          if (region.width < 0 || region.height < 0) fail(rat, "width and height must be 0 or more");
          slot.regions.push_back(std::move(region));
        }
      }
      // Read after the regions, whatever the order of keys in the file, because the name is looked
      // up in slot.regions.
      const Json* attachment = member(s, "attachment");
      if (attachment && !attachment->is_null()) {
        if (!attachment->is_string()) fail(at + ".attachment", "must be a region's name or null");
        slot.attachment = slot.findRegion(attachment->get<std::string>());
        if (slot.attachment < 0) fail(at + ".attachment", "names no region of this slot");
      }
      data.slots.push_back(std::move(slot));
    }
  }

  // The keys of one timeline, checked against its property.
  void readKeys(const Json& keys, const SkeletonData& data, Timeline& t, const std::string& at) const {
    // An empty list is refused here because readAnimations takes the last key's time without
    // checking again.
    if (keys.empty()) fail(at, "a timeline needs at least one key");
    const int perKey = t.valuesPerKey();
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const std::string kat = index(at, k);
      const Json& key = keys[k];
      // The time plus the key's values: 2 items for rotate, 3 for translate and scale, 5 for
      // color. Attachment keys hold a time and a name, yet valuesPerKey() is 0 for them, so their
      // 2 is given apart.
      const std::size_t expected = t.property == TimelineProperty::Attachment ? 2 : 1 + perKey;
      if (!key.is_array() || key.size() != expected) {
        fail(kat, "must be a list of " + std::to_string(expected) + " items");
      }
      const float time = number(key[0], kat);
      if (time < 0) fail(kat, "a key's time must be 0 or more");
      // Equal times are allowed: 0, 0.5, 0.5 passes, while 0.5, 0.4 fails. The order also makes
      // the last time the largest.
      if (!t.times.empty() && time < t.times.back()) fail(kat, "keys must be in order of time");
      t.times.push_back(time);
      if (t.property == TimelineProperty::Attachment) {
        if (key[1].is_null()) {
          // The same -1 as a Slot that shows no region. One entry is added for each key, so
          // attachments runs parallel to times.
          t.attachments.push_back(-1);
        } else if (key[1].is_string()) {
          // Regions are indexed within their slot, so t.target must be set and checked before the
          // keys are read.
          const int region = data.slots[t.target].findRegion(key[1].get<std::string>());
          if (region < 0) fail(kat, "names no region of the slot");
          t.attachments.push_back(region);
        } else {
          fail(kat, "the attachment must be a region's name or null");
        }
        continue;
      }
      for (int v = 0; v < perKey; ++v) {
        float value = number(key[1 + v], kat);
        if (t.property == TimelineProperty::Translate) value = length(value);
        if (t.property == TimelineProperty::Color && (value < 0 || value > 1)) {
          fail(kat, "colour parts must be 0 to 1");
        }
        // Values lie flat, one key after another: key k starts at k * perKey. For a translate
        // timeline, key 2 has its x at values[4] and its y at values[5].
        t.values.push_back(value);
      }
    }
  }

  void readAnimations(const Json& doc, SkeletonData& data) {
    const Json& animations = requireArray(doc, "animations", "", kMaxAnimations);
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < animations.size(); ++i) {
      const std::string at = index("animations", i);
      const Json& a = animations[i];
      if (!a.is_object()) fail(at, "must be an object");
      Animation animation;
      animation.name = name(a, "name", at);
      unique(seen, animation.name, at + ".name");
      const Json& timelines = requireArray(a, "timelines", at, kMaxTimelines);
      // The latest key time over all timelines of this animation; it stays 0 when the list of
      // timelines is empty.
      float lastKey = 0;
      for (std::size_t j = 0; j < timelines.size(); ++j) {
        const std::string tat = index(at + ".timelines", j);
        const Json& tl = timelines[j];
        if (!tl.is_object()) fail(tat, "must be an object");
        Timeline t;
        const Json* property = member(tl, "property");
        if (!property || !property->is_string()) fail(tat + ".property", "must be a text");
        const std::string p = property->get<std::string>();
        const bool onBone = p == "rotate" || p == "translate" || p == "scale";
        const bool onSlot = p == "attachment" || p == "color";
        if (!onBone && !onSlot) {
          fail(tat + ".property", "must be rotate, translate, scale, attachment or color");
        }
        // The name was checked above, so the last branch can only be "color".
        t.property = p == "rotate"      ? TimelineProperty::Rotate
                     : p == "translate" ? TimelineProperty::Translate
                     : p == "scale"     ? TimelineProperty::Scale
                     : p == "attachment" ? TimelineProperty::Attachment
                                         : TimelineProperty::Color;
        if (onBone) {
          // A key for the wrong kind of target is an error even when the right one is there too,
          // so a mistaken file is not half obeyed.
          if (member(tl, "slot")) fail(tat, "a " + p + " timeline names a bone, not a slot");
          t.target = data.findBone(name(tl, "bone", tat));
          if (t.target < 0) fail(tat + ".bone", "names no bone");
        } else {
          if (member(tl, "bone")) fail(tat, "an " + p + " timeline names a slot, not a bone");
          t.target = data.findSlot(name(tl, "slot", tat));
          if (t.target < 0) fail(tat + ".slot", "names no slot");
        }
        readKeys(requireArray(tl, "keys", tat, kMaxKeys), data, t, tat + ".keys");
        lastKey = std::max(lastKey, t.times.back());
        animation.timelines.push_back(std::move(t));
      }
      animation.duration = lastKey;
      // With a last key at 1.2, a missing duration gives 1.2, a duration of 2 is kept, and one of
      // 1 is refused. No key can lie beyond the end.
      if (const Json* d = member(a, "duration")) {
        animation.duration = number(*d, at + ".duration");
        if (animation.duration < lastKey) fail(at + ".duration", "is shorter than the animation's last key");
      }
      data.animations.push_back(std::move(animation));
    }
  }

  float scale_;
};

}  // namespace

// Returns the index of the first region with exactly this name, or -1. Callers test for a negative
// result before using it as an index.
int SlotData::findRegion(std::string_view n) const {
  for (std::size_t i = 0; i < regions.size(); ++i) {
    if (regions[i].name == n) return static_cast<int>(i);
  }
  return -1;
}

int Timeline::valuesPerKey() const {
  switch (property) {
    case TimelineProperty::Rotate: return 1;
    case TimelineProperty::Translate:
    case TimelineProperty::Scale: return 2;
    case TimelineProperty::Color: return 4;
    // Attachment keys put nothing in `values`; their region indices are in `attachments`.
    case TimelineProperty::Attachment: return 0;
  }
  return 0;
}

int SkeletonData::findBone(std::string_view n) const {
  for (std::size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name == n) return static_cast<int>(i);
  }
  return -1;
}

int SkeletonData::findSlot(std::string_view n) const {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].name == n) return static_cast<int>(i);
  }
  return -1;
}

// The pointer leads into the animations vector, so it is good only while this data lives and the
// vector is unchanged.
const Animation* SkeletonData::findAnimation(std::string_view n) const {
  for (const Animation& a : animations) {
    if (a.name == n) return &a;
  }
  return nullptr;
}

// A scale that is zero, negative, infinite or NaN is replaced by 1, so lengths are then kept as in
// the file.
SkeletonReader::SkeletonReader(float scale)
    : scale_(std::isfinite(scale) && scale > 0 ? scale : 1.0f) {}

ReadResult SkeletonReader::readFile(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {nullptr, path + ": cannot open the skeleton file"};
  std::string text;
  char buffer[16384];
  // The last, short read sets the stream's fail state but still delivers bytes, hence the gcount
  // test. A file of 20000 bytes gives 16384, then 3616, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each block, so a huge file is dropped soon after passing the limit instead of
    // being read whole into memory.
    if (text.size() > kMaxFileBytes) {
      return {nullptr, path + ": larger than " + std::to_string(kMaxFileBytes) + " bytes, not a skeleton file"};
    }
  }
  // The loop ends in the same way at the end of the file and on a read error; only bad() tells
  // them apart. Without this test, a file cut short by an error would go on to the parser.
  if (in.bad()) return {nullptr, path + ": cannot read the skeleton file"};
  return readText(text, path);
}

ReadResult SkeletonReader::readText(std::string_view text, const std::string& source) const {
  // Repeated here because text may be handed in directly, without passing through readFile.
  if (text.size() > kMaxFileBytes) {
    return {nullptr, source + ": larger than " + std::to_string(kMaxFileBytes) + " bytes, not a skeleton file"};
  }
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested on
  // the next line.
  Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return {nullptr, source + ": not valid JSON"};
  try {
    Parser parser(scale_);
    // On a Fault, the partly built data is destroyed as the exception leaves parse, so a result
    // holds either complete data and an empty message, or no data and the reason.
    return {std::make_shared<const SkeletonData>(parser.parse(doc)), {}};
  } catch (const Fault& fault) {
    return {nullptr, source + ": " + fault.message};
  }
}

}  // namespace engine::skeleton
