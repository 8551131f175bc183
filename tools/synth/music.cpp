// The two music loops, in a chip style: square leads, triangle bass,
// noise drums. Both are rendered onto a buffer of exactly the loop's
// length with ringing notes and echoes wrapped round, so the end runs
// straight into the beginning.
//
// The in-level loop arranges the famous theme of Grieg's "In the Hall of
// the Mountain King" (public domain): the phrase in B minor, again on the
// dominant, then once more an octave up with full drums. The menu loop is
// an original tune over C - Am - F - G.
#include <cmath>

#include "tools/synth/recipes.h"
#include "tools/synth/sequencer.h"

namespace synth {

namespace {

double beatsToSeconds(double beats, double bpm) { return beats * 60.0 / bpm; }

void addMelody(Buffer& loop, const std::string& text, double bpm, double startBeat, const Instrument& inst,
               int transpose = 0) {
  std::vector<Note> notes = parseMelody(text, bpm, startBeat);
  for (Note& n : notes) n.midi += transpose;
  renderNotes(loop, notes, inst);
}

// Eighth-note bass: root, octave, fifth, octave, twice per bar.
std::string bassBar(const std::string& root, const std::string& fifth, const std::string& octave) {
  const std::string half = root + ":2 " + octave + ":2 " + fifth + ":2 " + octave + ":2 ";
  return half + half;
}

// ---- in-level loop -------------------------------------------------------

constexpr double kGameBpm = 150.0;

// The theme, four bars in B minor (one sixteenth = 1).
const char* kThemeA =
    "B3:2 C#4:2 D4:2 E4:2 F#4:2 D4:2 F#4:4 | F4:2 C#4:2 F4:4 E4:2 C4:2 E4:4 | "
    "B3:2 C#4:2 D4:2 E4:2 F#4:2 D4:2 F#4:2 B4:2 | A4:2 F#4:2 D4:2 F#4:2 A4:8 |";

// Staccato octave bass under the theme.
const char* kThemeBass =
    "B1:2 B2:2 B1:2 B2:2 B1:2 B2:2 B1:2 B2:2 | C#2:2 C#3:2 C#2:2 C#3:2 C2:2 C3:2 C2:2 C3:2 | "
    "B1:2 B2:2 B1:2 B2:2 B1:2 B2:2 B1:2 B2:2 | D2:2 D3:2 D2:2 D3:2 F#1:2 F#2:2 F#1:2 F#2:2 |";

Buffer gameLoop() {
  const double phraseBeats = melodyBeats(kThemeA);  // 16 beats = 4 bars
  const double totalBeats = phraseBeats * 6;         // A A, B B, A' A'
  Buffer loop = silence(beatsToSeconds(totalBeats, kGameBpm));

  Instrument pluck{Wave::Square, 0.25, 0.003, 0.08, 0.45, 0.04, 0.6, 0.0, 0.0, 5000.0, 0, 0.22f};
  Instrument lead{Wave::Square, 0.5, 0.004, 0.1, 0.55, 0.05, 0.8, 5.0, 12.0, 4500.0, 0, 0.2f};
  Instrument high{Wave::Square, 0.25, 0.003, 0.08, 0.5, 0.04, 0.7, 0.0, 0.0, 7000.0, 1, 0.14f};
  Instrument bass{Wave::Triangle, 0.5, 0.003, 0.06, 0.8, 0.03, 0.7, 0.0, 0.0, 0.0, 0, 0.42f};
  Instrument bassBuzz{Wave::Square, 0.125, 0.003, 0.06, 0.5, 0.03, 0.5, 0.0, 0.0, 900.0, 0, 0.08f};

  const int dominant = 7;  // the second statement, a fifth up
  for (int rep = 0; rep < 6; ++rep) {
    const double at = rep * phraseBeats;
    const bool onDominant = rep == 2 || rep == 3;
    const bool climax = rep >= 4;
    const int shift = onDominant ? dominant : 0;
    addMelody(loop, kThemeA, kGameBpm, at, rep < 2 ? pluck : lead, shift);
    if (climax) addMelody(loop, kThemeA, kGameBpm, at, high, shift);
    addMelody(loop, kThemeBass, kGameBpm, at, bass, onDominant ? dominant - 12 : 0);
    if (rep >= 2) addMelody(loop, kThemeBass, kGameBpm, at, bassBuzz, onDominant ? dominant : 12);
    for (int bar = 0; bar < 4; ++bar) {
      const double barAt = at + bar * 4;
      std::string pattern;
      if (rep < 2) pattern = bar == 3 ? "h.h.h.h.h.h.s.s." : "h.h.h.h.h.h.h.h.";
      else if (!climax) pattern = bar == 3 ? "k.h.s.h.k.hks.ss" : "k.h.s.h.k.h.s.h.";
      else pattern = bar == 3 ? "khkhskhkkhkhssss" : "khkhskhkkhkhskho";
      renderDrums(loop, pattern, kGameBpm, barAt, 0.55f, 500 + static_cast<std::uint32_t>(rep * 4 + bar));
    }
  }
  loopEcho(loop, beatsToSeconds(0.75, kGameBpm), 0.25f, 0.18f);
  normalize(loop, 0.85f);
  return loop;
}

// ---- menu loop -------------------------------------------------------------

constexpr double kMenuBpm = 112.0;

const char* kMenuMelody =
    "E5:2 G5:2 C6:4 B5:2 G5:2 E5:4 | A5:2 E5:2 C5:4 E5:2 A5:2 G5:4 | "
    "F5:2 A5:2 C6:2 A5:2 G5:4 F5:4 | D5:2 G5:2 B5:4 A5:2 G5:2 D5:4 | "
    "E5:2 G5:2 C6:4 D6:2 C6:2 G5:4 | A5:2 C6:2 E6:4 D6:2 C6:2 A5:4 | "
    "F5:2 A5:2 C6:4 B5:2 A5:2 F5:4 | G5:4 D5:4 G5:8 | "
    "A5:6 G5:2 F5:4 C5:4 | B4:2 D5:2 G5:4 F5:2 E5:2 D5:4 | "
    "E5:6 D5:2 B4:4 G4:4 | C5:2 E5:2 A5:4 G5:2 E5:2 C5:4 | "
    "F5:2 A5:2 C6:4 A5:2 F5:2 C5:4 | D5:2 G5:2 B5:4 D6:4 B5:4 | "
    "C6:4 G5:4 E5:4 C5:4 | D5:2 E5:2 F5:2 G5:2 B5:4 r:4 |";

struct Chord {
  const char* root;
  const char* fifth;
  const char* octave;
  int tones[3];  // MIDI notes of the arpeggio
};

const Chord kC{"C2", "G2", "C3", {60, 64, 67}};
const Chord kAm{"A1", "E2", "A2", {57, 60, 64}};
const Chord kF{"F1", "C2", "F2", {53, 57, 60}};
const Chord kG{"G1", "D2", "G2", {55, 59, 62}};
const Chord kEm{"E1", "B1", "E2", {52, 55, 59}};

Buffer menuLoop() {
  const Chord* bars[16] = {&kC, &kAm, &kF, &kG, &kC, &kAm, &kF, &kG,
                           &kF, &kG, &kEm, &kAm, &kF, &kG, &kC, &kG};
  const double totalBeats = 16 * 4;
  Buffer loop = silence(beatsToSeconds(totalBeats, kMenuBpm));

  Instrument lead{Wave::Square, 0.25, 0.006, 0.12, 0.6, 0.08, 0.85, 5.0, 14.0, 5000.0, 0, 0.2f};
  Instrument echoLead{Wave::Triangle, 0.5, 0.006, 0.12, 0.6, 0.08, 0.85, 0.0, 0.0, 0.0, -1, 0.12f};
  Instrument bass{Wave::Triangle, 0.5, 0.004, 0.08, 0.8, 0.04, 0.75, 0.0, 0.0, 0.0, 0, 0.4f};
  Instrument arp{Wave::Square, 0.125, 0.002, 0.05, 0.3, 0.03, 0.9, 0.0, 0.0, 3500.0, 0, 0.06f};

  addMelody(loop, kMenuMelody, kMenuBpm, 0.0, lead);
  addMelody(loop, kMenuMelody, kMenuBpm, 0.0, echoLead);
  std::string bassLine;
  for (const Chord* c : bars) bassLine += bassBar(c->root, c->fifth, c->octave);
  addMelody(loop, bassLine, kMenuBpm, 0.0, bass);

  // Sixteenth-note arpeggio on the chord, rising then falling.
  std::vector<Note> arpNotes;
  const double sixteenth = beatsToSeconds(0.25, kMenuBpm);
  const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
  for (int bar = 0; bar < 16; ++bar) {
    for (int step = 0; step < 16; ++step) {
      const int k = order[step % 8];
      const int midi = k == 3 ? bars[bar]->tones[0] + 12 : bars[bar]->tones[k];
      arpNotes.push_back({(bar * 16 + step) * sixteenth, sixteenth, midi + 12});
    }
  }
  renderNotes(loop, arpNotes, arp);

  for (int bar = 0; bar < 16; ++bar) {
    const char* pattern = (bar % 4 == 3) ? "k.h.s.h.k.k.s.hs" : "k.h.s.h.k.h.s.h.";
    renderDrums(loop, pattern, kMenuBpm, bar * 4.0, 0.45f, 600 + static_cast<std::uint32_t>(bar));
  }
  loopEcho(loop, beatsToSeconds(0.75, kMenuBpm), 0.3f, 0.22f);
  normalize(loop, 0.85f);
  return loop;
}

}  // namespace

std::vector<Recipe> musicRecipes() {
  return {
      {"PlayMenu_Loop", true, menuLoop},
      {"Hall of the mountain King -Vantorel", true, gameLoop},
  };
}

}  // namespace synth
