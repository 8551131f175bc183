// A small step sequencer: melodies written as text, rendered with simple
// chip-style instruments into a loop buffer.
//
// Melody text is a list of tokens separated by spaces: a note name with
// octave and a length in sixteenth notes ("B3:2" is an eighth-note B3,
// "F#4:4" a quarter-note F sharp), "r:N" a rest, "|" a bar line (ignored,
// for the reader). Drum text is one character per sixteenth note: 'k' kick,
// 's' snare, 'h' closed hat, 'o' open hat, '.' nothing.
#pragma once

#include <string>
#include <vector>

#include "tools/synth/dsp.h"

namespace synth {

struct Note {
  double start = 0.0;   // seconds from the start of the song
  double length = 0.0;  // seconds the note is held
  int midi = 60;        // MIDI note number (69 = A4 = 440 Hz)
};

struct Instrument {
  Wave wave = Wave::Square;
  double pulseWidth = 0.5;
  double attack = 0.005, decay = 0.1, sustain = 0.6, release = 0.05;  // seconds / level
  double staccato = 1.0;   // fraction of the written length actually held
  double vibratoHz = 0.0, vibratoCents = 0.0;
  double lowpassHz = 0.0;  // 0 = no filter
  int octaveShift = 0;
  float gain = 0.3f;
};

double midiToHz(double midi);

// Parses melody text starting at `startBeat` (quarter notes) at `bpm`.
// Returns the notes; an unreadable token stops the build with a message.
std::vector<Note> parseMelody(const std::string& text, double bpm, double startBeat = 0.0);
// Length of melody text in quarter notes.
double melodyBeats(const std::string& text);

Buffer renderNote(const Instrument& inst, double freq, double hold);

// Renders notes into `loop`; notes ringing past its end wrap to its start.
void renderNotes(Buffer& loop, const std::vector<Note>& notes, const Instrument& inst);

// Drum hits, one character per sixteenth starting at `startBeat`.
void renderDrums(Buffer& loop, const std::string& pattern, double bpm, double startBeat, float gain,
                 std::uint32_t seed);

}  // namespace synth
