#include "tools/audio_io.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "tools/formats.h"
#include "tools/wav_float.h"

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

// A sample on a scale of 2^(bits-1): -1 maps to the lowest integer and 1
// lies one step beyond the highest, the way libsndfile reads integers back,
// so an integer input passes through unchanged. Rounded to nearest, even
// on ties; left-aligned in 32 bits, as libsndfile takes integers.
int toInteger(float x, int bits, std::int64_t& clips, std::int64_t& nans) {
    if (std::isnan(x)) {
        ++nans;
        return 0;
    }
    const double scale = std::ldexp(1.0, bits - 1);
    double q = std::nearbyint(static_cast<double>(x) * scale);
    if (q > scale - 1) {
        ++clips;
        q = scale - 1;
    } else if (q < -scale) {
        ++clips;
        q = -scale;
    }
    return static_cast<int>(static_cast<std::int64_t>(q) * (std::int64_t{1} << (32 - bits)));
}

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
    out->channels = channels;
    out->temp = std::make_unique<TempFile>(path, error);
    if (out->temp->fd() < 0) return nullptr;
    if (isFloatWav(format)) {
        out->wav = std::make_unique<FloatWavWriter>(out->temp->fd(), channels, info.samplerate);
        if (!out->wav->ok()) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        return out;
    }
    out->file = sf_open_fd(out->temp->fd(), SFM_WRITE, &info, SF_TRUE);
    if (out->file == nullptr) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    out->temp->released();
    // A PEAK chunk carries a time stamp: the same render should give the same bytes.
    sf_command(out->file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Codecs narrower than their integers (A-law, ADPCM...) take 16 bits.
    if (isIntegerFormat(format)) out->bits = pcmBits(format) != 0 ? pcmBits(format) : 16;
    return out;
}

OutputFile::~OutputFile() {
    if (file != nullptr) sf_close(file);
}

bool OutputFile::writeInteger(const float* frames, std::int64_t n, std::string& error) {
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
    scratch.resize(count);
    for (std::size_t i = 0; i < count; ++i) scratch[i] = toInteger(frames[i], bits, clips, nans);
    if (sf_writef_int(file, scratch.data(), n) != n) {
        error = "cannot write " + temp->target() + ": " + sf_strerror(file);
        return false;
    }
    return true;
}

bool OutputFile::write(const float* frames, std::int64_t n, std::string& error) {
    if (wav) {
        if (wav->write(frames, n, error)) return true;
        error = "cannot write " + temp->target() + ": " + error;
        return false;
    }
    if (bits != 0) return writeInteger(frames, n, error);
    if (sf_writef_float(file, frames, n) != n) {
        error = "cannot write " + temp->target() + ": " + sf_strerror(file);
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (wav) {
        if (!wav->finish(error)) {
            error = "cannot write " + temp->target() + ": " + error;
            return false;
        }
        return temp->commit(error);
    }
    int rc = sf_close(file);
    file = nullptr;
    if (rc != 0) {
        error = "cannot write " + temp->target() + ": " + sf_error_number(rc);
        return false;
    }
    return temp->commit(error);
}

}  // namespace render
