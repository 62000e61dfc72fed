// The length an audio file's header announces. libsndfile shortens its own
// count of a WAV or AIFF file to the frames the file holds (and only notes
// the difference in its log), so a file cut short would pass for a short
// file; this reads the count from the header itself.
#pragma once

#include <cstdint>

namespace render {

// Frames the header of the file open on fd announces (read with pread, so
// the file position stays): WAV, WAVEX and RF64 by their data size and
// block align, AIFF and AIFF-C by the frame count of their COMM chunk. -1
// for other containers and for a size written as unknown (a WAV made on a
// pipe).
std::int64_t announcedFrames(int fd);

}  // namespace render
