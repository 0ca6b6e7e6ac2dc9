// The music of the synthesised data set: a piece in A minor at 128 beats a
// minute whose sections change where the show's parts change. Drums, bass,
// chords and a plucked arpeggio are rendered note by note into one mono mix,
// which is then limited and normalised, and written as MP3.
#include "tools/sample-data/Music.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tools/writers/Mp3Writer.h"

namespace sampledata {
namespace {

constexpr int kRate = 44100;
constexpr double kLength = 320.0;       // seconds; the show lasts 315
constexpr double kBeat = 60.0 / 128.0;  // seconds
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
constexpr float kPeak = 0.75f;          // -2.5 dBFS before encoding; decoding overshoots by up to 1 dB

// ---- Small signal tools ----

// The tool's own noise source, so the piece is the same everywhere.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state_)) / 2147483648.0f;
    }

private:
    uint32_t state_;
};

// RBJ biquad, direct form I.
class Biquad {
public:
    enum Kind { LowPass, HighPass, BandPass };
    Biquad(Kind kind, double hz, double q) {
        double w = kTwoPi * hz / kRate, cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (kind) {
            case LowPass: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = b0; break;
            case HighPass: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = b0; break;
            case BandPass: b0 = alpha; b1 = 0; b2 = -alpha; break;
        }
        double a0 = 1 + alpha;
        b0_ = b0 / a0; b1_ = b1 / a0; b2_ = b2 / a0;
        a1_ = -2 * cw / a0; a2_ = (1 - alpha) / a0;
    }
    float run(float x) {
        double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_; x1_ = x; y2_ = y1_; y1_ = y;
        return static_cast<float>(y);
    }

private:
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// An exponential decay of `rate` per second, one sample a step.
class Decay {
public:
    explicit Decay(double rate) : factor_(std::exp(-rate / kRate)) {}
    double next() {
        double v = value_;
        value_ *= factor_;
        return v;
    }

private:
    double factor_;
    double value_ = 1.0;
};

// One cycle of a band-limited wave: harmonics with amplitude 1/k^slope, rolled
// off above `cutoff` Hz for a note of `hz`, and none above 0.45 of the rate.
class Wavetable {
public:
    static constexpr int kSize = 2048;
    Wavetable(double hz, double cutoff, double slope, bool oddOnly, int harmonics = 200)
        : samples_(kSize + 1, 0.0f) {
        for (int k = 1; k * hz < 0.45 * kRate && k <= harmonics; ++k) {
            if (oddOnly && k % 2 == 0) continue;
            double f = k * hz;
            double amp = std::pow(static_cast<double>(k), -slope) / (1.0 + std::pow(f / cutoff, 4.0));
            if (amp < 1e-4) break;
            for (int i = 0; i < kSize; ++i) samples_[i] += static_cast<float>(amp * std::sin(kTwoPi * k * i / kSize));
        }
        samples_[kSize] = samples_[0];
    }
    float at(double phase) const {  // phase in cycles
        double p = (phase - std::floor(phase)) * kSize;
        int i = static_cast<int>(p);
        float f = static_cast<float>(p - i);
        return samples_[i] + (samples_[i + 1] - samples_[i]) * f;
    }

