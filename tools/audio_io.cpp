/*
 * Reads audio for the render loop as interleaved floats and writes rendered floats back out. On
 * the way in, openInput turns a path or standard input into a descriptor, has libsndfile open it,
 * checks the layout and hands it all to a FileSource, which owns it from then on. On the way out,
 * OutputFile::create settles the route that write then follows: FloatWavWriter for float WAV,
 * integers converted here, or floats passed to libsndfile. Both directions share rawCodec, which
 * has PcmCodec convert PCM samples in place of libsndfile. An output is complete only after
 * commit, called once after the last write.
 */
#include "tools/audio_io.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/buffered_file.h"
#include "tools/formats.h"
#include "tools/header_frames.h"
#include "tools/pcm.h"
#include "tools/render.h"
#include "tools/wav_float.h"

namespace render {

namespace {

// More channels than this is not a file we want to open.
constexpr int maxChannels = 64;

// Whether libsndfile takes the format's samples as raw bytes that PcmCodec
// writes and reads (signed 16, 24 or 32-bit PCM in an uncompressed
// container), and in which byte order.
bool rawPcm(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_AIFF:
        case SF_FORMAT_W64:
        case SF_FORMAT_RF64:
        case SF_FORMAT_CAF: break;
        default: return false;
    }
    // The container alone does not decide: a float or ADPCM WAV passes the switch above and is
    // turned down here.
    const int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_PCM_16 || sub == SF_FORMAT_PCM_24 || sub == SF_FORMAT_PCM_32;
}

// Null means that libsndfile has to convert the samples itself. The byte order comes from
// combining the host's order with libsndfile's answer on swapping: on a little-endian host a
// big-endian AIFF needs a swap, so big is false != true, which is true; a little-endian WAV needs
// none, and big is false.
std::unique_ptr<PcmCodec> rawCodec(SNDFILE* f, int format) {
    if (!rawPcm(format)) return nullptr;
    const bool swap = sf_command(f, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
    const bool big = (std::endian::native == std::endian::big) != swap;
    return std::make_unique<PcmCodec>(pcmBits(format), big);
}

// Owns the descriptor, the buffer and the libsndfile handle of one open input. It counts the
// frames it hands out, so that damage() can compare them with the length the header gave.
class FileSource : public Source {
public:
    FileSource(int descriptor, std::unique_ptr<BufferedFile> b, SNDFILE* f, const SF_INFO& i, std::string n,
               std::int64_t header)
        : fd(descriptor),
          buffered(std::move(b)),
          file(f),
          info(i),
          name(std::move(n)),
          announced(header),
          pcm(rawCodec(f, i.format)) {}
    ~FileSource() override {
        // The handle reads through buffered, which reads from fd, so it is closed first. buffered
        // itself is still alive here, because members are destroyed after this body.
        sf_close(file);
        close(fd);
    }
    int channels() const override { return info.channels; }
    double sampleRate() const override { return info.samplerate; }
    // SF_COUNT_MAX is libsndfile's way of saying that the length is unknown.
    std::int64_t frames() const override { return info.frames == SF_COUNT_MAX ? -1 : info.frames; }
    std::int64_t read(float* out, std::int64_t n) override {
        if (ended) return 0;
        sf_count_t got = pcm ? readRaw(out, n) : sf_readf_float(file, out, n);
        if (got < 0) got = 0;
        // Only a short read is checked for an error. The frames that did arrive are still returned
        // and counted; ended then makes the next call return 0 without touching the file again.
        if (got < n && sf_error(file) != SF_ERR_NO_ERROR) {
            readError = sf_strerror(file);
            if (readError.rfind("Error : ", 0) == 0) readError.erase(0, 8);  // libsndfile's own prefix
        }
        done += got;
        if (got == 0 || !readError.empty()) ended = true;
        return got;
    }
    std::string damage() const override {
        // A file cut short can end without any read error, so the count is compared too: 48000
        // announced and 47000 read is damage. With no announced length, only a read error counts.
        if (readError.empty() && (announced < 0 || done >= announced)) return {};
        std::string text = name + ": damaged or truncated: ";
        text += announced >= 0 ? "header says " + std::to_string(announced) + " frames, read " + std::to_string(done)
                               : "read " + std::to_string(done) + " frames";
        if (!readError.empty()) text += " (" + readError + ")";
        return text;
    }

private:
    // Reads whole frames as bytes and decodes them into out. For 24-bit stereo a frame is 2 * 3 =
    // 6 bytes, so 1024 frames ask for 6144 bytes; the division turns the byte count back into
    // frames and drops an incomplete one.
    sf_count_t readRaw(float* out, std::int64_t n) {
        const auto frameBytes = static_cast<sf_count_t>(info.channels * pcm->bytesPerSample());
        raw.resize(static_cast<std::size_t>(n * frameBytes));
        const sf_count_t got = sf_read_raw(file, raw.data(), n * frameBytes) / frameBytes;
        pcm->decode(raw.data(), static_cast<std::size_t>(got * info.channels), out);
        return got;
    }

    int fd;
    // libsndfile holds a plain pointer to this object, so it lives on the heap, where moving the
    // unique_ptr leaves its address unchanged.
    std::unique_ptr<BufferedFile> buffered;
    SNDFILE* file;
    SF_INFO info;
    std::string name;
    std::int64_t announced;  // what the header says, -1 when it does not say
    std::int64_t done = 0;
    bool ended = false;
    std::string readError;
    std::unique_ptr<PcmCodec> pcm;  // libsndfile's raw bytes decoded here, where it can
    // Kept between reads so that its memory is reused.
    std::vector<unsigned char> raw;
};

// Standard input as a file libsndfile can seek in: itself when it is one
// (a redirect), else its bytes copied to a temporary file that has no name,
// so nothing is left behind however the run ends.
int standardInputFile(std::string& error) {
    struct stat st {};
    // A duplicate, so that FileSource can close its descriptor without closing standard input. The
    // 3 keeps it clear of the three standard descriptors.
    if (fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (isatty(STDIN_FILENO)) {
        error = "standard input is a terminal; pipe audio into it or name a file";
        return -1;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    // Where the system or the file system has no O_TMPFILE, a named file is made instead and
    // unlinked at once; its data lives on for as long as the descriptor is open.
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
        // Tested before each read, and again after a read broken off by a signal (EINTR), so that
        // an interrupt ends the wait for a slow pipe.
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
    // The copying left the offset at the end of the file; reading has to begin at its start.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

}  // namespace

// The descriptor belongs to this function until FileSource takes it over, so each failure after it
// is opened closes it. format is set only once the layout has been accepted.
std::unique_ptr<Source> openInput(const std::string& path, int& format, std::string& error) {
    const std::string name = displayName(path, "standard input");
    int fd = -1;
    if (isStandardStream(path)) {
        fd = standardInputFile(error);
        if (fd < 0) return nullptr;
    } else {
        struct stat st {};
        // Opening a folder read-only succeeds on POSIX systems, so it is caught here, where the
        // message can say what is wrong.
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
    auto buffered = std::make_unique<BufferedFile>(fd);
    SNDFILE* f = sf_open_virtual(BufferedFile::io(), SFM_READ, &info, buffered.get());
    if (f == nullptr) {
        // With no handle to ask, sf_strerror(nullptr) gives the reason for the last failed open.
        error = "cannot read " + name + ": " + sf_strerror(nullptr);
        close(fd);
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
        close(fd);
        return nullptr;
    }
    format = info.format;
    std::int64_t header = announcedFrames(fd);
    // Without a length from announcedFrames, libsndfile's own count serves. If that is unknown
    // too, header stays negative and damage() has no length to compare with.
    if (header < 0 && info.frames != SF_COUNT_MAX) header = info.frames;
    return std::make_unique<FileSource>(fd, std::move(buffered), f, info, name, header);
}

// The format is checked before TempFile is made, so a plan that cannot be written creates no file.
// Null is returned on failure, and what was opened by then is released by the members of out.
std::unique_ptr<OutputFile> OutputFile::create(const OutputPlan& plan, std::string& error) {
    const bool stream = isStandardStream(plan.path);
    const std::string name = displayName(plan.path, "standard output");
    SF_INFO info{};
    // The exact length if known, else the upper bound, since the choice of a format with larger
    // size fields has to be made before the header is written.
    info.format = formatForLength(plan.format, plan.channels, plan.frames >= 0 ? plan.frames : plan.maxFrames);
    info.channels = plan.channels;
    info.samplerate = plan.sampleRate;
    if (!sf_format_check(&info)) {
        error = "cannot write " + name + ": the format cannot hold " + std::to_string(plan.channels) + " channels at " +
                std::to_string(plan.sampleRate) + " Hz";
        return nullptr;
    }
    if (stream && !checkStreamable(info.format, error)) {
        error = "cannot write standard output: " + error;
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<OutputFile> out(new OutputFile());
    out->name = name;
    out->written = info.format;
    out->channels = plan.channels;
    int fd = STDOUT_FILENO;
    if (!stream) {
        out->temp = std::make_unique<TempFile>(plan.path, plan.replace, error);
        fd = out->temp->fd();
        if (fd < 0) return nullptr;
    }
    // This route leaves file, buffered and pcm null and bits at 0; write and commit test wav first
    // for that reason.
    if (isFloatWav(info.format)) {
        FloatWavWriter::Layout layout;
        layout.rf64 = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64;
        layout.stream = stream;
        layout.frames = plan.frames;
        out->wav = std::make_unique<FloatWavWriter>(fd, plan.channels, plan.sampleRate, layout);
        if (!out->wav->ok()) {
            error = "cannot write " + name + ": " + std::strerror(errno);
            return nullptr;
        }
        return out;
    }
    // A file through a large buffer; a pipe as it is (libsndfile writes
    // streams front to back), and never closed by libsndfile.
    if (stream) {
        out->file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    } else {
        out->buffered = std::make_unique<BufferedFile>(fd);
        out->file = sf_open_virtual(BufferedFile::io(), SFM_WRITE, &info, out->buffered.get());
    }
    if (out->file == nullptr) {
        error = "cannot write " + name + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    // A PEAK chunk carries a time stamp: the same render should give the same bytes.
    sf_command(out->file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Codecs narrower than their integers (A-law, ADPCM...) take 16 bits.
    if (isIntegerFormat(info.format)) out->bits = pcmBits(info.format) != 0 ? pcmBits(info.format) : 16;
    // bits is set for these formats as well, which sends write to writeInteger; pcm then decides
    // between bytes and integers there.
    if (!stream) out->pcm = rawCodec(out->file, info.format);
    return out;
}

OutputFile::~OutputFile() {
    // Reached with an open handle only when commit did not close it. Closing may still write
    // through buffered, which is destroyed after this body and before temp, being declared later.
    if (file != nullptr) sf_close(file);
}

// Converts n frames to the file's width and adds to the counts of clipped and NaN samples. Both
// branches bring done back to frames, so that one comparison finds a short write.
bool OutputFile::writeInteger(const float* frames, std::int64_t n, std::string& error) {
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
    sf_count_t done = 0;
    if (pcm) {
        pcm->encode(frames, count, raw, clips, nans);
        done = sf_write_raw(file, raw.data(), static_cast<sf_count_t>(raw.size())) / (channels * pcm->bytesPerSample());
    } else {
        // Left-aligned in 32 bits, as libsndfile takes integers.
        scratch.resize(count);
        const IntegerScale scale(bits);
        // For 16 bits the factor is 1 << 16 = 65536, which takes 32767 to 2147418112; for 24 bits
        // it is 256. Multiplying also works for negative samples, where a left shift was undefined
        // before C++20.
        const int shift = 1 << (32 - bits);
        for (std::size_t i = 0; i < count; ++i) scratch[i] = scale.convert(frames[i], clips, nans) * shift;
        done = sf_writef_int(file, scratch.data(), n);
    }
    if (done != n) {
        error = writeError();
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
        error = writeError();
        return false;
    }
    return true;
}

// Flushing the buffer shows who failed: if the flush fails, why holds its reason; if it succeeds,
// or there is no buffer, libsndfile is asked.
std::string OutputFile::writeError() {
    // The system's reason, when it was the file that refused.
    std::string why;
    if (!buffered || buffered->flush(why)) why = sf_strerror(file);
    return "cannot write " + name + ": " + why;
}

// The order matters: the writer finishes the file, the buffer is flushed, and only then does temp
// put it under its final name, so a failure on the way never reaches that step. Standard output
// has no temp and is done once written.
Commit OutputFile::commit(std::string& error) {
    if (wav) {
        if (!wav->finish(error)) {
            error = "cannot write " + name + ": " + error;
            return Commit::failed;
        }
    } else {
        int rc = sf_close(file);
        // sf_close frees the handle even when it reports an error, so the destructor must not see
        // it again, and the message comes from the returned code.
        file = nullptr;
        if (rc != 0) {
            error = "cannot write " + name + ": " + sf_error_number(rc);
            return Commit::failed;
        }
        if (buffered && !buffered->flush(error)) {
            error = "cannot write " + name + ": " + error;
            return Commit::failed;
        }
    }
    return temp ? temp->commit(error) : Commit::written;
}

}  // namespace render
