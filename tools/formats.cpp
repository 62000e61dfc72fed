/*
 * Maps between --format names, file extensions and libsndfile format codes, and answers questions
 * about such codes. Two constant tables drive it: one is searched by name, the other by extension,
 * and both also supply the lists in the help and error texts. Those lookups and lists skip rows
 * that libsndfile cannot write in this build, so a message offers only what would be accepted. The
 * code predicates work on the bits of a code: container and subtype are masked apart, and WAVEX is
 * treated as WAV. The test for float WAV feeds both the pipe check and the choice between WAV and
 * RF64.
 */
#include "tools/formats.h"

#include <sndfile.h>

#include "tools/wav_float.h"

namespace render {

namespace {

// One row type serves both tables. The rows found by --format name leave the last field empty,
// since only extensionsText prints it.
struct Named {
    // For an extension this includes the dot and must be lower case, because formatByExtension
    // lowers the path's extension before comparing.
    const char* name;
    int format;
    const char* what;  // for the help: what an extension writes
};

constexpr int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

// The order here is the order in which formatNames and the error texts list them.
const Named names[] = {
    {"wav-float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, ""},   {"wav-16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, ""},
    {"wav-24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, ""},     {"aiff-float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, ""},
    {"aiff-16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, ""},   {"aiff-24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, ""},
    {"flac-16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ""},   {"flac-24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, ""},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, ""},        {"mp3", mp3, ""},
    {"caf-float", SF_FORMAT_CAF | SF_FORMAT_FLOAT, ""},   {"w64-float", SF_FORMAT_W64 | SF_FORMAT_FLOAT, ""},
    {"rf64-float", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, ""},
};

// Each extension's format; the first one of a container is its own.
const Named extensions[] = {
    {".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "float WAV"},
    {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "FLAC 24-bit"},
    {".aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "AIFF 24-bit"},
    {".aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "AIFF 24-bit"},
    {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis"},
    {".mp3", mp3, "MP3"},
    {".caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, "Core Audio float"},
    {".w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, "Wave64 float"},
    {".rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, "RF64 float"},
};

// Whether this build of libsndfile writes the format at all.
bool available(int format) {
    // sf_format_check judges format, channels and sample rate together, so plain mono at 48 kHz is
    // filled in. A yes says nothing about other channel counts or rates.
    SF_INFO info{};
    info.format = format;
    info.channels = 1;
    info.samplerate = 48000;
    return sf_format_check(&info) != 0;
}

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of UTF-8
// characters stay as they are.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Drops the subtype and endian bits. WAVEX folds into WAV so that comparisons treat the two as one
// container.
int container(int format) {
    int c = format & SF_FORMAT_TYPEMASK;
    return c == SF_FORMAT_WAVEX ? SF_FORMAT_WAV : c;
}

// Formats written front to back: our own float WAV and RF64 (sizes in the
// header up front), Ogg and MP3. libsndfile goes back to the header of the
// others at the end; on a pipe it refuses most, and FLAC's rewritten
// header lands at the end of the stream, which sox then cannot read.
bool streams(int format) {
    if (isFloatWav(format)) return true;
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_OGG:
        case SF_FORMAT_MPEG: return true;
        default: return false;
    }
}

}  // namespace

bool formatByName(const std::string& name, int inputFormat, int& format, std::string& error) {
    // The input file's code is passed on as it is, without asking available().
    if (name == "input") {
        format = inputFormat;
        return true;
    }
    for (const Named& n : names) {
        if (name == n.name && available(n.format)) {
            format = n.format;
            return true;
        }
    }
    error = "--format: unknown format \"" + name + "\" (known: " + formatNamesText() + ", input)";
    return false;
}

// The list of known extensions is gathered while searching. It is complete only when nothing
// matched, which is the one case that uses it. On failure format is left unchanged.
bool formatByExtension(const std::string& path, int& format, std::string& error) {
    const std::string ext = lower(extensionOfPath(path));
    std::string known;
    for (const Named& e : extensions) {
        if (!available(e.format)) continue;
        if (ext == e.name) {
            format = e.format;
            return true;
        }
        known += std::string(known.empty() ? "" : " ") + e.name;
    }
    error = "cannot tell the format of " + path + " from its " +
            (ext.empty() ? std::string("name, which has no extension") : "extension " + ext) + " (known: " + known +
            "); name one of those or give --format";
    return false;
}

std::vector<std::string> formatNames() {
    std::vector<std::string> out;
    for (const Named& n : names)
        if (available(n.format)) out.push_back(n.name);
    return out;
}

std::string formatNamesText() {
    std::string text;
    for (const std::string& n : formatNames()) text += (text.empty() ? "" : ", ") + n;
    return text;
}

std::string extensionsText() {
    std::string text;
    const Named* last = nullptr;
    for (const Named& e : extensions) {
        if (!available(e.format)) continue;
        // Two names of one format: ".aiff or .aif AIFF 24-bit".
        if (last != nullptr && last->format == e.format) {
            // Goes back into the entry just written and inserts before the space that precedes its
            // description. With ".aiff AIFF 24-bit", 17 - 11 - 1 = 5, so " or .aif" lands right
            // after ".aiff". This works only for neighbouring rows, so extensions of one format
            // must stay together in the table.
            text.insert(text.size() - std::string(last->what).size() - 1, std::string(" or ") + e.name);
            continue;
        }
        text += text.empty() ? "" : ", ";
        text += e.name;
        text += ' ';
        text += e.what;
        last = &e;
    }
    return text;
}

// The first row of the container wins whatever the subtype: 16-bit AIFF gives ".aiff", not ".aif",
// and WAVEX gives ".wav".
std::string extensionOf(int format) {
    for (const Named& e : extensions)
        if (container(e.format) == container(format)) return e.name;
    return "";
}

std::string extensionOfPath(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    // Where the file name starts. A dot before it belongs to a folder, so "takes.old/one" has no
    // extension, while "a/one.two.flac" gives ".flac".
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= base) return "";
    return path.substr(dot);
}

// Decided by exclusion: a subtype not listed, such as an ADPCM one, counts as integer. A further
// float or lossy subtype has to be added to the cases.
bool isIntegerFormat(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III: return false;
        default: return true;
    }
}

// formatForLength relies on 0 to mean "not integer PCM" and then picks the sample size itself.
int pcmBits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return 8;
        case SF_FORMAT_PCM_16: return 16;
        case SF_FORMAT_PCM_24: return 24;
        case SF_FORMAT_PCM_32: return 32;
        default: return 0;
    }
}

bool isFloatWav(int format) {
    const int c = container(format);
    return (c == SF_FORMAT_WAV || c == SF_FORMAT_RF64) && (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
}

// The message offers names that pass both tests, streaming and available in this build, in table
// order.
bool checkStreamable(int format, std::string& error) {
    if (streams(format)) return true;
    std::string can;
    for (const Named& n : names)
        if (streams(n.format) && available(n.format)) can += (can.empty() ? "" : ", ") + std::string(n.name);
    error =
        "this format cannot be written to standard output, since its header is finished at the end (formats "
        "that can: " +
        can + ")";
    return false;
}

int formatForLength(int format, int channels, std::int64_t frames) {
    // Negative counts must leave here, since the cast to unsigned below would turn -1 into an
    // enormous length.
    if (container(format) != SF_FORMAT_WAV || frames < 0) return format;
    // Bytes per sample; 2 for the codecs, which take at most that.
    const int bits = pcmBits(format);
    const std::uint64_t bytes = bits != 0                                         ? static_cast<std::uint64_t>(bits / 8)
                                : (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT ? 4
                                : (format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE ? 8
                                                                                   : 2;
    // Multiplied in 64 bits, as the product is meant to pass the 32-bit limit. For 16-bit stereo a
    // frame is 4 bytes and the room is 4294967039, so 1073741759 frames stay WAV and one more
    // gives RF64.
    const std::uint64_t data = static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(channels) * bytes;
    // Our float WAV's header is 58 bytes; libsndfile's integer WAV header less than 256.
    const std::uint64_t room = isFloatWav(format) ? FloatWavWriter::maxDataBytes : 0xFFFFFFFFull - 256;
    // Only the subtype is carried over to RF64; endian bits in the given code are dropped.
    return data > room ? SF_FORMAT_RF64 | (format & SF_FORMAT_SUBMASK) : format;
}

}  // namespace render
