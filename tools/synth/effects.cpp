// Short effects and machine loops: clicks, pick-ups, panels, machines,
// explosions and the three background loops.
//
// Lengths follow what plays them: the panel sounds last about the 1000 ms
// of a panel slide, the reel sound the six seconds of a slot-machine spin.
#include <algorithm>
#include <cmath>

#include "tools/synth/recipes.h"
#include "tools/synth/sequencer.h"

namespace synth {

namespace {

// Inharmonic partials make a struck piece of metal.
Buffer metalHit(double freq, double decay, std::uint32_t seed, double seconds = 0.0) {
  // The two tables are read with the same index, and the loop below stops at 5, so adding a
  // partial means changing both tables and the bound.
  static const double kRatios[] = {1.0, 2.32, 3.87, 5.43, 6.9};
  static const double kGains[] = {1.0, 0.6, 0.4, 0.25, 0.15};
  Noise noise(seed);
  Biquad click(Biquad::Type::HighPass);
  click.set(3000.0, 0.7);
  // Zero or a negative length asks for one derived from the decay: 0.04 gives 0.25 s. After six
  // time constants the lowest partial is down to about 0.25 percent, so the cut is inaudible.
  if (seconds <= 0.0) seconds = decay * 6.0 + 0.01;
  return render(seconds, [&](double t) {
    double s = 0.0;
    for (int k = 0; k < 5; ++k) {
      // Higher partials die sooner, as in real metal: k = 4 decays 3.4 times as fast as k = 0, so
      // a bright strike mellows into its base pitch.
      s += kGains[k] * std::sin(2.0 * kPi * freq * kRatios[k] * t) * std::exp(-t * (1.0 + k * 0.6) / decay);
    }
    // The strike itself is a burst of high-passed noise lasting a few milliseconds. Noise and
    // filter live outside the lambda because they carry state from one sample to the next;
    // recreating them per call would destroy the sound.
    s += 0.6 * click.process(noise.next()) * hitEnvelope(t, 0.0003, 0.003);
    return static_cast<float>(0.35 * s);
  });
}

// A heavy mechanical stop: low thump, a knock and a short ring.
Buffer clunk(std::uint32_t seed, double weight = 1.0) {
  Noise noise(seed);
  Osc thump(Wave::Sine);
  Biquad knock(Biquad::Type::BandPass);
  // A larger weight lowers every pitch in the sound by the same factor: weight 2 moves the knock
  // from 700 to 350 Hz and the ring from 520 to 260 Hz. It must not be zero.
  knock.set(700.0 / weight, 1.2);
  Buffer b = render(0.35, [&](double t) {
    // The thump starts at 145 Hz and drops towards 55 Hz with a 20 ms time constant, both divided
    // by weight; the quick drop is what reads as an impact.
    const double f = (55.0 + 90.0 * std::exp(-t / 0.02)) / weight;
    float s = thump.tick(f) * hitEnvelope(t, 0.001, 0.07);
    s += 0.8f * knock.process(noise.next()) * hitEnvelope(t, 0.0005, 0.025);
    return s;
  });
  // The ring lasts 0.25 s and so fits inside the 0.35 s body. Its seed is shifted by 7 so that its
  // click does not use the same noise sequence as the knock.
  mixInto(b, metalHit(520.0 / weight, 0.04, seed + 7), 0, 0.5f);
  return b;
}

// Filtered noise whose band moves from f0 to f1 over the sound.
Buffer sweptNoise(double seconds, double f0, double f1, double q, std::uint32_t seed,
                  const std::function<float(double)>& env) {
  Noise noise(seed);
  Biquad bp(Biquad::Type::BandPass);
  return render(seconds, [&](double t) {
    const double x = t / seconds;
    // The centre moves by equal ratios in equal times: from 1600 to 500 Hz it passes about 894 Hz
    // halfway, not 1050. Both frequencies must be above zero for the power to make sense, and the
    // filter is retuned before each sample goes through it.
    bp.set(f0 * std::pow(f1 / f0, x), q);
    return bp.process(noise.next()) * env(t);
  });
}

// A tone gliding exponentially from f0 to f1.
Buffer glide(Wave wave, double seconds, double f0, double f1, const std::function<float(double)>& env,
             double pulse = 0.5) {
  Osc osc(wave, pulse);
  return render(seconds, [&](double t) {
    // Only the frequency is computed from t; the oscillator accumulates its own phase, so the
    // pitch can move on every sample without a jump in the waveform.
    const double f = f0 * std::pow(f1 / f0, t / seconds);
    return osc.tick(f) * env(t);
  });
}

// A water bubble: a short sine whose pitch rises as it closes.
Buffer bubble(double freq, double seconds) {
  Osc osc(Wave::Sine);
  return render(seconds, [&](double t) {
    // The pitch climbs in a straight line to 3.5 times its start, so a 400 Hz bubble ends near
    // 1400 Hz. The envelope scales with the length, which gives short and long bubbles the same
    // shape.
    const double f = freq * (1.0 + 2.5 * t / seconds);
    return osc.tick(f) * hitEnvelope(t, 0.002, seconds / 3.0);
  });
}

// Layers three parts: coarse noise through a closing low-pass, a sine boom falling from 92 towards
// 32 Hz, and scattered crackles. The caller adds the edge fades and sets the level.
Buffer explosionBody(double seconds, std::uint32_t seed, double bright) {
  Noise noise(seed);
  Biquad lp(Biquad::Type::LowPass);
  Osc boom(Wave::Sine);
  float held = 0.0f;
  int hold = 0;
  return render(seconds, [&](double t) {
    // `bright` is the extra cutoff at the start. With 4000 the filter opens at 4150 Hz, is near
    // 1620 Hz after 0.18 s and settles towards 150 Hz, so the blast turns into a rumble.
    lp.set(150.0 + bright * std::exp(-t / 0.18), 0.9);
    // Sample-and-hold gives the noise a coarse, eight-bit grain.
    if (hold-- <= 0) {
      held = noise.next();
      // Each value lasts three samples: the one that draws it and two more while the counter runs
      // 2, 1. That makes 14700 new values per second.
      hold = 2;
    }
    float s = lp.process(held) * hitEnvelope(t, 0.003, 0.32);
    s += 0.9f * boom.tick(32.0 + 60.0 * std::exp(-t / 0.1)) * hitEnvelope(t, 0.002, 0.25);
    // The chance is tested on every sample, so 0.004 means roughly 176 crackles per second at
    // first, thinning out with a 0.4 s time constant. These draws share the generator with the
    // held noise, so changing either part alters the whole sequence.
    if (noise.uniform() < 0.004 * std::exp(-t / 0.4)) s += 0.5f * noise.next();
    return s;
  });
}

// Last step for one-shots. The fades come before the scaling so that the peak is reached even when
// the loudest sample sat inside a fade. Seamless loops call normalize directly instead, because
// faded edges would leave a dip at the seam.
Buffer finish(Buffer b, float peak = 0.9f) {
  fadeEdges(b, 0.002, 0.03);
  normalize(b, peak);
  return b;
}

// ---- effects ---------------------------------------------------------------

Buffer floorCountingFlick() {
  Buffer b = metalHit(2200.0, 0.02, 101, 0.12);
  mixInto(b, glide(Wave::Square, 0.04, 1800.0, 2600.0, [](double t) { return hitEnvelope(t, 0.001, 0.012); }, 0.25),
          0, 0.3f);
  return finish(b, 0.7f);
}

Buffer collectBolt() {
  Instrument bell{Wave::Square, 0.25, 0.002, 0.08, 0.3, 0.12, 1.0, 0.0, 0.0, 6000.0, 0, 0.5f};
  Buffer b = silence(0.45);
  mixInto(b, renderNote(bell, midiToHz(83), 0.05), 0);                 // B5
  // The higher note starts at 0.06 s, just after the 0.05 s hold of the first, so the pair is
  // heard as one upward flick. The metal hit below lands with it, close to three times its
  // frequency.
  mixInto(b, renderNote(bell, midiToHz(88), 0.22), samplesFor(0.06));   // E6
  mixInto(b, metalHit(3950.0, 0.05, 102), samplesFor(0.06), 0.35f);
  return finish(b, 0.8f);
}

Buffer panelClosingAndMerge() {
  // This length is a minimum, since mixInto extends the buffer when a part runs over. Here the
  // metal ring starts at 0.93 s and lasts 0.73 s, so the result is about 1.66 s long and finish
  // fades that later end.
  Buffer b = silence(1.2);
  Osc motor(Wave::Saw);
  OnePole lp;
  mixInto(b, render(1.0, [&](double t) {
            const double f = 60.0 + 30.0 * t;
            // The level is a 0.15 s ramp times a slow climb from 0.6 to 1.0, so the motor swells
            // as its pitch rises from 60 to 90 Hz and leads up to the clunk at 0.92 s.
            const float env = static_cast<float>(std::min(1.0, t / 0.15) * (0.6 + 0.4 * t));
            return lp.lowpass(motor.tick(f), 500.0) * env * 0.5f;
          }), 0);
  mixInto(b, sweptNoise(0.95, 1600.0, 500.0, 2.0, 103, [](double t) { return static_cast<float>(std::min(1.0, t / 0.2) * 0.7); }), 0);
  mixInto(b, clunk(104, 1.0), samplesFor(0.92), 1.4f);
  mixInto(b, metalHit(330.0, 0.12, 105), samplesFor(0.93), 0.5f);
  return finish(b);
}

Buffer panelOpeningAndSeparate() {
  Buffer b = silence(1.2);
  mixInto(b, clunk(106, 0.8), 0, 1.0f);
  mixInto(b, sweptNoise(0.6, 4000.0, 1500.0, 0.8, 107, [](double t) { return hitEnvelope(t, 0.01, 0.2) * 0.9f; }),
          samplesFor(0.03));
  Osc motor(Wave::Saw);
  OnePole lp;
  mixInto(b, render(1.05, [&](double t) {
            // The reverse of the closing sound: the clunk comes first, then the motor slows from
            // 95 to about 58 Hz while its level sinks.
            const double f = 95.0 - 35.0 * t;
            const float env = static_cast<float>(std::min(1.0, t / 0.1) * (1.0 - 0.8 * t));
            return lp.lowpass(motor.tick(f), 450.0) * env * 0.45f;
          }), samplesFor(0.05));
  return finish(b);
}

Buffer panelShutterAndButtonOut() {
  Buffer b = silence(0.5);
  double t = 0.0;
  for (int i = 0; i < 7; ++i) {
    mixInto(b, sweptNoise(0.012, 3200.0, 2600.0, 3.0, 110 + i, [](double u) { return hitEnvelope(u, 0.0005, 0.003); }),
            samplesFor(t), 0.9f - 0.06f * i);
    // The gaps shrink by 4 ms each time, from 45 to 25 ms, so the seven slats speed up and the
    // last one falls at 0.21 s. The rising pop at 0.33 s then marks the button coming out.
    t += 0.045 - 0.004 * i;
  }
  mixInto(b, glide(Wave::Sine, 0.08, 320.0, 700.0, [](double u) { return hitEnvelope(u, 0.002, 0.03); }),
          samplesFor(0.33), 0.9f);
  mixInto(b, metalHit(1500.0, 0.02, 118), samplesFor(0.33), 0.4f);
  return finish(b, 0.8f);
}

Buffer panelButtonPress() {
  Buffer b = silence(0.14);
  mixInto(b, sweptNoise(0.01, 2500.0, 1800.0, 1.5, 120, [](double u) { return hitEnvelope(u, 0.0003, 0.002); }), 0);
  // The tone starts 4 ms after the noise tick, so the ear gets the contact first and the body of
  // the button just behind it.
  mixInto(b, glide(Wave::Triangle, 0.06, 900.0, 550.0, [](double u) { return hitEnvelope(u, 0.001, 0.018); }),
          samplesFor(0.004), 0.8f);
  return finish(b, 0.75f);
}

// A servo: a buzzy square whose pitch follows the arm's speed.
Buffer servo(double seconds, double f0, double f1, std::uint32_t seed) {
  Osc osc(Wave::Square, 0.3);
  Osc gear(Wave::Sine);
  OnePole lp;
  Noise noise(seed);
  return render(seconds, [&](double t) {
    const double x = t / seconds;
    const double f = f0 * std::pow(f1 / f0, x);
    // The slow sine swings the gain between 0.5 and 1.0 at 38 Hz, which is heard as gear roughness
    // rather than as a separate tone.
    const float am = 0.75f + 0.25f * gear.tick(38.0);
    // Multiplying the two ramps gives 50 ms in and 80 ms out whatever the length. Below 0.13 s
    // they would overlap and full level would not be reached.
    const float env = static_cast<float>(std::min(1.0, t / 0.05) * std::min(1.0, (seconds - t) / 0.08));
    return (lp.lowpass(osc.tick(f), 1400.0) * am + 0.05f * noise.next()) * env * 0.6f;
  });
}

Buffer telescopicArmRetreat() {
  Buffer b = silence(0.95);
  mixInto(b, servo(0.75, 420.0, 190.0, 130), 0);
  // The stop lands 10 ms before the servo ends, so the motor seems to be halted by it.
  mixInto(b, clunk(131, 1.2), samplesFor(0.74), 0.8f);
  return finish(b);
}

Buffer telescopicArmRisingAndRobotAlert() {
  Buffer b = silence(1.7);
  mixInto(b, servo(0.8, 190.0, 460.0, 132), 0);
  mixInto(b, clunk(133, 1.3), samplesFor(0.8), 0.6f);
  Instrument beep{Wave::Square, 0.5, 0.003, 0.05, 0.8, 0.03, 1.0, 0.0, 0.0, 5000.0, 0, 0.35f};
  const int pitches[] = {81, 86, 81, 86};  // A5 D6 A5 D6: the robot's alert
  // The beeps begin at 0.95 s, after the arm's clunk at 0.8 s, and repeat every 0.17 s with a 0.1
  // s hold, which leaves a gap between them.
  for (int i = 0; i < 4; ++i) mixInto(b, renderNote(beep, midiToHz(pitches[i]), 0.1), samplesFor(0.95 + i * 0.17));
  return finish(b);
}

// Cogs turning: a low grinding drone with a ratchet tick on every tooth.
Buffer gameplayCogs() {
  const double seconds = 2.4;  // 16 teeth at 0.15 s
  Noise noise(140);
  Biquad lp(Biquad::Type::LowPass);
  lp.set(140.0, 0.8);
  Osc drone(Wave::Saw);
  OnePole droneLp;
  // The bed is rendered 0.3 s too long because makeLoop folds that much into the start and drops
  // it, leaving exactly 2.4 s. The two 0.3 values must stay equal or the teeth no longer divide
  // the loop evenly.
  Buffer bed = render(seconds + 0.3, [&](double t) {
    const float grind = lp.process(noise.next()) * 1.5f;
    const float hum = droneLp.lowpass(drone.tick(55.0 + 2.0 * std::sin(2.0 * kPi * t / 1.2)), 300.0);
    return 0.5f * grind + 0.25f * hum;
  });
  Buffer b = makeLoop(bed, 0.3);
  for (int i = 0; i < 16; ++i) {
    const double freq = (i % 4 == 0) ? 620.0 : 760.0 + 30.0 * (i % 3);
    // Teeth go in after makeLoop so the cross-fade does not blur them, and with wrap on so that
    // late ones ring into the start: the last clunk begins at 2.25 s and lasts 0.35 s, so 0.2 s of
    // it wraps. Every fourth tooth is lower and louder.
    mixInto(b, metalHit(freq, 0.018, 141 + i), samplesFor(i * 0.15), i % 4 == 0 ? 0.9f : 0.55f, true);
    mixInto(b, clunk(160 + i, 2.0), samplesFor(i * 0.15), 0.25f, true);
  }
  normalize(b, 0.85f);
  return b;
}

// The electric field: a mains-like buzz on whole cycles of 50 Hz, so the
// loop length holds a whole number of every partial, plus sparks.
Buffer electricField(std::uint32_t seed, double seconds, double flutterHz, int sparks) {
  Noise noise(seed);
  // No cross-fade is needed here, provided that `seconds` holds whole cycles of both 50 Hz and the
  // flutter. The two callers use 2 s with flutter at 2 and 3 Hz, which gives 4 and 6 flutter
  // cycles.
  Buffer b = render(seconds, [&](double t) {
    double s = 0.0;
    for (int h = 1; h <= 24; ++h) {
      const double weight = (h % 2 == 0 ? 1.0 : 0.55) / std::pow(h, 0.9);
      // The phase offset of 0.7 per harmonic spreads the partials; without it all 24 would cross
      // zero together at the start of every cycle.
      s += weight * std::sin(2.0 * kPi * 50.0 * h * t + 0.7 * h);
    }
    const double flutter = 0.8 + 0.2 * std::sin(2.0 * kPi * flutterHz * t);
    return static_cast<float>(0.3 * s * flutter);
  });
  for (int i = 0; i < sparks; ++i) {
    // Each spark takes its draws in a fixed order: place, length, pitch, then gain. Adding or
    // moving a draw changes all the sparks that follow.
    const double at = noise.uniform() * seconds;
    const double len = 0.01 + 0.04 * noise.uniform();
    const double centre = 2500.0 + 4000.0 * noise.uniform();
    // The half-sine envelope is zero at both ends of the spark, so it adds no click wherever it
    // lands, even when it wraps across the seam.
    Buffer spark = sweptNoise(len, centre, centre * 0.6, 1.5, seed + 10 + i,
                              [len](double u) { return static_cast<float>(std::sin(kPi * u / len)); });
    mixInto(b, spark, samplesFor(at), 0.6f + 0.6f * static_cast<float>(noise.uniform()), true);
  }
  normalize(b, 0.8f);
  return b;
}

Buffer electricFieldLoop() { return electricField(150, 2.0, 2.0, 10); }
Buffer electricFieldLoop2() { return electricField(151, 2.0, 3.0, 16); }

Buffer waterRisingLoop() {
  const double seconds = 3.0;
  Noise noise(170);
  Biquad lp(Biquad::Type::LowPass);
  Biquad rushBp(Biquad::Type::BandPass);
  rushBp.set(900.0, 0.6);
  Buffer bed = render(seconds + 0.4, [&](double t) {
    // The 1.7 s swell does not divide the 3 s loop. That is allowed because makeLoop cross-fades
    // the last 0.4 s of the bed into the start.
    lp.set(420.0 + 120.0 * std::sin(2.0 * kPi * t / 1.7), 0.8);
    // One draw feeds both filters, so the deep flow and the lighter rush are two views of the same
    // noise; a second draw would also shift the sequence.
    const float n = noise.next();
    return 0.9f * lp.process(n) + 0.12f * rushBp.process(n);
  });
  Buffer b = makeLoop(bed, 0.4);
  // The bubbles have a generator of their own, so changing the length of the bed does not move
  // them.
  Noise pick(171);
  for (int i = 0; i < 38; ++i) {
    const double at = pick.uniform() * seconds;
    const double freq = 280.0 + 700.0 * pick.uniform();
    const double len = 0.025 + 0.05 * pick.uniform();
    mixInto(b, bubble(freq, len), samplesFor(at), 0.25f + 0.3f * static_cast<float>(pick.uniform()), true);
  }
  normalize(b, 0.8f);
  return b;
}

Buffer warningLight() {
  Buffer b = silence(0.9);
  Instrument alarm{Wave::Triangle, 0.5, 0.01, 0.05, 0.9, 0.05, 1.0, 6.0, 20.0, 0.0, 0, 0.5f};
  mixInto(b, renderNote(alarm, 880.0, 0.16), 0);
  mixInto(b, renderNote(alarm, 660.0, 0.16), samplesFor(0.22));
  mixInto(b, renderNote(alarm, 880.0, 0.16), samplesFor(0.44));
  // The last note comes 20 ms ahead of the 0.22 s grid and is held for 0.2 s instead of 0.16 s,
  // which closes the pattern.
  mixInto(b, renderNote(alarm, 660.0, 0.2), samplesFor(0.66 - 0.02));
  return finish(b, 0.75f);
}

// Reels: clicks that speed up to a steady rattle, over a whirring motor.
Buffer slotMachineSpin() {
  const double seconds = 6.0;
  Buffer b = silence(seconds);
  Osc motor(Wave::Saw);
  OnePole lp;
  mixInto(b, render(seconds, [&](double t) {
            const double f = 70.0 + 50.0 * std::min(1.0, t / 1.5);
            return lp.lowpass(motor.tick(f), 350.0) * static_cast<float>(std::min(1.0, t / 0.3)) * 0.35f;
          }), 0);
  double t = 0.05;
  int i = 0;
  while (t < seconds - 0.05) {
    // The rate reaches its top after 1.5 s, together with the motor pitch. The first gap is about
    // 155 ms, the later ones 50 ms.
    const double rate = 6.0 + 14.0 * std::min(1.0, t / 1.5);  // clicks per second
    // Three pitches and eleven noise seeds repeat out of step, so the same click comes back only
    // after 33 clicks.
    mixInto(b, metalHit(1700.0 + 150.0 * (i % 3), 0.012, 180 + (i % 11)), samplesFor(t), 0.55f);
    t += 1.0 / rate;
    ++i;
  }
  return finish(b, 0.8f);
}

Buffer slotMachineStopBell() {
  Buffer b = silence(1.0);
  mixInto(b, clunk(190, 1.1), 0);
  // Bell: partials of a struck bell around E6.
  const double base = 1318.5;
  // Frequencies relative to `base`, with matching gains below; the loop expects six of each. The
  // 1.19 is close to a minor third, a typical colour of bells.
  const double ratios[] = {0.5, 1.0, 1.19, 1.5, 2.0, 2.74};
  const double gains[] = {0.35, 1.0, 0.45, 0.35, 0.3, 0.15};
  mixInto(b, render(0.9, [&](double u) {
            double s = 0.0;
            // The time constant is 0.5 / (1.5 + k) seconds: about 0.33 s for the lowest partial
            // and 0.08 s for the highest, so the strike is bright and the hum outlasts it.
            for (int k = 0; k < 6; ++k) s += gains[k] * std::sin(2.0 * kPi * base * ratios[k] * u) * std::exp(-u * (1.5 + k) / 0.5);
            return static_cast<float>(0.4 * s * std::min(1.0, u / 0.002));
          }), samplesFor(0.05), 0.9f);
  return finish(b);
}

Buffer slotMachineWinFallingBolts() {
  Buffer b = silence(1.9);
  Noise pick(200);
  double t = 0.0;
  for (int i = 0; i < 30; ++i) {
    const double freq = 2000.0 + 2200.0 * pick.uniform();
    mixInto(b, metalHit(freq, 0.04 + 0.08 * pick.uniform(), 201 + i), samplesFor(t), 0.8f - 0.015f * i);
    // The random part of the gap widens with i, so the fall thins out: at most 70 ms after the
    // first bolt, but up to 215 ms by the last. The check below ends the shower early once the
    // time passes 1.6 s.
    t += 0.02 + 0.05 * pick.uniform() * (1.0 + i / 10.0);
    if (t > 1.6) break;
  }
  return finish(b, 0.8f);
}

// Conveyor: motor hum and the clack of each belt joint; loops seamlessly
// when `seconds` holds whole clack periods.
Buffer conveyor(std::uint32_t seed, double seconds, double motorHz, double clackEvery, double clackHz) {
  Noise noise(seed);
  Biquad lp(Biquad::Type::LowPass);
  lp.set(220.0, 0.7);
  // The extra 0.25 s is used up by makeLoop, so the motor frequency need not fit the loop length.
  Buffer bed = render(seconds + 0.25, [&](double t) {
    double hum = 0.0;
    for (int h = 1; h <= 6; ++h) hum += std::sin(2.0 * kPi * motorHz * h * t) / h;
    return static_cast<float>(0.25 * hum) + 0.8f * lp.process(noise.next());
  });
  Buffer b = makeLoop(bed, 0.25);
  // Rounding rather than truncating keeps the count right when the division lands a hair below a
  // whole number, such as 19.999 for 4.0 / 0.2.
  const int clacks = static_cast<int>(std::lround(seconds / clackEvery));
  for (int i = 0; i < clacks; ++i) {
    // Joints alternate between two pitches, the even ones 12 percent higher. The count should be
    // even, as it is for the present callers (12, 24 and 20), or two equal pitches meet at the
    // seam.
    mixInto(b, metalHit(clackHz * (i % 2 ? 1.0 : 1.12), 0.015, seed + 20 + (i % 8)), samplesFor(i * clackEvery),
            0.5f, true);
    mixInto(b, clunk(seed + 40 + (i % 8), 2.2), samplesFor(i * clackEvery), 0.3f, true);
  }
  normalize(b, 0.8f);
  return b;
}

Buffer forgeBackRoomConveyorBelts() {
  Buffer b = conveyor(210, 3.0, 45.0, 0.25, 500.0);
  // This one is played as a one-shot, so the loop gets long fades at both ends and the belt seems
  // to come and go.
  fadeEdges(b, 0.3, 0.5);
  return b;
}

Buffer forgeBackRoomMechanicalArm() {
  Buffer b = silence(1.3);
  mixInto(b, servo(0.45, 220.0, 380.0, 215), 0, 0.8f);
  // The second move starts 50 ms after the first ends and goes down in pitch; it finishes at 0.9
  // s, exactly when the clunk and the ring strike.
  mixInto(b, servo(0.4, 380.0, 250.0, 216), samplesFor(0.5), 0.8f);
  mixInto(b, clunk(217, 1.0), samplesFor(0.9), 1.0f);
  mixInto(b, metalHit(410.0, 0.08, 218), samplesFor(0.9), 0.5f);
  return finish(b);
}

Buffer forgeTokenIntoTheSlot() {
  Buffer b = silence(0.85);
  mixInto(b, metalHit(3100.0, 0.06, 220), 0, 0.9f);
  double t = 0.12;
  for (int i = 0; i < 9; ++i) {
    mixInto(b, metalHit(1800.0 + 120.0 * (i % 3), 0.01, 221 + i), samplesFor(t), 0.35f);
    // The gaps shrink from 50 ms by 3 ms a step, so the rattle quickens and its ninth hit falls
    // near 0.44 s, ahead of the landing at 0.55 s.
    t += 0.05 - 0.003 * i;
  }
  mixInto(b, clunk(235, 1.3), samplesFor(0.55), 0.9f);
  mixInto(b, metalHit(2600.0, 0.05, 236), samplesFor(0.56), 0.4f);
  return finish(b);
}

Buffer slotMachineLeverSpring() {
  Buffer b = silence(0.8);
  for (int i = 0; i < 5; ++i) mixInto(b, metalHit(1300.0 - 60.0 * i, 0.01, 240 + i), samplesFor(i * 0.035), 0.5f);
  Osc spring(Wave::Triangle);
  mixInto(b, render(0.55, [&](double u) {
            // The pitch swings around 160 Hz nine times a second, by at most 35 percent, and the
            // swing dies away with a 0.25 s time constant like a released spring.
            const double f = 160.0 * (1.0 + 0.35 * std::sin(2.0 * kPi * 9.0 * u) * std::exp(-u / 0.25));
            return spring.tick(f) * hitEnvelope(u, 0.002, 0.16);
          }), samplesFor(0.2), 0.9f);
  mixInto(b, clunk(246, 1.4), samplesFor(0.19), 0.5f);
  return finish(b);
}

Buffer forgeMainConveyorBeltLoop() { return conveyor(250, 3.0, 60.0, 0.125, 700.0); }
Buffer forgeMainConveyorBeltLoop2() { return conveyor(260, 4.0, 75.0, 0.2, 820.0); }

Buffer powerUpItemCollected() {
  Buffer b = silence(0.7);
  Instrument arp{Wave::Square, 0.25, 0.002, 0.05, 0.5, 0.08, 1.0, 0.0, 0.0, 7000.0, 0, 0.4f};
  const int notes[] = {72, 76, 79, 84, 88};
  for (int i = 0; i < 5; ++i) mixInto(b, renderNote(arp, midiToHz(notes[i]), 0.05), samplesFor(i * 0.06));
  // Repeats come every 90 ms at 0.3 of the one before. The last note starts at 0.24 s, and the
  // silence after it gives them room to fade, since loopEcho carries what passes the end back to
  // the start.
  loopEcho(b, 0.09, 0.3f, 0.35f);
  return finish(b, 0.8f);
}

Buffer fanfare() {
  const double bpm = 150.0;
  Buffer b = silence(2.4);
  Instrument lead{Wave::Square, 0.25, 0.004, 0.1, 0.7, 0.12, 0.95, 5.5, 15.0, 6000.0, 0, 0.32f};
  Instrument harm{Wave::Square, 0.5, 0.004, 0.1, 0.6, 0.12, 0.95, 0.0, 0.0, 3000.0, 0, 0.18f};
  Instrument bass{Wave::Triangle, 0.5, 0.004, 0.1, 0.8, 0.1, 0.9, 0.0, 0.0, 0.0, 0, 0.45f};
  // Each of the three voices adds up to 20 sixteenths, which is 2 s at 150 bpm, and starts its
  // long final note at the eighth, 0.8 s in. Keep the sums equal when editing or the chord falls
  // apart.
  const char* melody = "G4:1 C5:1 E5:1 G5:3 E5:2 G5:8 r:4";
  const char* second = "E4:1 G4:1 C5:1 E5:3 C5:2 E5:8 r:4";
  const char* low = "C3:2 C3:2 G2:2 G2:2 C3:8 r:4";
  for (const Note& n : parseMelody(melody, bpm)) mixInto(b, renderNote(lead, midiToHz(n.midi), n.length), samplesFor(n.start));
  for (const Note& n : parseMelody(second, bpm)) mixInto(b, renderNote(harm, midiToHz(n.midi), n.length), samplesFor(n.start));
  for (const Note& n : parseMelody(low, bpm)) mixInto(b, renderNote(bass, midiToHz(n.midi), n.length), samplesFor(n.start));
  Buffer drums = silence(2.4);
  renderDrums(drums, "k.k.s...k...o...", bpm, 0.0, 0.7f, 270);
  mixInto(b, drums, 0);
  return finish(b);
}

// Stars: a bright chime each, rising from the first star to the third.
Buffer starChime(int midi, int sparkles, std::uint32_t seed) {
  Buffer b = silence(0.8);
  const double f = midiToHz(midi);
  mixInto(b, render(0.75, [&](double t) {
            // The overtones fade in 0.1 and 0.06 s, so the chime soon becomes a pure tone. Using
            // 3.01 instead of 3 keeps the top one slightly off the harmonic, which adds shimmer.
            double s = std::sin(2.0 * kPi * f * t) + 0.4 * std::sin(2.0 * kPi * 2.0 * f * t) * std::exp(-t / 0.1) +
                       0.25 * std::sin(2.0 * kPi * 3.01 * f * t) * std::exp(-t / 0.06);
            return static_cast<float>(0.5 * s * hitEnvelope(t, 0.002, 0.2));
          }), 0);
  Noise pick(seed);
  for (int i = 0; i < sparkles; ++i) {
    const double at = 0.03 + 0.05 * i;
    mixInto(b, metalHit(f * (2.0 + pick.uniform()), 0.03, seed + 1 + i), samplesFor(at), 0.25f);
  }
  return finish(b, 0.8f);
}

Buffer star1() { return starChime(88, 2, 280); }   // E6
Buffer star2() { return starChime(91, 3, 290); }   // G6
Buffer star3() { return starChime(96, 5, 300); }   // C7

Buffer robotDrowningPowerDown() {
  Buffer b = silence(1.7);
  Osc osc(Wave::Square, 0.5);
  OnePole lp;
  mixInto(b, render(1.4, [&](double t) {
            const double f = 620.0 * std::pow(60.0 / 620.0, t / 1.4);
            // Pitch and cutoff fall together by equal ratios, reaching about 193 Hz and 1095 Hz
            // halfway, so the tone gets duller as well as lower while the robot loses power.
            const double cutoff = 4000.0 * std::pow(300.0 / 4000.0, t / 1.4);
            const float env = static_cast<float>(std::min(1.0, t / 0.01) * (1.0 - t / 1.4));
            return lp.lowpass(osc.tick(f), cutoff) * env * 0.5f;
          }), 0);
  Noise pick(310);
  for (int i = 0; i < 14; ++i) {
    mixInto(b, bubble(250.0 + 500.0 * pick.uniform(), 0.03 + 0.04 * pick.uniform()),
            samplesFor(0.1 + 1.3 * pick.uniform()), 0.35f);
  }
  return finish(b);
}

Buffer robotElectricFieldAndExplosion() {
  Buffer b = silence(1.7);
  Noise noise(320);
  Osc buzz(Wave::Saw);
  mixInto(b, render(0.4, [&](double t) {
            // The saw wobbles between 80 and 160 Hz thirty times a second, and each sample is
            // randomly kept whole or cut to 0.3, which roughens it into a crackle.
            const float zap = buzz.tick(120.0 + 40.0 * std::sin(2.0 * kPi * 30.0 * t)) * (noise.uniform() < 0.5 ? 1.0f : 0.3f);
            return zap * hitEnvelope(t, 0.002, 0.25) * 0.6f + 0.4f * noise.next() * hitEnvelope(t, 0.001, 0.08);
          }), 0);
  mixInto(b, sweptNoise(0.35, 7000.0, 2000.0, 1.0, 321, [](double t) { return hitEnvelope(t, 0.001, 0.1); }), 0, 0.8f);
  // The blast starts at 0.28 s, while the 0.4 s zap is still sounding, so no gap opens between
  // them.
  mixInto(b, explosionBody(1.3, 322, 5000.0), samplesFor(0.28), 1.2f);
  return finish(b);
}

Buffer robotStepPipe(double freq, std::uint32_t seed) {
  // The hit is only 0.16 s long, but the clunk mixed in next lasts 0.35 s and extends the buffer
  // to that length.
  Buffer b = metalHit(freq, 0.03, seed, 0.16);
  mixInto(b, clunk(seed + 1, 1.6), 0, 0.4f);
  return finish(b, 0.7f);
}
Buffer robotStepPipeLeft() { return robotStepPipe(880.0, 330); }
Buffer robotStepPipeRight() { return robotStepPipe(990.0, 340); }

Buffer robotCollisionExplosion() {
  Buffer b = explosionBody(1.3, 350, 4000.0);
  return finish(b);
}

Buffer enemyVulnerable() {
  Osc osc(Wave::Square, 0.35);
  Osc lfo(Wave::Sine);
  OnePole lp;
  Buffer b = render(1.0, [&](double t) {
    // The exponent is plain t because the sound lasts exactly 1 s; with another length, t would
    // have to be divided by it for the slide still to end at 300 Hz.
    const double base = 900.0 * std::pow(300.0 / 900.0, t);
    // The two 12.0 values are unrelated: the first is the wobble rate in Hz, the second the
    // semitones in an octave. The pitch sways by 1.2 semitones each way.
    const double f = base * std::pow(2.0, 1.2 * lfo.tick(12.0) / 12.0);
    return lp.lowpass(osc.tick(f), 3500.0) * static_cast<float>(std::min(1.0, t / 0.01) * (1.0 - 0.7 * t)) * 0.5f;
  });
  return finish(b, 0.8f);
}

}  // namespace

// The first field becomes the WAV file name, so it must be unique; the flag is true for the sounds
// built to repeat without a seam. The builders run later, each on its own thread, so they must not
// share changeable state.
std::vector<Recipe> effectRecipes() {
  return {
      {"01_Gameplay_FloorCountingFlick", false, floorCountingFlick},
      {"02_Gameplay_CollectBolt", false, collectBolt},
      {"03_Panel1_ClosingAndMerge", false, panelClosingAndMerge},
      {"04_Panel1_OpeningAndSeparate", false, panelOpeningAndSeparate},
      {"05_Panel1_ShutterAndButtonOut", false, panelShutterAndButtonOut},
      {"06_Panel1_ButtonPress", false, panelButtonPress},
      {"07_Panel2_TelescopicArmRetreat", false, telescopicArmRetreat},
      {"08_Panel2_TelescopicArmRisingAndRobotAlert", false, telescopicArmRisingAndRobotAlert},
      {"09_Gameplay_Cogs", true, gameplayCogs},
      {"10_ElectricField_Loop", true, electricFieldLoop},
      {"10_ElectricField_Loop2", true, electricFieldLoop2},
      {"11_WaterRising_Loop", true, waterRisingLoop},
      {"12_WarningLight", false, warningLight},
      {"13_SlotMachine_Spin", false, slotMachineSpin},
      {"14_SlotMachine_Spin_StopBell", false, slotMachineStopBell},
      {"15_SlotMachine_Win_FallingBolts", false, slotMachineWinFallingBolts},
      {"20_Forge_BackRoomConveyorBelts", false, forgeBackRoomConveyorBelts},
      {"21_Forge_BackRoomMechanicalArm", false, forgeBackRoomMechanicalArm},
      {"22_Forge_TokenIntoTheSlot", false, forgeTokenIntoTheSlot},
      {"23_SlotMachine_LeverSpring", false, slotMachineLeverSpring},
      {"24_Forge_MainConveyorBelt_Loop", true, forgeMainConveyorBeltLoop},
      {"25_Forge_MainConveyorBelt_Loop_2", true, forgeMainConveyorBeltLoop2},
      {"26_PowerUp_ItemCollected", false, powerUpItemCollected},
      {"28_Fanfare", false, fanfare},
      {"star1", false, star1},
      {"star2", false, star2},
      {"star3", false, star3},
      {"FX_Robot_DrowningPowerDown", false, robotDrowningPowerDown},
      {"FX_Robot_CollisionWithElectricFieldAndExplosion", false, robotElectricFieldAndExplosion},
      {"FX_Robot_Step_PIPE_Left", false, robotStepPipeLeft},
      {"FX_Robot_Step_PIPE_Right", false, robotStepPipeRight},
      {"FX_Robot_CollisionExplosion", false, robotCollisionExplosion},
      {"FX_enemy_vulnerable", false, enemyVulnerable},
  };
}

}  // namespace synth
