#include "tools/audio_io.h"

#include <sndfile.h>

#include <cstring>

namespace render {

namespace {

// More channels than this is not a file we want to open.
constexpr int maxChannels = 64;

class FileSource : public Source {
public:
    FileSource(SNDFILE* f, const SF_INFO& i, std::string p) : file(f), info(i), path(std::move(p)) {}
    ~FileSource() override { sf_close(file); }
    int channels() const override { return info.channels; }
    double sampleRate() const override { return info.samplerate; }
    std::int64_t frames() const override { return info.frames == SF_COUNT_MAX ? -1 : info.frames; }
    std::int64_t read(float* out, std::int64_t n, std::string& error) override {
        sf_count_t got = sf_readf_float(file, out, n);
        if (got < 0 || (got < n && sf_error(file) != SF_ERR_NO_ERROR)) {
            error = "cannot read " + path + ": " + sf_strerror(file);
            return -1;
        }
        return got;
    }

private:
    SNDFILE* file;
    SF_INFO info;
    std::string path;
};

struct Named {
    const char* name;
    int format;
};

const Named formats[] = {
    {"wav-float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},   {"wav-16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"wav-24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},     {"aiff-float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    {"aiff-16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},   {"aiff-24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
    {"flac-16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},   {"flac-24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
};

}  // namespace

std::unique_ptr<Source> openInputFile(const std::string& path, int& format, std::string& error) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.channels > maxChannels || info.samplerate < 1000 || info.samplerate > 768000) {
        error = "cannot read " + path + ": unsupported layout (" + std::to_string(info.channels) + " channels at " +
                std::to_string(info.samplerate) + " Hz)";
        sf_close(f);
        return nullptr;
    }
    format = info.format;
    return std::make_unique<FileSource>(f, info, path);
}

bool outputFormat(const std::string& name, int inputFormat, int& format, std::string& error) {
    if (name == "input") {
        format = inputFormat;
        return true;
    }
    for (const Named& n : formats) {
        if (name == n.name) {
            format = n.format;
            return true;
        }
    }
    error = "--format: unknown format \"" + name + "\" (see --help)";
    return false;
}

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, int format, int channels, double sampleRate,
                                               std::string& error) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = static_cast<int>(sampleRate);
    if (!sf_format_check(&info)) {
        error = "cannot write " + path + ": the format cannot hold " + std::to_string(channels) + " channels at " +
                std::to_string(info.samplerate) + " Hz";
        return nullptr;
    }
    std::unique_ptr<OutputFile> out(new OutputFile());
    out->temp = std::make_unique<TempFile>(path, error);
    if (out->temp->fd() < 0) return nullptr;
    out->file = sf_open_fd(out->temp->fd(), SFM_WRITE, &info, SF_TRUE);
    if (out->file == nullptr) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    out->temp->released();
    // Integer formats clip instead of wrapping around.
    sf_command(out->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return out;
}

OutputFile::~OutputFile() {
    if (file != nullptr) sf_close(file);
}

bool OutputFile::write(const float* frames, std::int64_t n, std::string& error) {
    if (sf_writef_float(file, frames, n) != n) {
        error = "cannot write " + temp->target() + ": " + sf_strerror(file);
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& error) {
    int rc = sf_close(file);
    file = nullptr;
    if (rc != 0) {
        error = "cannot write " + temp->target() + ": " + sf_error_number(rc);
        return false;
    }
    return temp->commit(error);
}

}  // namespace render