    float sample(int i, float f) const { return samples_[i] + (samples_[i + 1] - samples_[i]) * f; }

private:
    std::vector<float> samples_;
};

// Reads a wavetable at a frequency, one sample a step; `start` is the phase in cycles.
class Oscillator {
public:
    Oscillator(const Wavetable& table, double hz, double start = 0.0)
        : table_(&table),
          phase_(static_cast<float>(start * Wavetable::kSize)),
          step_(static_cast<float>(hz * Wavetable::kSize / kRate)) {}
    // `bend` scales the frequency for this step.
    float next(float bend = 1.0f) {
        int i = static_cast<int>(phase_);
        float v = table_->sample(i, phase_ - static_cast<float>(i));
        phase_ += step_ * bend;
        while (phase_ >= Wavetable::kSize) phase_ -= Wavetable::kSize;
        return v;
    }

private:
    const Wavetable* table_;
    float phase_;  // table samples
    float step_;
};

const Wavetable& sineTable() {
    static const Wavetable sine(1.0, 1e9, 0.0, false, 1);
    return sine;
}

// ---- The arrangement ----

// One section of the piece: from `start` (seconds, on the show's clock) until
// the next section. Levels are linear gains; 0 leaves an instrument out.
struct Section {
    double start;
    float kick, snare, hats, openHat, bass, chords, arp, lead;
    int progression;  // index into kProgressions
    bool halfTime;    // snare on beat 3 only, bass in quarters
    bool crash;       // a cymbal on the first beat, and a snare fill into it
};

// Chord roots (MIDI) and minor/major per bar, four bars a cycle.
struct Chord {
    int root;
    bool minor;
};
const Chord kProgressions[][4] = {
    {{57, true}, {53, false}, {48, false}, {55, false}},  // Am F C G
    {{57, true}, {55, false}, {53, false}, {52, false}},  // Am G F E
    {{50, true}, {53, false}, {48, false}, {57, true}},   // Dm F C Am
    {{53, false}, {55, false}, {57, true}, {57, true}},   // F G Am Am
};

// The sections start where the show's parts and overlays change; a quiet
// passage under the heaviest overlays (204 to 250 s) and the loudest after them.
const Section kSections[] = {
    //  start kick  snare hats  open  bass  chords arp  lead  prog half  crash
    {0.0,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.9f, 0.0f, 0.0f, 0, false, false},  // title: chords alone
    {4.0,   0.0f, 0.0f, 0.5f, 0.0f, 0.6f, 0.9f, 0.0f, 0.0f, 0, false, false},  // the train: hats and bass
    {10.0,  1.0f, 0.0f, 0.7f, 0.0f, 0.8f, 0.8f, 0.0f, 0.0f, 0, false, true},   // the start: the kick comes in
    {26.0,  1.0f, 0.7f, 0.8f, 0.3f, 0.9f, 0.8f, 0.0f, 0.0f, 0, false, false},  // and the snare
    {41.0,  0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.5f, 0.0f, 3, false, false},  // the logo: a break
    {43.0,  1.0f, 0.8f, 0.9f, 0.3f, 1.0f, 0.8f, 0.0f, 0.0f, 0, false, true},   // waking up
    {61.0,  1.0f, 0.8f, 0.9f, 0.3f, 1.0f, 0.7f, 0.0f, 0.7f, 0, false, false},  // a tune over it
    {79.0,  0.8f, 0.6f, 0.6f, 0.0f, 0.8f, 0.9f, 0.0f, 0.0f, 2, true, true},    // the kitchen
    {93.0,  1.0f, 0.8f, 1.0f, 0.4f, 1.0f, 0.7f, 0.0f, 0.0f, 1, false, true},   // work
    {115.0, 1.0f, 0.8f, 1.0f, 0.4f, 1.0f, 0.7f, 0.6f, 0.0f, 1, false, false},  // the wasp comes in
    {130.0, 0.0f, 0.0f, 0.6f, 0.0f, 0.8f, 0.9f, 0.6f, 0.0f, 1, false, false},  // held breath
    {141.0, 1.0f, 0.8f, 1.0f, 0.3f, 1.0f, 0.7f, 0.0f, 0.6f, 3, false, true},   // entertainment
    {147.0, 1.0f, 0.8f, 1.0f, 0.4f, 1.0f, 0.7f, 0.6f, 0.0f, 3, false, true},   // the goggles
    {179.0, 0.0f, 0.0f, 0.4f, 0.0f, 0.7f, 1.0f, 0.0f, 0.0f, 2, false, false},  // a breath
    {184.0, 1.0f, 0.0f, 0.8f, 0.0f, 1.0f, 0.8f, 0.5f, 0.0f, 2, false, false},  // building
    {192.0, 1.0f, 0.8f, 1.0f, 0.4f, 1.0f, 0.7f, 0.0f, 0.6f, 0, false, true},
    {204.0, 0.6f, 0.4f, 0.4f, 0.0f, 0.7f, 1.0f, 0.0f, 0.0f, 2, true, false},   // going to sleep
    {227.0, 0.6f, 0.4f, 0.4f, 0.0f, 0.7f, 1.0f, 0.4f, 0.0f, 2, true, false},
    {250.0, 1.0f, 0.9f, 1.0f, 0.4f, 1.0f, 0.8f, 0.6f, 0.0f, 1, false, true},   // the high hustle
    {266.0, 1.0f, 0.9f, 1.0f, 0.5f, 1.0f, 0.8f, 0.6f, 0.7f, 0, false, true},
    {282.0, 0.8f, 0.5f, 0.6f, 0.0f, 0.8f, 1.0f, 0.0f, 0.5f, 0, false, false},  // the end scroll
    {298.0, 0.0f, 0.0f, 0.3f, 0.0f, 0.6f, 1.0f, 0.4f, 0.0f, 0, false, false},
    {311.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 1.0f, 0.0f, 0.0f, 0, false, false},  // fade to black
};
constexpr int kSectionCount = static_cast<int>(sizeof(kSections) / sizeof(kSections[0]));

// ---- Instruments: each adds one note into the mix at a sample ----

class Mix {
public:
    Mix() : samples_(static_cast<size_t>(kLength * kRate), 0.0f) {}
    std::vector<float>& samples() { return samples_; }

