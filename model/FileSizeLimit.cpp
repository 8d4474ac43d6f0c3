/*
 * Sets SIGXFSZ to SIG_IGN for the whole process, until something sets it again.
 */
#include "model/FileSizeLimit.h"

#include <csignal>

namespace Marevane {

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace Marevane
