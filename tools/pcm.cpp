#include "tools/pcm.h"

#include <cmath>

namespace render {

IntegerScale::IntegerScale(int bits) : top(std::ldexp(1.0, bits - 1)) {}

std::int32_t IntegerScale::convert(float x, std::int64_t& clips, std::int64_t& nans) const {
    // Exact: a float times a power of two. Adding and taking away 1.5 * 2^52
    // then rounds it to a whole number, to even on ties, as nearbyint does,
    // wherever that matters (below 2^51; anything larger is clipped),
    // without a library call per sample.
    constexpr double magic = 6755399441055744.0;
    double q = (static_cast<double>(x) * top + magic) - magic;
    if (!(q >= -top && q <= top - 1)) {  // rare: beyond the scale, or NaN
        if (q != q) {
            ++nans;
            return 0;
        }
        ++clips;
        q = q > 0 ? top - 1 : -top;
    }
    return static_cast<std::int32_t>(q);
}

PcmCodec::PcmCodec(int b, bool bigEndian) : bits(b), bytes(b / 8), big(bigEndian), scale(b) {}

namespace {

// The loops for one width and byte order, so that the compiler sees fixed
// shifts and stores.
template <int Bytes, bool Big>
void encodeAs(const IntegerScale& scale, const float* in, std::size_t n, unsigned char* p, std::int64_t& clips,
              std::int64_t& nans) {
    for (std::size_t i = 0; i < n; ++i, p += Bytes) {
        const auto v = static_cast<std::uint32_t>(scale.convert(in[i], clips, nans));
        for (int k = 0; k < Bytes; ++k) p[Big ? Bytes - 1 - k : k] = static_cast<unsigned char>(v >> (8 * k));
    }
}

template <int Bytes, bool Big>
void decodeAs(const unsigned char* in, std::size_t n, float* out) {
    constexpr int unused = 32 - 8 * Bytes;
    const float step = static_cast<float>(std::ldexp(1.0, -(8 * Bytes - 1)));
    for (std::size_t i = 0; i < n; ++i, in += Bytes) {
        std::uint32_t v = 0;
        for (int k = 0; k < Bytes; ++k) v |= static_cast<std::uint32_t>(in[Big ? Bytes - 1 - k : k]) << (8 * k);
        // Sign-extended from its top bit: left-aligned in 32 bits, then
        // shifted back (arithmetically, on every compiler in use here).
        const std::int32_t s = static_cast<std::int32_t>(v << unused) >> unused;
        out[i] = static_cast<float>(s) * step;
    }
}

template <typename F>
void byWidth(int bytes, bool big, F&& f) {
    switch (bytes * 2 + (big ? 1 : 0)) {
        case 4: f.template operator()<2, false>(); break;
        case 5: f.template operator()<2, true>(); break;
        case 6: f.template operator()<3, false>(); break;
        case 7: f.template operator()<3, true>(); break;
        case 8: f.template operator()<4, false>(); break;
        default: f.template operator()<4, true>(); break;
    }
}

}  // namespace

void PcmCodec::encode(const float* in, std::size_t n, std::vector<unsigned char>& out, std::int64_t& clips,
                      std::int64_t& nans) const {
    out.resize(n * static_cast<std::size_t>(bytes));
    byWidth(bytes, big, [&]<int B, bool Big>() { encodeAs<B, Big>(scale, in, n, out.data(), clips, nans); });
}

void PcmCodec::decode(const unsigned char* in, std::size_t n, float* out) const {
    byWidth(bytes, big, [&]<int B, bool Big>() { decodeAs<B, Big>(in, n, out); });
}

}  // namespace render
