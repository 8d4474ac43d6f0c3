// What a scene asks of its sequence (the player's choice on a screen), and
// how the sequence manager tells a screen it is shown.
#pragma once

#include "model/Types.h"

namespace Marevane {

namespace ScreenCode {
enum Code : MessageCode {
    SystemConfig = 13,    // open the system settings
    Next = 26,            // go on to the next screen
    Previous = 27,        // go back to the previous screen
    Replay = 28,          // play the battle again
    Exit = 29,            // leave to the title
    Forward = 30,         // on to the next arcade stage, or the next page of a detail
    Backward = 31,        // back to the previous page of a detail
    Applied = 32,         // the settings were applied
    Back = 33,            // close the screen and go back
    NewSequence = 34,     // a sequence is shown for the first time
    KnownSequence = 35,   // a sequence is shown again
    SettingsChanged = 55, // the settings changed; screens reload them
};
} // namespace ScreenCode

} // namespace Marevane
