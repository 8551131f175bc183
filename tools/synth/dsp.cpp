// Oscillators, envelopes, filters and buffer helpers of the sound generator.
#include "tools/synth/dsp.h"

#include <algorithm>
#include <cmath>

namespace synth {

int samplesFor(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// A negative duration gives an empty buffer instead of a huge size after the cast.
Buffer silence(double seconds) { return Buffer(static_cast<size_t>(std::max(0, samplesFor(seconds))), 0.0f); }

float Noise::next() { return static_cast<float>(uniform() * 2.0 - 1.0); }

// Xorshift generator: each call advances the state, so the same start gives the same sequence, and
// a state of 0 would stay 0. With a 32-bit state the shift leaves 24 bits, and the scale of 1 /
// 2^24 puts the result at 0 or above and below 1.
double Noise::uniform() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return (state_ >> 8) * (1.0 / 16777216.0);
}

namespace {
// Band-limited step correction; keeps square and saw from buzzing with
// aliases on high notes.
double polyBlep(double t, double dt) {
  // Just after the jump the correction is -(1 - t)^2, rising from -1 to 0 over one sample step.
  // Just before it, the second branch gives (1 + t)^2, rising from 0 to 1. With dt 0 neither
  // branch is taken, so nothing divides by zero.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

float Osc::tick(double freq) {
  // At most half a cycle per sample, the highest pitch the rate can carry; a negative frequency
  // holds the phase still.
  const double dt = std::clamp(freq / kRate, 0.0, 0.5);
  double v = 0.0;
  switch (wave_) {
    case Wave::Sine:
      v = std::sin(2.0 * kPi * phase_);
      break;
    case Wave::Saw:
      // The saw drops at the wrap, so the correction is subtracted: at phase 0 it gives -1 + 1 =
      // 0, the middle of the jump.
      v = 2.0 * phase_ - 1.0 - polyBlep(phase_, dt);
      break;
    case Wave::Square: {
      v = phase_ < width_ ? 1.0 : -1.0;
      v += polyBlep(phase_, dt);
      // The square also falls at width_, so the phase is shifted to put that edge at 0. With width
      // 0.25, phase 0.1 becomes -0.15 and wraps to 0.85.
      double shifted = phase_ - width_;
      if (shifted < 0.0) shifted += 1.0;
      v -= polyBlep(shifted, dt);
      break;
    }
    case Wave::Triangle:
      // Runs from -1 up to 1 at phase 0.5 and back; without a jump it needs no step correction.
      v = phase_ < 0.5 ? 4.0 * phase_ - 1.0 : 3.0 - 4.0 * phase_;
      break;
  }
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= std::floor(phase_);
  return static_cast<float>(v);
}

// Linear rise, then an exponential fall to about 0.37 once `decay` seconds have passed after the
// attack. An attack of 0 starts at full level without dividing by it.
float hitEnvelope(double t, double attack, double decay) {
  if (t < 0.0) return 0.0f;
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) / decay));
}

float adsr(double t, double hold, double attack, double decay, double sustain, double release) {
  if (t < 0.0) return 0.0f;
  auto held = [&](double u) {
    if (u < attack) return u / attack;
    if (u < attack + decay) return 1.0 - (1.0 - sustain) * (u - attack) / decay;
    return sustain;
  };
  if (t < hold) return static_cast<float>(held(t));
  const double r = t - hold;
  if (r >= release) return 0.0f;
  // Release starts from the level reached at `hold`, not from `sustain`. With attack 0.1 and hold
  // 0.05 it fades from 0.5, so a short note does not jump. A release of 0 has already returned
  // above.
  return static_cast<float>(held(hold) * (1.0 - r / release));
}

float OnePole::lowpass(float x, double cutoff) {
  // The share of the remaining distance covered per sample. It is worked out on every call, so the
  // cutoff may sweep while the sound runs.
  const double a = 1.0 - std::exp(-2.0 * kPi * std::max(1.0, cutoff) / kRate);
  y_ += static_cast<float>(a * (x - y_));
  return y_;
}

// Advances the same y_ as lowpass(), so calling both for one sample would step the filter twice.
float OnePole::highpass(float x, double cutoff) { return x - lowpass(x, cutoff); }

// Recomputes coefficients only; the sample history stays, so a filter can be retuned mid-sound.
// `q` is a divisor and must be above 0.
void Biquad::set(double freq, double q) {
  freq = std::clamp(freq, 10.0, kRate * 0.45);
  const double w = 2.0 * kPi * freq / kRate;
  const double cw = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  double b0 = 0, b1 = 0, b2 = 0;
  switch (type_) {
    case Type::LowPass:
      b0 = (1.0 - cw) / 2.0;
      b1 = 1.0 - cw;
      b2 = b0;
      break;
    case Type::HighPass:
      b0 = (1.0 + cw) / 2.0;
      b1 = -(1.0 + cw);
      b2 = b0;
      break;
    case Type::BandPass:
      b0 = alpha;
      b1 = 0.0;
      b2 = -alpha;
      break;
  }
  // Dividing by a0 here spares process() that step. For the low-pass, both coefficient sums come
  // to 2(1 - cw) before the division, so a constant input passes with gain 1.
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = -2.0 * cw / a0;
  a2_ = (1.0 - alpha) / a0;
}

