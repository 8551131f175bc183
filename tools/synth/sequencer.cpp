// Melody parsing and chip-style instruments.
#include "tools/synth/sequencer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace synth {

// Turns melody text and drum patterns into sound mixed into a loop buffer. parseMelody splits text
// into pitch and length pairs and places them on a time line in seconds; renderNotes then
// synthesises each note and adds it at its start sample. renderDrums needs no note list: it
// renders its four hits once and mixes them in step by step. Both paths derive the sixteenth from
// bpm alike, so equal bpm and startBeat keep them aligned. Unreadable tokens and unknown drum
// characters end the process with status 2.
double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

namespace {

[[noreturn]] void badToken(const std::string& token) {
  std::fprintf(stderr, "synth: cannot read melody token '%s'\n", token.c_str());
  std::exit(2);
}

// "C#4" -> 61; returns -1 for a rest.
int parsePitch(const std::string& name, const std::string& token) {
  if (name == "r") return -1;
  // Semitones above C, indexed by letter minus 'A', so A and B come first with 9 and 11.
  static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') badToken(token);
  int semis = kSteps[name[0] - 'A'];
  size_t i = 1;
  // Accidentals add up. "Bb3" gives 11 - 1 = 10, then 12 * (3 + 1) + 10 = 58.
  while (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
    semis += name[i] == '#' ? 1 : -1;
    ++i;
  }
  if (i >= name.size()) badToken(token);
  const int octave = std::atoi(name.c_str() + i);
  return 12 * (octave + 1) + semis;
}

struct Token {
  int midi;
  int sixteenths;
};

std::vector<Token> tokens(const std::string& text) {
  std::vector<Token> out;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    if (tok == "|") continue;
    const size_t colon = tok.find(':');
    if (colon == std::string::npos) badToken(tok);
    const int len = std::atoi(tok.c_str() + colon + 1);
    // atoi yields 0 when no digits follow the colon, so a missing length is rejected here along
    // with zero and negative ones.
    if (len <= 0) badToken(tok);
    out.push_back({parsePitch(tok.substr(0, colon), tok), len});
  }
  return out;
}

}  // namespace

std::vector<Note> parseMelody(const std::string& text, double bpm, double startBeat) {
  const double sixteenth = 60.0 / bpm / 4.0;
  std::vector<Note> notes;
  double t = startBeat * 60.0 / bpm;
  for (const Token& tk : tokens(text)) {
    // A rest adds no note but still moves the time on. At 120 bpm a sixteenth is 0.125 s, so "B3:2
    // r:2 F#4:4" puts B3 at 0 s and F#4 at 0.5 s.
    if (tk.midi >= 0) notes.push_back({t, tk.sixteenths * sixteenth, tk.midi});
    t += tk.sixteenths * sixteenth;
  }
  return notes;
}

double melodyBeats(const std::string& text) {
  int total = 0;
  for (const Token& tk : tokens(text)) total += tk.sixteenths;
  return total / 4.0;
}

Buffer renderNote(const Instrument& inst, double freq, double hold) {
  // Shorten the hold before sizing the buffer, so the release directly follows the shortened note.
  hold *= inst.staccato;
  Osc osc(inst.wave, inst.pulseWidth);
  OnePole lp;
  Buffer out = silence(hold + inst.release);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double f = freq;
    if (inst.vibratoHz > 0.0) {
      // Vibrato fades in so short notes stay steady.
      const double depth = inst.vibratoCents * std::min(1.0, t / 0.25);
      // 1200 cents make an octave. Halfway through the fade, at 0.125 s, a 20 cent vibrato swings
      // 10 cents either way.
      f *= std::pow(2.0, depth * std::sin(2.0 * kPi * inst.vibratoHz * t) / 1200.0);
    }
    float s = osc.tick(f);
    if (inst.lowpassHz > 0.0) s = lp.lowpass(s, inst.lowpassHz);
    out[i] = s * adsr(t, hold, inst.attack, inst.decay, inst.sustain, inst.release) * inst.gain;
  }
  return out;
}

void renderNotes(Buffer& loop, const std::vector<Note>& notes, const Instrument& inst) {
  for (const Note& n : notes) {
    const Buffer b = renderNote(inst, midiToHz(n.midi + 12 * inst.octaveShift), n.length);
    mixInto(loop, b, samplesFor(n.start), 1.0f, true);
  }
}

namespace {

Buffer kick() {
  Osc osc(Wave::Sine);
  return render(0.25, [&](double t) {
    // The pitch drops from 155 Hz towards 45 Hz, reaching about 85 Hz after 0.03 s.
    const double f = 45.0 + 110.0 * std::exp(-t / 0.03);
    return osc.tick(f) * hitEnvelope(t, 0.001, 0.08);
  });
}

Buffer snare(std::uint32_t seed) {
  Noise noise(seed);
  Osc body(Wave::Triangle);
  Biquad bp(Biquad::Type::BandPass);
  bp.set(2500.0, 0.7);
  return render(0.2, [&](double t) {
    const float n = bp.process(noise.next()) * hitEnvelope(t, 0.001, 0.05);
    const float b = body.tick(190.0) * hitEnvelope(t, 0.001, 0.03);
    return 0.9f * n + 0.5f * b;
  });
}

Buffer hat(std::uint32_t seed, double decay) {
  Noise noise(seed);
  Biquad hp(Biquad::Type::HighPass);
  hp.set(7000.0, 0.7);
  // The length follows the decay: 0.015 gives a 0.075 s hit, 0.08 gives 0.4 s.
  return render(decay * 5.0, [&](double t) { return hp.process(noise.next()) * hitEnvelope(t, 0.0005, decay); });
}

}  // namespace

void renderDrums(Buffer& loop, const std::string& pattern, double bpm, double startBeat, float gain,
                 std::uint32_t seed) {
  const double sixteenth = 60.0 / bpm / 4.0;
  const Buffer k = kick();
  const Buffer s = snare(seed);
  const Buffer h = hat(seed + 1, 0.015);
  const Buffer o = hat(seed + 2, 0.08);
  double t = startBeat * 60.0 / bpm;
  for (char c : pattern) {
    // Spaces and bars take no time, whereas '.' falls through to the step below and leaves a
    // silent sixteenth.
    if (c == ' ' || c == '|') continue;
    const Buffer* hit = nullptr;
    float g = gain;
    switch (c) {
      case 'k': hit = &k; break;
      case 's': hit = &s; g *= 0.7f; break;
      case 'h': hit = &h; g *= 0.35f; break;
      case 'o': hit = &o; g *= 0.35f; break;
      case '.': break;
      default:
        std::fprintf(stderr, "synth: unknown drum '%c'\n", c);
        std::exit(2);
    }
    if (hit) mixInto(loop, *hit, samplesFor(t), g, true);
    t += sixteenth;
  }
}

}  // namespace synth
