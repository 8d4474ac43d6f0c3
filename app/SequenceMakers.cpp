/*
 * Keeps one table of sequence makers by type and the running sound control, each a function-local
 * static made on first use. CreateSequence calls the type's maker, and GetScreenSound falls back
 * to one silent control while none is set.
 */
#include "app/SequenceMakers.h"

#include "app/SoundControl.h"

#include <map>
#include <utility>

namespace Marevane {

namespace {

std::map<int, SequenceMaker>& Makers()
{
    static std::map<int, SequenceMaker> makers;
    return makers;
}

CSoundControl*& ScreenSound()
{
    static CSoundControl* sound = nullptr;
    return sound;
}

} // namespace

void SetSequenceMaker(int type, SequenceMaker maker)
{
    if (maker)
        Makers()[type] = std::move(maker);
    else
        Makers().erase(type);
}

void ClearSequenceMakers()
{
    Makers().clear();
}

bool HasSequenceMaker(int type)
{
    return Makers().count(type) != 0;
}

CGameSequence* CreateSequence(int type, const SequenceArgs& args)
{
    const auto found = Makers().find(type);
    return found != Makers().end() ? found->second(args) : nullptr;
}

CSoundControl* GetScreenSound()
{
    // Made on first call and kept until the process ends, so callers may keep the pointer it
    // gives.
    static CSoundControl silent;
    return ScreenSound() != nullptr ? ScreenSound() : &silent;
}

void SetScreenSound(CSoundControl* pSound)
{
    ScreenSound() = pSound;
}

} // namespace Marevane