float Biquad::process(float x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return static_cast<float>(y);
}

Buffer render(double seconds, const std::function<float(double t)>& fn) {
  Buffer out = silence(seconds);
  // Calls run in time order, once per sample, so `fn` may carry oscillators or filters that
  // advance on each call.
  for (size_t i = 0; i < out.size(); ++i) out[i] = fn(static_cast<double>(i) / kRate);
  return out;
}

void mixInto(Buffer& dst, const Buffer& src, int offset, float gain, bool wrap) {
  if (wrap) {
    if (dst.empty()) return;
    const long n = static_cast<long>(dst.size());
    for (size_t i = 0; i < src.size(); ++i) {
      long j = (static_cast<long>(offset) + static_cast<long>(i)) % n;
      // The remainder keeps the sign of the offset: with 10 samples, -3 stays -3 and becomes 7.
      if (j < 0) j += n;
      dst[static_cast<size_t>(j)] += gain * src[i];
    }
    return;
  }
  // Without wrapping, a negative offset moves the whole source to the start instead of cutting its
  // head, and the target grows to fit.
  if (offset < 0) offset = 0;
  const size_t need = static_cast<size_t>(offset) + src.size();
  if (dst.size() < need) dst.resize(need, 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[static_cast<size_t>(offset) + i] += gain * src[i];
}

void normalize(Buffer& buf, float peak) {
  float m = 0.0f;
  for (float s : buf) m = std::max(m, std::fabs(s));
  // Silence has no peak to scale by and is left as it is.
  if (m <= 0.0f) return;
  const float g = peak / m;
  for (float& s : buf) s *= g;
}

void fadeEdges(Buffer& buf, double inSeconds, double outSeconds) {
  const size_t n = buf.size();
  // At least one sample is faded, so both ends reach exactly 0 even for a fade of 0 seconds. In a
  // short buffer the two ramps may overlap and multiply.
  const size_t fin = std::min(n, static_cast<size_t>(std::max(1, samplesFor(inSeconds))));
  const size_t fout = std::min(n, static_cast<size_t>(std::max(1, samplesFor(outSeconds))));
  for (size_t i = 0; i < fin; ++i) buf[i] *= static_cast<float>(i) / fin;
  for (size_t i = 0; i < fout; ++i) buf[n - 1 - i] *= static_cast<float>(i) / fout;
}

void softClip(Buffer& buf, float drive) {
  // Dividing by tanh(drive) keeps an input of 1 at 1 while quieter samples are lifted. A drive of
  // 0 would make this 0 / 0.
  const float norm = std::tanh(drive);
  for (float& s : buf) s = std::tanh(drive * s) / norm;
}

Buffer makeLoop(const Buffer& buf, double fadeSeconds) {
  const size_t fade = static_cast<size_t>(samplesFor(fadeSeconds));
  if (buf.size() <= 2 * fade) return buf;
  // The result is shorter by the fade. With 100 samples and a fade of 10, samples 90 to 99 blend
  // over 0 to 9; the loop ends on sample 89 and restarts on sample 90, so the seam is continuous.
  // Buffers no longer than two fades come back unchanged.
  const size_t n = buf.size() - fade;
  Buffer out(buf.begin(), buf.begin() + static_cast<long>(n));
  // Equal-power blend: the tail fades out over the start as the start fades in.
  for (size_t i = 0; i < fade; ++i) {
    const double x = static_cast<double>(i) / fade;
    const double in = std::sin(0.5 * kPi * x);
    const double outGain = std::cos(0.5 * kPi * x);
    out[i] = static_cast<float>(buf[i] * in + buf[n + i] * outGain);
  }
  return out;
}

void loopEcho(Buffer& buf, double delaySeconds, float feedback, float mix) {
  if (buf.empty()) return;
  const size_t n = buf.size();
  const size_t d = static_cast<size_t>(std::max(1, samplesFor(delaySeconds)));
  Buffer line(d, 0.0f);
  Buffer wet(n, 0.0f);
  // Several passes let the echo settle into its steady state around the loop.
  size_t pos = 0;
  for (int pass = 0; pass < 4; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      // Reading before writing gives a delay of exactly d samples. The line and its position carry
      // over between passes, while `wet` is overwritten, so only the last pass is heard. `buf`
      // stays dry until the passes are done.
      const float delayed = line[pos];
      line[pos] = buf[i] + feedback * delayed;
      pos = (pos + 1) % d;
      wet[i] = delayed;
    }
  }
  for (size_t i = 0; i < n; ++i) buf[i] += mix * wet[i];
}

}  // namespace synth
