#pragma once

#include <cstdint>

#include "facts/FileFacts.h"
#include "reader/AviHeaderReader.h"

namespace kelvara::facts {

// Every byte the file class fetches for one inspection, the header walk's included, stays
// within this: the depth walk reads nothing that would take the total past it.
inline constexpr std::uint64_t kHeaderByteBudget = 16 * 1024;

// "AVIX" segments followed at most. A segment holds up to 4 GiB and writers close one at about
// 1 GiB, so 1024 segments describe a file of a terabyte or more; past that the count is left
// open rather than read on, one read per segment.
inline constexpr std::uint32_t kMaxRiffSegments = 1024;

// Chunks looked at on the top level between "hdrl" and "movi" (INFO, JUNK, vendor lists).
inline constexpr std::uint32_t kMaxTopLevelChunks = 64;

// Text of one tag, name or date that is kept; a longer one is cut.
inline constexpr std::uint32_t kMaxTextBytes = 1024;

// Reads what the report's walk passes over, after ReadStreamHeaders succeeded: the chunks of
// "hdrl" (odml, each strl's strn, indx, vprp and strd, IDIT), the top level up to "movi" (INFO,
// IDIT), the chunk header after "movi" (idx1) and the chain of RIFF "AVIX" chunks. Every read
// lies inside its chunk and the file; a damaged chunk leaves its fact absent. Never throws for
// what the file does: a failed read ends the walk with the facts found so far.
DepthFacts WalkDepth(AviHeaderReader& reader);

}  // namespace kelvara::facts
