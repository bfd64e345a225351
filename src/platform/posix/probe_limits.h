// probe_limits.h: where the posix pointer probes change how they answer.
#pragma once

#include <cstddef>

namespace wxplatform {
// A probe of at most this many pages touches one byte of each; a longer range is answered from
// /proc/self/maps in one pass (1 MiB of 4 KiB pages, past which touching costs more than the maps).
constexpr size_t kProbeTouchPages = 256;
}  // namespace wxplatform
