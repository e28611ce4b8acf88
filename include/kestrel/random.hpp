// Random numbers: the process's one source of pseudo-random numbers.
//
// The source is seeded once per process from the system's entropy, at its first use, so
// two processes draw different sequences. It is meant for names and choices that should
// differ from run to run (aliases, temporary names), not for secrets. Not thread-safe: the
// library runs on one thread.
#pragma once

namespace kestrel {

// A real number drawn evenly from `from` (included) to `to` (excluded). Gives `from` when
// `to` is not above it.
double RandomNumber(double from, double to);

}  // namespace kestrel
