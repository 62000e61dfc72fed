#include "tools/formats.h"

#include <sndfile.h>

namespace render {

namespace {

struct Named {
    const char* name;
    int format;
};

const Named names[] = {
    {"wav-float", SF_FORMAT_WAV | SF_FORMAT_FLOAT}, {"wav-16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"wav-24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},   {"aiff-float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    {"aiff-16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}, {"aiff-24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
    {"flac-16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}, {"flac-24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},      {"caf-float", SF_FORMAT_CAF | SF_FORMAT_FLOAT},
    {"w64-float", SF_FORMAT_W64 | SF_FORMAT_FLOAT}, {"rf64-float", SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
};

// Each extension's format; the first one of a container is its own.
const Named extensions[] = {
    {".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},    {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    {".aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24}, {".aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
    {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},   {".caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT},
    {".w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT},    {".rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
};

// Whether this build of libsndfile writes the format at all.
bool available(int format) {
    SF_INFO info{};
    info.format = format;
    info.channels = 1;
    info.samplerate = 48000;
    return sf_format_check(&info) != 0;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

int container(int format) {
    int c = format & SF_FORMAT_TYPEMASK;
    return c == SF_FORMAT_WAVEX ? SF_FORMAT_WAV : c;
}

}  // namespace

bool formatByName(const std::string& name, int inputFormat, int& format, std::string& error) {
    if (name == "input") {
        format = inputFormat;
        return true;
    }
    std::string known;
    for (const Named& n : names) {
        if (!available(n.format)) continue;
        if (name == n.name) {
            format = n.format;
            return true;
        }
        known += std::string(known.empty() ? "" : ", ") + n.name;
    }
    error = "--format: unknown format \"" + name + "\" (known: " + known + ", input)";
    return false;
}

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

std::string extensionOf(int format) {
    for (const Named& e : extensions)
        if (container(e.format) == container(format)) return e.name;
    return "";
}

std::string extensionOfPath(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= base) return "";
    return path.substr(dot);
}

bool isIntegerFormat(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS: return false;
        default: return true;
    }
}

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
    return container(format) == SF_FORMAT_WAV && (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
}

}  // namespace render
