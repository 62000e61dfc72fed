#include "tools/audio_io.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/formats.h"
#include "tools/header_frames.h"
#include "tools/render.h"
#include "tools/wav_float.h"

namespace render {

namespace {

// More channels than this is not a file we want to open.
constexpr int maxChannels = 64;

class FileSource : public Source {
public:
    FileSource(SNDFILE* f, const SF_INFO& i, std::string n, std::int64_t header)
        : file(f), info(i), name(std::move(n)), announced(header) {}
    ~FileSource() override { sf_close(file); }
    int channels() const override { return info.channels; }
    double sampleRate() const override { return info.samplerate; }
    std::int64_t frames() const override { return info.frames == SF_COUNT_MAX ? -1 : info.frames; }
    std::int64_t read(float* out, std::int64_t n) override {
        if (ended) return 0;
        sf_count_t got = sf_readf_float(file, out, n);
        if (got < 0) got = 0;
        if (got < n && sf_error(file) != SF_ERR_NO_ERROR) {
            readError = sf_strerror(file);
            if (readError.rfind("Error : ", 0) == 0) readError.erase(0, 8);  // libsndfile's own prefix
        }
        done += got;
        if (got == 0 || !readError.empty()) ended = true;
        return got;
    }
    std::string damage() const override {
        if (readError.empty() && (announced < 0 || done >= announced)) return {};
        std::string text = name + ": damaged or truncated: ";
        text += announced >= 0 ? "header says " + std::to_string(announced) + " frames, read " + std::to_string(done)
                               : "read " + std::to_string(done) + " frames";
        if (!readError.empty()) text += " (" + readError + ")";
        return text;
    }

private:
    SNDFILE* file;
    SF_INFO info;
    std::string name;
    std::int64_t announced;  // what the header says, -1 when it does not say
    std::int64_t done = 0;
    bool ended = false;
    std::string readError;
};

// Standard input as a file libsndfile can seek in: itself when it is one
// (a redirect), else its bytes copied to a temporary file that has no name,
// so nothing is left behind however the run ends.
int standardInputFile(std::string& error) {
    struct stat st {};
    if (fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (isatty(STDIN_FILENO)) {
        error = "standard input is a terminal; pipe audio into it or name a file";
        return -1;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = dir + "/.sweepcomb-render-stdin-XXXXXX";
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) unlink(name.c_str());
    }
    if (fd < 0) {
        error = "cannot keep standard input in " + dir + ": " + std::strerror(errno);
        return -1;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        if (renderStop != 0) {
            error = "interrupted while reading standard input";
            close(fd);
            return -1;
        }
        ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        std::string why;
        if (n < 0 || !writeAll(fd, buffer.data(), static_cast<std::size_t>(n), why)) {
            error = n < 0 ? "cannot read standard input: " + std::string(std::strerror(errno))
                          : "cannot keep standard input in " + dir + ": " + why;
            close(fd);
            return -1;
        }
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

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

std::unique_ptr<Source> openInput(const std::string& path, int& format, std::string& error) {
    const std::string name = displayName(path, "standard input");
    int fd = -1;
    if (isStandardStream(path)) {
        fd = standardInputFile(error);
        if (fd < 0) return nullptr;
    } else {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            error = "cannot read " + path + ": it is a folder";
            return nullptr;
        }
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return nullptr;
        }
    }
    SF_INFO info{};
    // libsndfile owns the descriptor from here on, and closes it on failure too.
    SNDFILE* f = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (f == nullptr) {
        error = "cannot read " + name + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    std::string why;
    if (info.channels < 1 || info.channels > maxChannels)
        why = std::to_string(info.channels) + " channels; the renderer takes 1 to " + std::to_string(maxChannels);
    else if (info.samplerate < minSampleRate || info.samplerate > maxSampleRate)
        why = "sample rate " + std::to_string(info.samplerate) + " Hz; the renderer takes " +
              std::to_string(minSampleRate) + " to " + std::to_string(maxSampleRate) + " Hz";
    if (!why.empty()) {
        error = "cannot read " + name + ": " + why;
        sf_close(f);
        return nullptr;
    }
    format = info.format;
    std::int64_t header = announcedFrames(fd);
    if (header < 0 && info.frames != SF_COUNT_MAX) header = info.frames;
    return std::make_unique<FileSource>(f, info, name, header);
}

std::unique_ptr<OutputFile> OutputFile::create(const OutputSpec& spec, std::string& error) {
    const bool stream = isStandardStream(spec.path);
    const std::string name = displayName(spec.path, "standard output");
    SF_INFO info{};
    info.format = formatForLength(spec.format, spec.channels, spec.frames >= 0 ? spec.frames : spec.maxFrames);
    info.channels = spec.channels;
    info.samplerate = spec.sampleRate;
    if (!sf_format_check(&info)) {
        error = "cannot write " + name + ": the format cannot hold " + std::to_string(spec.channels) + " channels at " +
                std::to_string(spec.sampleRate) + " Hz";
        return nullptr;
    }
    if (stream && !checkStreamable(info.format, error)) {
        error = "cannot write standard output: " + error;
        return nullptr;
    }
    std::unique_ptr<OutputFile> out(new OutputFile());
    out->name = name;
    out->written = info.format;
    out->channels = spec.channels;
    int fd = STDOUT_FILENO;
    if (!stream) {
        out->temp = std::make_unique<TempFile>(spec.path, spec.replace, error);
        fd = out->temp->fd();
        if (fd < 0) return nullptr;
    }
    if (isFloatWav(info.format)) {
        FloatWavWriter::Layout layout;
        layout.rf64 = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64;
        layout.stream = stream;
        layout.frames = spec.frames;
        out->wav = std::make_unique<FloatWavWriter>(fd, spec.channels, spec.sampleRate, layout);
        if (!out->wav->ok()) {
            error = "cannot write " + name + ": " + std::strerror(errno);
            return nullptr;
        }
        return out;
    }
    // libsndfile closes a file's descriptor, never standard output.
    out->file = sf_open_fd(fd, SFM_WRITE, &info, stream ? SF_FALSE : SF_TRUE);
    if (out->temp) out->temp->released();
    if (out->file == nullptr) {
        error = "cannot write " + name + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    // A PEAK chunk carries a time stamp: the same render should give the same bytes.
    sf_command(out->file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Codecs narrower than their integers (A-law, ADPCM...) take 16 bits.
    if (isIntegerFormat(info.format)) out->bits = pcmBits(info.format) != 0 ? pcmBits(info.format) : 16;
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
        error = "cannot write " + name + ": " + sf_strerror(file);
        return false;
    }
    return true;
}

bool OutputFile::write(const float* frames, std::int64_t n, std::string& error) {
    if (wav) {
        if (wav->write(frames, n, error)) return true;
        error = "cannot write " + name + ": " + error;
        return false;
    }
    if (bits != 0) return writeInteger(frames, n, error);
    if (sf_writef_float(file, frames, n) != n) {
        error = "cannot write " + name + ": " + sf_strerror(file);
        return false;
    }
    return true;
}

Commit OutputFile::commit(std::string& error) {
    if (wav) {
        if (!wav->finish(error)) {
            error = "cannot write " + name + ": " + error;
            return Commit::failed;
        }
    } else {
        int rc = sf_close(file);
        file = nullptr;
        if (rc != 0) {
            error = "cannot write " + name + ": " + sf_error_number(rc);
            return Commit::failed;
        }
    }
    return temp ? temp->commit(error) : Commit::written;
}

}  // namespace render