    // Adds n samples from `voice(i)` starting at sample `at`.
    template <typename Voice>
    void add(size_t at, size_t n, Voice voice) {
        n = std::min(n, samples_.size() > at ? samples_.size() - at : 0);
        for (size_t i = 0; i < n; ++i) samples_[at + i] += voice(i);
    }

private:
    std::vector<float> samples_;
};

size_t sampleAt(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kRate + 0.5); }

void kick(Mix& mix, double t, float level) {
    mix.add(sampleAt(t), sampleAt(0.45),
            [phase = 0.0, level, sweep = Decay(30.0), body = Decay(7.0), click = Decay(400.0)](size_t) mutable {
                phase += (45.0 + 85.0 * sweep.next()) / kRate;
                double v = sineTable().at(phase) * body.next() + 0.3 * click.next();
                return static_cast<float>(level * 0.9 * v);
            });
}

void snare(Mix& mix, double t, float level, uint32_t seed) {
    Noise noise(seed);
    Biquad band(Biquad::BandPass, 2600.0, 0.7);
    Biquad low(Biquad::HighPass, 900.0, 0.7);
    mix.add(sampleAt(t), sampleAt(0.3), [=, body = Oscillator(sineTable(), 185.0), rattleDecay = Decay(22.0),
                                         toneDecay = Decay(30.0)](size_t) mutable {
        float rattle = band.run(low.run(noise.next())) * static_cast<float>(rattleDecay.next());
        float tone = body.next() * static_cast<float>(toneDecay.next());
        return level * (0.09f * rattle + 0.25f * tone);
    });
}

void hat(Mix& mix, double t, float level, bool open, uint32_t seed) {
    Noise noise(seed);
    Biquad high(Biquad::HighPass, 7500.0, 0.8);
    Biquad high2(Biquad::HighPass, 7500.0, 0.8);
    mix.add(sampleAt(t), sampleAt(open ? 0.5 : 0.1), [=, decay = Decay(open ? 9.0 : 55.0)](size_t) mutable {
        return level * 0.12f * high2.run(high.run(noise.next())) * static_cast<float>(decay.next());
    });
}

void crash(Mix& mix, double t, float level, uint32_t seed) {
    Noise noise(seed);
    Biquad high(Biquad::HighPass, 5000.0, 0.7);
    mix.add(sampleAt(t), sampleAt(2.0), [=, decay = Decay(2.2)](size_t i) mutable {
        float attack = std::min(1.0f, static_cast<float>(i) / 40.0f);
        return level * 0.05f * attack * high.run(noise.next()) * static_cast<float>(decay.next());
    });
}

