/*
 * Owns the sound engine: the single instance starts it with the given config, feeds it an update
 * every 30 ms while it runs, and shuts it down when destroyed. The effect and music managers sit
 * on top of it and are torn down before it. Master volume and mute go through the engine's master
 * mixer, and sound file paths are resolved here.
 */
#include "sound/SoundManager.h"

#include "audio/CkMixer.h"
#include "audio/CkTypes.h"
#include "model/settings/SystemConfig.h"
#include "sound/BgmManager.h"
#include "sound/SeManager.h"

#include <algorithm>
#include <memory>

namespace Marevane {
namespace Sound {

namespace {

constexpr int UpdateIntervalMs = 30;

std::unique_ptr<CSoundManager>& SoundInstance()
{
    static std::unique_ptr<CSoundManager> instance;
    return instance;
}

std::string& FileFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

CSoundManager* CSoundManager::GetInstance()
{
    // The default config applies only when no instance exists; once one does, any config passed to
    // CreateInstance is ignored.
    return CreateInstance(CkConfig());
}

CSoundManager* CSoundManager::CreateInstance(CkConfig config)
{
    if (!SoundInstance()) SoundInstance().reset(new CSoundManager(config));
    return SoundInstance().get();
}

void CSoundManager::DestroyInstance()
{
    // Effects first, then music, then the engine they both use.
    CSeManager::DestroyInstance();
    CBgmManager::DestroyInstance();
    SoundInstance().reset();
}

bool CSoundManager::HasInstance()
{
    return SoundInstance() != nullptr;
}

void CSoundManager::SetFileFolder(const std::string& folder)
{
    FileFolder() = folder;
}

std::string CSoundManager::ResolvePath(const std::string& relative, int& pathType)
{
    if (FileFolder().empty()) {
        // No folder set: the path stays as it is, resolved as kCkPathType_ExeDir; with folder
        // "data", "se/a.ckb" becomes "data/se/a.ckb", used as given.
        pathType = kCkPathType_ExeDir;
        return relative;
    }
    pathType = kCkPathType_AsGiven;
    return FileFolder() + "/" + relative;
}

CSoundManager::CSoundManager(CkConfig config) : m_updateTimer([this] { Update(); })
{
    m_isRunning = CkInit(&config) != 0;
    SetMute(CSystemConfig::GetInstance().Sound == 0);
    m_updateTimer.SetInterval(UpdateIntervalMs);
    m_updateTimer.SetSingleShot(false);
    // Without an engine there is nothing to update, and no error line every 30 ms.
    if (m_isRunning) m_updateTimer.Start();
}

CSoundManager::~CSoundManager()
{
    m_updateTimer.Stop();
    if (m_isRunning) CkShutdown();
}

void CSoundManager::Suspend()
{
    if (m_isRunning) CkSuspend();
}

void CSoundManager::Resume()
{
    if (m_isRunning) CkResume();
}

void CSoundManager::SetMasterVolume(float vol)
{
    m_masterVolume = vol;
    if (CkMixer* master = m_isRunning ? CkMixer::masterMixer() : nullptr) master->setVolume(vol);
    emit MasterVolumeChanged(vol);
}

void CSoundManager::SetMasterVolume(int vol)
{
    SetMasterVolume(static_cast<float>(std::clamp(vol, 0, 100)) / 100.0f);
}

void CSoundManager::SetMute(bool isMute)
{
    // Unmuting sets the master to 1, not to a volume set earlier.
    SetMasterVolume(isMute ? 0.0f : 1.0f);
}

void CSoundManager::Update()
{
    if (m_isRunning) CkUpdate();
}

} // namespace Sound
} // namespace Marevane

#include "moc_SoundManager.cpp"
