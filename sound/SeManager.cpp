/*
 * Plays sound effects on the engine mixer "SE": each Play loads the effect's bank on demand,
 * creates a sound from its cue, may ask the music manager to duck, and keeps the sound in a live
 * list. A repeating timer destroys finished sounds from the front of that list and stops once the
 * list is empty. Banks stay loaded until Unload or destruction, and live sounds are always
 * destroyed before their bank. Without a running engine there is no mixer and Play returns at
 * once.
 */
#include "sound/SeManager.h"

#include "audio/CkBank.h"
#include "audio/CkMixer.h"
#include "audio/CkSound.h"
#include "model/Random.h"
#include "model/settings/SystemConfig.h"
#include "sound/BgmManager.h"
#include "sound/SoundManager.h"
#include "sound/SoundTables.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Marevane {
namespace Sound {

namespace {

// A finished effect is destroyed up to this long after it ends.
constexpr int CleanUpIntervalMs = 500;

std::unique_ptr<CSeManager>& SeInstance()
{
    static std::unique_ptr<CSeManager> instance;
    return instance;
}

// The settings under which effects lower the music: effects heard, and all sound not off.
bool IsDuckingAllowed()
{
    const CSystemConfig& settings = CSystemConfig::GetInstance();
    return !settings.MuteSE && settings.SE != 0 && settings.Sound != 0;
}

} // namespace

CSeManager* CSeManager::GetInstance()
{
    if (!SeInstance()) {
        // The music manager is made first, since Play ducks it through its instance; the
        // constructor below also asks for the sound manager.
        CBgmManager::GetInstance();
        SeInstance().reset(new CSeManager());
    }
    return SeInstance().get();
}

void CSeManager::DestroyInstance()
{
    SeInstance().reset();
}

bool CSeManager::HasInstance()
{
    return SeInstance() != nullptr;
}

CSeManager::CSeManager() : m_cleanUpTimer([this] { DeleteStoppedPlayer(); })
{
    // Read once: a manager made while the engine failed to start stays silent for its whole life.
    m_isEngineRunning = CSoundManager::GetInstance()->IsEngineRunning();
    if (m_isEngineRunning) m_mixer = CkMixer::createNamed("SE", nullptr);
    SetSpeed(1.0f);
    SetVolume(1.0f);
    m_cleanUpTimer.SetInterval(CleanUpIntervalMs);
    m_cleanUpTimer.SetSingleShot(false);
}

CSeManager::~CSeManager()
{
    // Timers go before the sounds, so no scheduled Play or clean-up runs during teardown; sounds
    // go before the mixer and their banks.
    m_cleanUpTimer.Stop();
    m_scheduled.CancelAll();
    for (const LiveEffect& effect : m_live) effect.sound->destroy();
    m_live.clear();
    if (m_mixer) m_mixer->destroy();
    for (const auto& entry : m_banks) {
        if (entry.second) entry.second->destroy();
    }
    m_banks.clear();
}

bool CSeManager::IsPlaying() const
{
    return std::any_of(m_live.begin(), m_live.end(),
                       [](const LiveEffect& e) { return e.sound->isPlaying(); });
}

bool CSeManager::IsPlaying(SeCode id) const
{
    return std::any_of(m_live.begin(), m_live.end(),
                       [id](const LiveEffect& e) { return e.id == id && e.sound->isPlaying(); });
}

CkBank* CSeManager::GetBank(SeType type) const
{
    const auto it = m_banks.find(type);
    return it != m_banks.end() ? it->second : nullptr;
}

void CSeManager::Load(SeType type)
{
    // A type already in the map is never loaded again, even when its entry is null from a failed
    // load.
    if (!m_isEngineRunning || m_banks.count(type) != 0) return;
    int pathType = 0;
    const std::string path = CSoundManager::ResolvePath(CSeFilePaths::GetInstance().Get(type), pathType);
    m_banks[type] = CkBank::createFromFile(path.c_str(), pathType, 0, 0);
}

void CSeManager::Unload(SeType type)
{
    const auto it = m_banks.find(type);
    if (it == m_banks.end()) return;
    // Stop ends every live effect, not only those of this bank, when the last effect played came
    // from it.
    if (IsPlaying() && CBankProfiles::GetInstance().Get(m_lastId).type == type) Stop();
    CkBank* bank = it->second;
    if (bank) {
        // Effects of the bank that still live go first: the engine would stop them with an error.
        for (auto live = m_live.begin(); live != m_live.end();) {
            if (live->bank == bank) {
                live->sound->destroy();
                live = m_live.erase(live);
            } else {
                ++live;
            }
        }
        // Nothing left to clean up, so the timer need not keep ticking.
        if (m_live.empty()) m_cleanUpTimer.Stop();
        bank->destroy();
    }
    m_banks.erase(it);
}

void CSeManager::Play(SeCode id)
{
    Play(id, true);
}

void CSeManager::Play(SeCode id, bool applyDucking)
{
    if (!m_isEngineRunning) return;
    const SeProperty& property = CBankProfiles::GetInstance().Get(id);
    Load(property.type);
    // Load has just made this entry; it is null when the file could not be loaded.
    CkBank* bank = m_banks[property.type];
    // A bank that failed to load is null: the cue is then looked for in every loaded bank.
    CkSound* sound = CkSound::createFromBank(bank, property.cue.c_str());
    if (!sound) return;
    sound->setMixer(m_mixer);
    m_lastId = id;
    sound->setSpeed(m_speed);
    if (m_isLoopEnabled) {
        const LoopPos& loop = CSeLoopSettings::GetInstance().Get(id);
        sound->setLoop(loop.start, loop.end);
        sound->setLoopCount(m_loopCount);
    }
    // The holding bank is recorded so Unload can find and destroy this effect before its bank.
    m_live.push_back({id, sound, bank ? bank : FindHolder(property.cue.c_str())});
    if (applyDucking && IsDuckingAllowed()) {
        const DuckingParam& ducking = CSeDuckingSettings::GetInstance().Get(id);
        int ms = ducking.milliseconds;
        // A negative time in the table means ducking for the effect's whole length.
        if (ms < 0) ms = static_cast<int>(sound->getLengthMs());
        // An effect of unknown length would hold the music down for good.
        if (ms >= 0) CBgmManager::GetInstance()->ApplySideChain(ms, ducking.rate);
    }
    sound->play();
    if (!m_cleanUpTimer.IsActive()) m_cleanUpTimer.Start();
}

void CSeManager::Play(SeCode id, uint count, uint interval)
{
    Play(std::vector<SeCode>(count, id), interval);
}

void CSeManager::Play(std::vector<SeCode> idList, uint interval)
{
    for (std::size_t k = 0; k < idList.size(); ++k) {
        const SeCode id = idList[k];
        // Each delay is computed in 64 bits and capped at the largest int: with interval 250, the
        // fourth id (k = 3) plays after 750 ms.
        const long long delay = static_cast<long long>(k) * interval;
        m_scheduled.After(static_cast<int>(std::min<long long>(delay, 0x7fffffff)),
                          [this, id] { Play(id, true); });
    }
}

void CSeManager::PlayAtRandom()
{
    Play(static_cast<SeCode>(RandomInt(1, 15)), true);
}

void CSeManager::PlayAtRandom(SeType type)
{
    const std::vector<SeCode>& group = CSeGroupMap::GetInstance().Get(type);
    if (group.empty()) return;
    Play(group[static_cast<std::size_t>(RandomInt(0, static_cast<std::int32_t>(group.size()) - 1))], true);
}

void CSeManager::PlayNext()
{
    const auto count = static_cast<std::uint32_t>(CSeNames::GetInstance().GetMap().size());
    // Wraps from the last code to 0: with 12 names and last id 11, code 0 plays.
    Play(static_cast<SeCode>(m_lastId + 1 < count ? m_lastId + 1 : 0), true);
}

void CSeManager::PlayPrev()
{
    // Stays at 0 instead of wrapping.
    Play(static_cast<SeCode>(m_lastId > 0 ? m_lastId - 1 : 0), true);
}

void CSeManager::Stop()
{
    for (const LiveEffect& effect : m_live) {
        effect.sound->stop();
        effect.sound->destroy();
    }
    m_live.clear();
    m_cleanUpTimer.Stop();
}

void CSeManager::Suspend()
{
    SetPaused(true);
}

void CSeManager::Resume()
{
    SetPaused(false);
}

void CSeManager::SetPaused(bool isPaused)
{
    for (const LiveEffect& effect : m_live) effect.sound->setPaused(isPaused);
}

void CSeManager::SetLoopEnabled(bool isEnabled)
{
    m_isLoopEnabled = isEnabled;
}

void CSeManager::SetSpeed(float speed)
{
    m_speed = speed;
    for (const LiveEffect& effect : m_live) effect.sound->setSpeed(speed);
}

void CSeManager::SetVolume(float vol)
{
    m_volume = vol;
    SetMixer(vol);
}

void CSeManager::SetVolume(int vol)
{
    // Percent in, clamped: 150 gives 1.0, 40 gives 0.4.
    SetVolume(static_cast<float>(std::clamp(vol, 0, 100)) / 100.0f);
}

void CSeManager::TurnVolumeUp(float step)
{
    SetVolume(m_volume + step);
}

void CSeManager::TurnVolumeDown(float step)
{
    SetVolume(m_volume - step);
}

void CSeManager::SetMute(bool isMute)
{
    m_isMute = isMute;
    // The stored volume is kept, so unmuting brings the mixer back to it.
    SetMixer(m_volume);
}

void CSeManager::ChangeMixerVolume(int vol)
{
    // A later SetVolume or SetMute returns the mixer to the stored volume.
    SetMixer(static_cast<float>(std::clamp(vol, 0, 100)) / 100.0f);
}

void CSeManager::DeleteStoppedPlayer()
{
    // Only from the front: a finished effect behind a playing one waits for a later tick.
    while (!m_live.empty() && !m_live.front().sound->isPlaying()) {
        m_live.front().sound->destroy();
        m_live.pop_front();
    }
    // The next Play restarts the timer.
    if (m_live.empty()) m_cleanUpTimer.Stop();
}

void CSeManager::SetMixer(float vol)
{
    // m_mixer is null when the engine is not running.
    if (m_mixer) m_mixer->setVolume(m_isMute ? 0.0f : vol);
}

CkBank* CSeManager::FindHolder(const char* cue) const
{
    // Banks are searched in map order and the first one naming the cue wins; null banks from
    // failed loads are skipped.
    for (const auto& entry : m_banks) {
        CkBank* bank = entry.second;
        if (!bank) continue;
        for (int i = 0; i < bank->getNumSounds(); ++i) {
            if (std::strcmp(bank->getSoundName(i), cue) == 0) return bank;
        }
    }
    return nullptr;
}

} // namespace Sound
} // namespace Marevane

#include "moc_SeManager.cpp"