class Instruments {
public:
    // One table per note and tone, made on first use.
    const Wavetable& table(int midi, double cutoff, double slope, bool odd) {
        const TableKey key{midi, cutoff, slope, odd};
        auto it = tables_.find(key);
        if (it == tables_.end()) it = tables_.emplace(key, Wavetable(noteHz(midi), cutoff, slope, odd)).first;
        return it->second;
    }

    // A bass note: a rounded saw with a sub below it.
    void bass(Mix& mix, double t, double length, int midi, float level) {
        const Wavetable& wave = table(midi, 700.0, 1.0, false);
        double hz = noteHz(midi);
        mix.add(sampleAt(t), sampleAt(length),
                [=, saw = Oscillator(wave, hz), sub = Oscillator(sineTable(), hz * 0.5), decay = Decay(3.0)](
                    size_t i) mutable {
                    double s = static_cast<double>(i) / kRate;
                    double env = std::min(1.0, s * 200.0) * decay.next() * std::min(1.0, (length - s) * 100.0);
                    double v = 0.35 * saw.next() + 0.3 * sub.next();
                    return static_cast<float>(level * env * v);
                });
    }

    // A chord held for a bar: three notes, each two slightly detuned saws,
    // rising and falling slowly so one bar flows into the next.
    void chord(Mix& mix, double t, double length, const Chord& c, float level) {
        int notes[3] = {c.root + 12, c.root + 12 + (c.minor ? 3 : 4), c.root + 19};
        for (int n : notes) {
            const Wavetable& wave = table(n, 1000.0, 1.1, false);
            double hz = noteHz(n);
            mix.add(sampleAt(t), sampleAt(length + 0.3),
                    [=, up = Oscillator(wave, hz * 1.003), down = Oscillator(wave, hz * 0.997, 0.37)](size_t i) mutable {
                double s = static_cast<double>(i) / kRate;
                double env = std::min(1.0, s * 4.0) * std::min(1.0, std::max(0.0, (length + 0.3 - s) * 3.0));
                double v = up.next() + down.next();
                return static_cast<float>(level * 0.065 * env * v);
            });
            // A faint hollow layer two octaves up, whose upper partials keep a
            // little light in the spectrum's middle bands between the drums.
            const Wavetable& air = table(n + 24, 7000.0, 0.7, true);
            double airHz = noteHz(n + 24);
            mix.add(sampleAt(t), sampleAt(length + 0.3), [=, tone = Oscillator(air, airHz)](size_t i) mutable {
                double s = static_cast<double>(i) / kRate;
                double env = std::min(1.0, s * 2.0) * std::min(1.0, std::max(0.0, (length + 0.3 - s) * 3.0));
                return static_cast<float>(level * 0.006 * env * tone.next());
            });
        }
    }

    // A plucked note of the arpeggio.
    void pluck(Mix& mix, double t, int midi, float level) {
        const Wavetable& wave = table(midi, 3000.0, 1.4, true);
        double hz = noteHz(midi);
        mix.add(sampleAt(t), sampleAt(0.4), [=, tone = Oscillator(wave, hz), decay = Decay(9.0)](size_t i) mutable {
            double s = static_cast<double>(i) / kRate;
            double env = std::min(1.0, s * 500.0) * decay.next();
            return static_cast<float>(level * 0.12 * env * tone.next());
        });
    }

