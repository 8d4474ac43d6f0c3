// Sound effects on a machine without a sound device: the engine runs on its
// dummy output. Plays rounds of short effects (50 ms each, one a millisecond)
// as the game's effect manager does: the program's update every 30 ms, and
// every 500 ms the effects that have ended destroyed. After each round it
// prints the effects still alive, the resident memory and the cost of one
// CkUpdate; when effects end as they would on a device, all three stay flat.
#include "audio/BankFile.h"
#include "audio/Ck.h"
#include "audio/CkBank.h"
#include "audio/CkSound.h"
#include "audio/FileStream.h"
#include "audio/SampleCodec.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

constexpr int kEffectMs = 50;
constexpr int kUpdateMs = 30;
constexpr int kCleanUpMs = 500;
constexpr int kUpdateSamples = 1000;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double residentMb()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The mean time of one CkUpdate, in microseconds.
double updateUs()
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kUpdateSamples; ++i) CkUpdate();
    return msSince(start) * 1000.0 / kUpdateSamples;
}

// A bank of one 50 ms mono click.
bool writeBank(const std::string& path)
{
    const int frames = 48000 * kEffectMs / 1000;
    const Daz::SampleInfo info = Daz::SampleCodec::makeInfo(Daz::kFormat_PcmI16, 1, 48000, frames);
    std::vector<float> samples(static_cast<std::size_t>(frames), 0.25f);
    std::vector<unsigned char> data(static_cast<std::size_t>(info.getDataBytes()));
    if (!Daz::SampleCodec::encode(info, samples.data(), frames, data.data())) return false;
    const Daz::BankSample sample{"Click", info, data.data(), static_cast<std::uint32_t>(data.size())};
    Daz::FileStream file(path.c_str(), Daz::FileStream::kWrite);
    return file.isValid() && Daz::BankImage::write(file, "Bench", &sample, 1);
}

// The effects played and not yet destroyed, oldest first.
struct Effects {
    std::vector<CkSound*> live;
    std::size_t peak = 0;

    void cleanUp()
    {
        const auto ended = std::stable_partition(live.begin(), live.end(),
                                                 [](CkSound* sound) { return sound->isPlaying(); });
        for (auto it = ended; it != live.end(); ++it) (*it)->destroy();
        live.erase(ended, live.end());
    }
};

// `count` effects, one a millisecond, with the updates and clean-ups due.
void playRound(CkBank* bank, int count, Effects& effects)
{
    const Clock::time_point start = Clock::now();
    double nextUpdate = kUpdateMs;
    double nextCleanUp = kCleanUpMs;
    for (int played = 0; played < count;) {
        const double now = msSince(start);
        for (; played < count && played <= now; ++played) {
            CkSound* sound = CkSound::createFromBank(bank, "Click");
            if (!sound) continue;
            sound->play();
            effects.live.push_back(sound);
        }
        effects.peak = std::max(effects.peak, effects.live.size());
        if (now >= nextUpdate) {
            CkUpdate();
            nextUpdate += kUpdateMs;
        }
        if (now >= nextCleanUp) {
            effects.cleanUp();
            nextCleanUp += kCleanUpMs;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One clean-up period more, with its updates, lets the last effects end.
    for (int t = 0; t < kCleanUpMs; t += kUpdateMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kUpdateMs));
        CkUpdate();
    }
    effects.cleanUp();
}

void logLine(int level, const char* text)
{
    if (level != kCkLog_Info) std::fprintf(stderr, "engine: %s\n", text);
}

} // namespace

int main(int argc, char** argv)
{
    const int perRound = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    if (perRound < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: marevane-bench-nodevice [EFFECTS_PER_ROUND [ROUNDS]]\n");
        return 2;
    }
    char folder[] = "/tmp/marevane-bench-nodevice-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string bankPath = std::string(folder) + "/click.ckb";
    if (!writeBank(bankPath)) return 1;

    // No device: the output the engine falls back to.
    setenv("MAREVANE_AUDIO_OUTPUT", "dummy", 1);
    CkConfig config;
    config.logFunc = logLine;
    if (!CkInit(&config)) return 1;
    CkBank* bank = CkBank::createFromFile(bankPath.c_str(), kCkPathType_AsGiven);
    if (!bank) return 1;

    // How long one effect takes to end, seen through the updates.
    CkSound* first = CkSound::createFromBank(bank, "Click");
    const Clock::time_point played = Clock::now();
    first->play();
    while (first->isPlaying() && msSince(played) < 1500.0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CkUpdate();
    }
    const double firstEndMs = first->isPlaying() ? -1.0 : msSince(played);
    first->destroy();
    CkUpdate();

    std::printf("%d ms effects, one a millisecond, %d per round; update every %d ms, clean-up every %d ms\n",
                kEffectMs, perRound, kUpdateMs, kCleanUpMs);
    if (firstEndMs < 0)
        std::printf("one effect: still playing after 1500 ms\n");
    else
        std::printf("one effect: ended after %.0f ms\n", firstEndMs);
    std::printf("%-10s %10s %12s %10s %14s\n", "after", "effects", "peak alive", "RSS MB", "CkUpdate us");
    std::printf("%-10s %10d %12s %10.1f %14.2f\n", "start", 0, "-", residentMb(), updateUs());
    Effects effects;
    for (int round = 1; round <= rounds; ++round) {
        effects.peak = 0;
        playRound(bank, perRound, effects);
        char label[32];
        std::snprintf(label, sizeof label, "round %d", round);
        std::printf("%-10s %10zu %12zu %10.1f %14.2f\n", label, effects.live.size(), effects.peak,
                    residentMb(), updateUs());
        std::fflush(stdout);
    }

    for (CkSound* sound : effects.live) sound->destroy();
    bank->destroy();
    CkUpdate();
    CkShutdown();
    std::remove(bankPath.c_str());
    rmdir(folder);
    return 0;
}
