// seeds.h: the checked-in inputs of fuzz/corpus/, written from a table of malformed headers.
#pragma once

namespace fuzz {

// Writes every seed as DIR/<family>/<name>.seed; false when a file cannot be written.
bool WriteSeeds(const char* dir);

}  // namespace fuzz
