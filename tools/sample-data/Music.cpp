// The music of the synthetic data set, synthesised and written as MP3.
#include "tools/sample-data/Music.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/Mp3Writer.h"

namespace sampledata {

// 320 s of mono music: a pulsing chord whose partials sit in spectrum bins 20
// to 119 (about 0.9 to 5.1 kHz at 44.1 kHz with 1024-point frames), over a bass.
bool writeMusic(const std::string& path) {
    const int rate = 44100;
    const size_t total = static_cast<size_t>(rate) * 320;
    testmp3::Mp3Writer mp3;
    if (!mp3.open(path, rate, 1, 64)) return false;
    const double bins[] = {25, 38, 55, 70, 84, 96, 108, 116};
    const double binHz = static_cast<double>(rate) / 1024.0;
    std::vector<float> block(rate);
    double phases[8] = {0}, bass = 0;
    for (size_t done = 0; done < total;) {
        size_t n = std::min(block.size(), total - done);
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(done + i) / rate;
            double beat = std::fmod(t * 2.0, 1.0);  // 120 beats a minute
            double pulse = std::exp(-4.0 * beat);
            double v = 0;
            for (int k = 0; k < 8; ++k) {
                // Each partial swells on its own slow cycle, so the bands move.
                double swell = 0.5 + 0.5 * std::sin(t * (0.13 + 0.05 * k) + k);
                phases[k] += 2.0 * M_PI * bins[k] * binHz / rate;
                v += 0.06 * swell * pulse * std::sin(phases[k]);
            }
            double bar = std::fmod(t / 8.0, 4.0);
            double bassHz = bar < 1 ? 55 : bar < 2 ? 65.4 : bar < 3 ? 49 : 58.3;
            bass += 2.0 * M_PI * bassHz / rate;
            v += 0.3 * std::sin(bass) * (0.6 + 0.4 * pulse);
            block[i] = static_cast<float>(v);
        }
        if (!mp3.write(block.data(), n)) return false;
        done += n;
    }
    return mp3.finish();
}

}  // namespace sampledata
