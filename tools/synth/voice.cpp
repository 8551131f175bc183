// The doctor's voice clips: a small formant speech synthesiser.
//
// A buzz at the speaking pitch goes through three resonances (the vowel's
// formants); consonants add filtered noise or a short closure and burst.
// Targets glide from sound to sound so the clips sound spoken rather than
// stepped. The voice then passes a telephone-like band filter and a coarse
// sample hold, as if heard through the doctor's translation monitor.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/synth/recipes.h"

namespace synth {

namespace {

struct Target {
  double f1, f2, f3;   // formant centres, Hz
  float voice;         // buzz level 0..1
  float aspiration;    // noise through the formants (h)
  float frication;     // noise through its own band (s, sh, f)
  double fricHz;       // centre of that band
  double seconds;      // length of the sound
  bool stop = false;   // closure then burst (t, k, p, d, b, g)
};

Target phoneme(const std::string& p) {
  const bool longer = !p.empty() && p.back() == ':';
  const std::string n = longer ? p.substr(0, p.size() - 1) : p;
  const double v = longer ? 0.2 : 0.11;
  Target t{};
  if (n == "a") t = {750, 1150, 2450, 1, 0, 0, 0, v};
  else if (n == "e") t = {530, 1840, 2480, 1, 0, 0, 0, v};
  else if (n == "i") t = {300, 2250, 3000, 1, 0, 0, 0, v};
  else if (n == "o") t = {560, 850, 2400, 1, 0, 0, 0, v};
  else if (n == "u") t = {320, 880, 2250, 1, 0, 0, 0, v};
  else if (n == "@") t = {500, 1450, 2500, 0.9f, 0, 0, 0, v * 0.7};
  else if (n == "m") t = {260, 1000, 2300, 0.55f, 0, 0, 0, 0.07};
  else if (n == "n") t = {260, 1600, 2600, 0.55f, 0, 0, 0, 0.06};
  else if (n == "l") t = {360, 1200, 2800, 0.75f, 0, 0, 0, 0.06};
  else if (n == "r") t = {420, 1300, 1700, 0.75f, 0, 0, 0, 0.06};
  else if (n == "w") t = {300, 700, 2200, 0.7f, 0, 0, 0, 0.05};
  else if (n == "y") t = {280, 2200, 3000, 0.7f, 0, 0, 0, 0.05};
  else if (n == "h") t = {600, 1300, 2500, 0, 0.9f, 0, 0, 0.07};
  else if (n == "s") t = {400, 1600, 2600, 0, 0, 0.8f, 6000, 0.1};
  else if (n == "z") t = {400, 1600, 2600, 0.5f, 0, 0.5f, 5500, 0.08};
  else if (n == "sh") t = {400, 1800, 2500, 0, 0, 0.9f, 3000, 0.11};
  else if (n == "f") t = {400, 1400, 2500, 0, 0, 0.5f, 4500, 0.09};
  else if (n == "v") t = {400, 1400, 2500, 0.5f, 0, 0.4f, 4000, 0.07};
  else if (n == "t" || n == "d") t = {400, 1700, 2600, n == "d" ? 0.3f : 0.0f, 0, 0.9f, 4500, 0.07, true};
  else if (n == "k" || n == "g") t = {400, 1600, 2400, n == "g" ? 0.3f : 0.0f, 0, 0.9f, 2200, 0.08, true};
  else if (n == "p" || n == "b") t = {400, 900, 2300, n == "b" ? 0.3f : 0.0f, 0, 0.8f, 1200, 0.07, true};
  else if (n == "_") t = {500, 1500, 2500, 0, 0, 0, 0, longer ? 0.25 : 0.09};
  else {
    std::fprintf(stderr, "synth: unknown phoneme '%s'\n", p.c_str());
    std::exit(2);
  }
  return t;
}

// Speaks `text` (phonemes separated by spaces). `pitch(x)` gives the
// speaking pitch in Hz at x, the position in the phrase from 0 to 1.
Buffer speak(const std::string& text, const std::function<double(double)>& pitch, double speed, std::uint32_t seed) {
  std::vector<Target> seq;
  std::istringstream in(text);
  std::string tok;
  double total = 0.0;
  while (in >> tok) {
    Target t = phoneme(tok);
    t.seconds /= speed;
    seq.push_back(t);
    total += t.seconds;
  }
  Noise noise(seed);
  Osc buzz(Wave::Saw);
  Biquad f1(Biquad::Type::BandPass), f2(Biquad::Type::BandPass), f3(Biquad::Type::BandPass);
  Biquad fric(Biquad::Type::BandPass);
  OnePole source;
  // Smoothed targets: about 12 ms to move from one sound to the next.
  const double glideCoef = 1.0 - std::exp(-1.0 / (0.012 * kRate));
  double c1 = seq.empty() ? 500 : seq[0].f1, c2 = seq.empty() ? 1500 : seq[0].f2, c3 = seq.empty() ? 2500 : seq[0].f3;
  double cv = 0, ca = 0, cf = 0, cfHz = 4000;
  Buffer out = silence(total + 0.15);
  size_t segment = 0;
  double segStart = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    while (segment < seq.size() && t >= segStart + seq[segment].seconds) segStart += seq[segment++].seconds;
    Target goal = segment < seq.size() ? seq[segment] : Target{500, 1500, 2500, 0, 0, 0, 4000, 0.1};
    if (goal.stop) {
      // Closure for the first 60 percent, then the release burst.
      const double local = (t - segStart) / goal.seconds;
      if (local < 0.6) {
        goal.voice *= 0.3f;
        goal.frication = 0;
      } else {
        goal.frication *= static_cast<float>(std::exp(-(local - 0.6) * 8.0));
      }
    }
    c1 += glideCoef * (goal.f1 - c1);
    c2 += glideCoef * (goal.f2 - c2);
    c3 += glideCoef * (goal.f3 - c3);
    cv += glideCoef * (goal.voice - cv);
    ca += glideCoef * (goal.aspiration - ca);
    cf += (goal.stop ? 0.2 : glideCoef) * (goal.frication - cf);
    if (goal.fricHz > 0) cfHz = goal.fricHz;
    const double x = total > 0 ? std::min(1.0, t / total) : 0.0;
    const double f0 = pitch(x) * (1.0 + 0.004 * noise.next());
    const float n = noise.next();
    const float voiced = source.lowpass(buzz.tick(f0), 3000.0);
    const float excite = static_cast<float>(cv) * voiced + static_cast<float>(ca) * 0.6f * n;
    f1.set(c1, c1 / 80.0);
    f2.set(c2, c2 / 100.0);
    f3.set(c3, c3 / 140.0);
    fric.set(cfHz, 2.0);
    float s = f1.process(excite) * 1.0f + f2.process(excite) * 0.6f + f3.process(excite) * 0.3f;
    s += static_cast<float>(cf) * 0.5f * fric.process(n);
    out[i] = s;
  }
  return out;
}

Buffer monitor(Buffer voice) {
  Biquad hp(Biquad::Type::HighPass), lp(Biquad::Type::LowPass);
  hp.set(250.0, 0.7);
  lp.set(4500.0, 0.7);
  float held = 0.0f;
  for (size_t i = 0; i < voice.size(); ++i) {
    if (i % 2 == 0) held = voice[i];
    voice[i] = lp.process(hp.process(held));
  }
  normalize(voice, 1.0f);
  softClip(voice, 1.6f);
  fadeEdges(voice, 0.005, 0.05);
  normalize(voice, 0.85f);
  return voice;
}

Buffer doctorIntro() {
  // "Ah ha! Welcome, my little robot."
  const char* text = "a: h a: _: w e l k @ m _ m a i l i t @ l r o: b o t _";
  return monitor(speak(text, [](double x) { return 115.0 + 35.0 * std::sin(kPi * std::min(1.0, x * 1.4)) - 20.0 * x; }, 0.9, 400));
}

Buffer doctorLaugh() {
  // "Mwa ha ha ha ha haaa": each syllable starts high and sinks.
  const char* text = "m w a: h a h a h a h a h a: _";
  constexpr int syllables = 6;
  return monitor(speak(text,
                       [](double x) {
                         const double pos = x * syllables;
                         const double within = pos - std::floor(pos);
                         return 150.0 - 25.0 * x + 30.0 * (1.0 - within);
                       },
                       0.95, 410));
}

Buffer doctorAsksForNotifications() {
  // "Would you like to receive push notifications?" with a rising end.
  const char* text = "w u d y u: l a i k t u r i s i: v p u sh n o t i f i k e i sh @ n z _";
  return monitor(speak(text, [](double x) { return x < 0.75 ? 120.0 - 15.0 * x : 109.0 + 160.0 * (x - 0.75); }, 1.0, 420));
}

}  // namespace

std::vector<Recipe> voiceRecipes() {
  return {
      {"vonZauser_Intro", false, doctorIntro},
      {"vonZauser_Laugh", false, doctorLaugh},
      {"vonZauser_WouldYouLikeToReceivePushNotifications", false, doctorAsksForNotifications},
  };
}

}  // namespace synth
