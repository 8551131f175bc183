// Building blocks of the sound generator: oscillators, envelopes, noise,
// filters and buffer helpers.
//
// Everything works on mono float samples in [-1, 1] at kRate samples per
// second. Nothing here reads a clock or an unseeded random source, so the
// same recipe always yields the same samples.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// Samples in `seconds` of sound (rounded to the nearest sample).
int samplesFor(double seconds);
Buffer silence(double seconds);

// Deterministic white noise (xorshift32); the seed fixes the sequence.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float next();                 // uniform in [-1, 1)
  double uniform();             // uniform in [0, 1)

 private:
  std::uint32_t state_;
};

enum class Wave { Sine, Square, Saw, Triangle };

// A running oscillator phase, in cycles. `tick` advances by one sample at
// `freq` Hz and returns the waveform value before the step.
class Osc {
 public:
  explicit Osc(Wave wave, double pulseWidth = 0.5) : wave_(wave), width_(pulseWidth) {}
  float tick(double freq);
  void setPulseWidth(double w) { width_ = w; }

 private:
  Wave wave_;
  double width_;
  double phase_ = 0.0;
};

// Level of a linear-attack, exponential-decay envelope at time t (seconds):
// rises over `attack`, then falls with time constant `decay`.
float hitEnvelope(double t, double attack, double decay);
// Classic ADSR for a note held `hold` seconds (release starts there).
float adsr(double t, double hold, double attack, double decay, double sustain, double release);

// One-pole low-pass; `cutoff` in Hz may change every sample.
class OnePole {
 public:
  float lowpass(float x, double cutoff);
  float highpass(float x, double cutoff);

 private:
  float y_ = 0.0f;
};

// Second-order filter (the usual cookbook forms); set() may be called every
// sample for sweeps.
class Biquad {
 public:
  enum class Type { LowPass, HighPass, BandPass };
  explicit Biquad(Type type) : type_(type) {}
  void set(double freq, double q);
  float process(float x);

 private:
  Type type_;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Builds a buffer of `seconds` from a per-sample function of time.
Buffer render(double seconds, const std::function<float(double t)>& fn);

// Adds `src` into `dst` at `offset` samples with `gain`; `dst` grows as
// needed. With `wrap`, samples past the end of `dst` wrap to its start
// (for seamless loops) and `dst` keeps its length.
void mixInto(Buffer& dst, const Buffer& src, int offset, float gain = 1.0f, bool wrap = false);

// Scales so that the largest magnitude is `peak`.
void normalize(Buffer& buf, float peak);
// Short linear fades at both ends so a one-shot starts and ends at zero.
void fadeEdges(Buffer& buf, double inSeconds, double outSeconds);
// Gentle saturation, keeps |x| < 1.
void softClip(Buffer& buf, float drive);

// Turns a stretch of sound into a seamless loop: the last `fadeSeconds`
// are cross-faded into the start and dropped, so the end flows into the
// beginning without a click.
Buffer makeLoop(const Buffer& buf, double fadeSeconds);

// Feedback echo applied around a loop: the echo tail of the end continues
// at the start, so the loop stays seamless.
void loopEcho(Buffer& buf, double delaySeconds, float feedback, float mix);

}  // namespace synth