    // A lead note: a hollow tone with a slow vibrato that sets in after the attack.
    void lead(Mix& mix, double t, double length, int midi, float level) {
        const Wavetable& wave = table(midi, 1600.0, 1.0, true);
        double hz = noteHz(midi);
        mix.add(sampleAt(t), sampleAt(length + 0.15),
                [=, tone = Oscillator(wave, hz), wobble = Oscillator(sineTable(), 5.5)](size_t i) mutable {
            double s = static_cast<double>(i) / kRate;
            float vibrato = 1.0f + 0.004f * static_cast<float>(std::min(1.0, s * 3.0)) * wobble.next();
            double env = std::min(1.0, s * 80.0) * std::min(1.0, std::max(0.0, (length + 0.15 - s) * 8.0));
            return static_cast<float>(level * 0.14 * env * tone.next(vibrato));
        });
    }

private:
    using TableKey = std::tuple<int, double, double, bool>;
    std::map<TableKey, Wavetable> tables_;
};

// The beat nearest to a time, so that sections change on the beat grid.
long beatNear(double seconds) { return std::lround(seconds / kBeat); }

void compose(Mix& mix) {
    Instruments instruments;
    uint32_t seed = 1;
    const long lastBeat = beatNear(kLength);
    for (int si = 0; si < kSectionCount; ++si) {
        const Section& sec = kSections[si];
        long first = beatNear(sec.start);
        long end = si + 1 < kSectionCount ? beatNear(kSections[si + 1].start) : lastBeat;
        for (long b = first; b < end; ++b) {
            const long inSection = b - first;  // bars count from the section's start
            const int beatInBar = static_cast<int>(inSection % 4);
            const long bar = inSection / 4;
            const double t = b * kBeat;
            const Chord& chord = kProgressions[sec.progression][bar % 4];
            // The last bar of the piece fades out.
            float fade = static_cast<float>(std::min(1.0, std::max(0.0, (kLength - 1.0 - t) / 8.0)));

            if (sec.crash && inSection == 0) crash(mix, t, fade, seed++);
            // A snare fill over the last two beats before a section that opens with a cymbal.
            const bool nextCrash = si + 1 < kSectionCount && kSections[si + 1].crash;
            if (nextCrash && sec.snare > 0 && end - b <= 2) {
                for (int e = 0; e < 4; ++e) {
                    float rise = 0.5f + 0.5f * static_cast<float>((2 - (end - b)) * 4 + e) / 7.0f;
                    snare(mix, t + e * kBeat / 4, sec.snare * rise * fade, seed++);
                }
            }
            if (sec.lead > 0) {
                // A two-bar phrase on the chord: (beat, length in beats, interval above the root).
                struct Note {
                    double beat, length;
                    int interval;
                };
                const int third = chord.minor ? 3 : 4;
                const Note phraseA[] = {{0, 1, 7}, {1, 0.5, 12}, {1.5, 0.5, 7 + third}, {2, 1.5, 7}, {3.5, 0.5, third}};
                const Note phraseB[] = {{0, 1, 5}, {1, 1, 7}, {2, 2, 12}};
                if (beatInBar == 0) {
                    bool second = bar % 2 == 1;
                    const Note* notes = second ? phraseB : phraseA;
                    size_t count = second ? 3 : 5;
                    for (size_t n = 0; n < count; ++n) {
                        if (b + static_cast<long>(notes[n].beat) >= end) break;
                        instruments.lead(mix, t + notes[n].beat * kBeat, notes[n].length * kBeat * 0.95,
                                         chord.root + 12 + notes[n].interval, sec.lead * fade);
                    }
                }
            }
            if (sec.kick > 0 && (!sec.halfTime || beatInBar == 0 || beatInBar == 2)) {
                kick(mix, t, sec.kick * fade);
            }
            if (sec.snare > 0 && (sec.halfTime ? beatInBar == 2 : beatInBar % 2 == 1)) {
                snare(mix, t, sec.snare * fade, seed++);
            }
            if (sec.hats > 0) {
                for (int e = 0; e < 2; ++e) {
                    bool offbeat = e == 1;
                    float accent = offbeat ? 1.0f : 0.55f;
                    bool open = offbeat && sec.openHat > 0 && beatInBar == 3;
                    hat(mix, t + e * kBeat / 2, sec.hats * accent * (open ? sec.openHat / 0.4f : 1.0f) * fade, open,
                        seed++);
                }
            }
            if (sec.bass > 0) {
                // Eighths on the root with an octave jump on the last one of the bar.
                int steps = sec.halfTime ? 1 : 2;
                for (int e = 0; e < steps; ++e) {
                    int note = chord.root - 24 + ((beatInBar == 3 && e == 1) ? 12 : 0);
                    double len = kBeat / steps * 0.9;
                    instruments.bass(mix, t + e * kBeat / steps, len, note, sec.bass * fade);
                }
            }
            if (sec.chords > 0 && beatInBar == 0) {
                double len = std::min(4L, end - b) * kBeat;
                instruments.chord(mix, t, len, chord, sec.chords * fade);
            }
            if (sec.arp > 0) {
                // Up and down the chord in sixteenths, an octave above the chords.
                const int third = chord.minor ? 3 : 4;
                const int pattern[8] = {0, 7, 12, third + 12, 19, third + 12, 12, 7};
                for (int s = 0; s < 4; ++s) {
                    int step = static_cast<int>((inSection * 4 + s) % 8);
                    instruments.pluck(mix, t + s * kBeat / 4, chord.root + 12 + pattern[step], sec.arp * fade);
                }
            }
        }
    }
}

