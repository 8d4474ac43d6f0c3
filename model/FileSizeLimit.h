// Under a limit on file size (RLIMIT_FSIZE, as `ulimit -f` sets), a write
// past it sends the writing process SIGXFSZ, whose default action ends the
// program at once, in the middle of whatever it was saving, without a word.
// Ignored, the write fails with EFBIG ("File too large") instead, and the
// program tells it the way it tells a full disk. Every program of ours that
// writes files calls this first thing in its main. No Qt: the sound tools
// link no Qt.
#pragma once

namespace Marevane {

void IgnoreFileSizeSignal();

} // namespace Marevane