// A soft shaker of band-limited noise under the whole piece, struck on every
// beat and fading towards the next, so the spectrum's middle bands breathe
// with the tempo.
void shaker(Mix& mix) {
    Noise noise(777);
    Biquad high(Biquad::HighPass, 2200.0, 0.7);
    Biquad low(Biquad::LowPass, 6500.0, 0.7);
    std::vector<float>& x = mix.samples();
    for (size_t i = 0; i < x.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double beats = t / kBeat;
        double phase = beats - std::floor(beats);
        double fall = 1.0 - phase;
        double swell = 0.6 + 0.8 * fall * fall * fall;  // 1.4 on the beat, falling to 0.6
        double fadeIn = std::min(1.0, t / 3.0), fadeOut = std::min(1.0, std::max(0.0, (kLength - 2.0 - t) / 10.0));
        x[i] += static_cast<float>(0.0095 * swell * fadeIn * fadeOut) * low.run(high.run(noise.next()));
    }
}

// A peak limiter, then a gain that puts the highest peak at kPeak. The gain
// looks ahead through a slowly falling maximum of the coming samples, so it is
// down a few milliseconds before a peak arrives, and recovers over about a
// tenth of a second.
void master(std::vector<float>& x) {
    const double release = std::exp(-1.0 / (0.12 * kRate));
    const float threshold = 0.75f;
    // Peak of the next `look` samples, by a running window maximum.
    std::vector<float> ahead(x.size());
    for (size_t i = x.size(); i-- > 0;) {
        float m = std::fabs(x[i]);
        if (i + 1 < x.size()) m = std::max(m, ahead[i + 1] * 0.998f);
        ahead[i] = m;
    }
    double gain = 1.0;
    float peak = 0.0f;
    for (size_t i = 0; i < x.size(); ++i) {
        double want = ahead[i] > threshold ? threshold / ahead[i] : 1.0;
        gain = want < gain ? want : want - (want - gain) * release;
        x[i] = static_cast<float>(x[i] * gain);
        peak = std::max(peak, std::fabs(x[i]));
    }
    if (peak > 0) {
        float scale = kPeak / peak;
        for (float& v : x) v *= scale;
    }
}

}  // namespace

bool writeMusic(const std::string& path) {
    Mix mix;
    compose(mix);
    shaker(mix);
    master(mix.samples());
    const std::vector<float>& samples = mix.samples();
    testmp3::Mp3Writer mp3;
    if (!mp3.open(path, kRate, 1, 96)) return false;
    const size_t block = kRate;
    for (size_t done = 0; done < samples.size(); done += block) {
        if (!mp3.write(samples.data() + done, std::min(block, samples.size() - done))) return false;
    }
    return mp3.finish();
}

}  // namespace sampledata
