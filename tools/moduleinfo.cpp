// sweepcomb-moduleinfo BUNDLE [OUT]
//
// Writes the bundle's Contents/Resources/moduleinfo.json (or OUT) from the
// answers of the module's own factory, so that hosts that read the file list
// the classes without loading the binary and can never disagree with it.
// The module is loaded through its exports as a host loads it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/module_loader.h"

namespace {

using namespace vst3;

// Converts to UTF-8, stopping at a zero or after max units, so a field without a terminator is not
// overrun. 0xE9 becomes the two bytes C3 A9.
std::string fromUtf16(const char16* s, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < max && s[i] != 0; ++i) {
        uint32 c = s[i];
        // A high surrogate followed by a low one forms a single character, and the bound on i + 1
        // keeps the look ahead inside the field. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600, and the extra step of i skips the second half.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < max && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32(s[i + 1]) - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// strnlen stops at max, so a field filled to its last byte is read correctly without a terminator.
std::string fromChar8(const char8* s, std::size_t max) { return std::string(s, strnlen(s, max)); }

std::string jsonQuoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// The text of a class ID is its four words, each as 8 upper-case hex digits,
// whatever the platform's byte order of the 16 bytes.
std::string cidText(const TUID cid) {
    const auto* b = reinterpret_cast<const unsigned char*>(cid);
    uint32 w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = uint32(b[4 * i]) << 24 | uint32(b[4 * i + 1]) << 16 | uint32(b[4 * i + 2]) << 8 | b[4 * i + 3];
#if defined(_WIN32)
    // On Windows the ID is laid out as a GUID, whose first 4-byte field and next two 2-byte fields
    // are little-endian. Bytes 01 02 03 04 there read as 04030201, and 05 06 07 08 as 06050807.
    // The last eight bytes are in plain order on every platform.
    w[0] = uint32(b[0]) | uint32(b[1]) << 8 | uint32(b[2]) << 16 | uint32(b[3]) << 24;
    w[1] = (uint32(b[4]) | uint32(b[5]) << 8) << 16 | (uint32(b[6]) | uint32(b[7]) << 8);
#endif
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X%08X%08X%08X", unsigned(w[0]), unsigned(w[1]), unsigned(w[2]), unsigned(w[3]));
    return buf;
}

// The common form of the three generations of class description. readClass fills it by position,
// so the order of the fields must match its initializer lists.
struct ClassText {
    std::string cid, category, name, vendor, version, sdkVersion, subCategories;
    int32 cardinality = 0;
    uint32 classFlags = 0;
};

// Asks for the newest description the factory supports: Unicode, then version 2, then the first.
// The flags must come from hasInterface, because an older factory's function table does not reach
// as far as the newer calls. The numbers passed to the converters are the lengths of the fields.
// On failure c is left as it was.
bool readClass(IPluginFactory3* f, bool hasV2, bool hasV3, int32 index, const std::string& factoryVendor,
               ClassText& c) {
    const auto* v = f->vtbl;
    if (hasV3) {
        PClassInfoW w{};
        if (v->getClassInfoUnicode(f, index, &w) != kResultOk) return false;
        c = {cidText(w.cid),
             fromChar8(w.category, 32),
             fromUtf16(w.name, 64),
             fromUtf16(w.vendor, 64),
             fromUtf16(w.version, 64),
             fromUtf16(w.sdkVersion, 64),
             fromChar8(w.subCategories, 128),
             w.cardinality,
             w.classFlags};
    } else if (hasV2) {
        PClassInfo2 i{};
        if (v->getClassInfo2(f, index, &i) != kResultOk) return false;
        c = {cidText(i.cid),
             fromChar8(i.category, 32),
             fromChar8(i.name, 64),
             fromChar8(i.vendor, 64),
             fromChar8(i.version, 64),
             fromChar8(i.sdkVersion, 64),
             fromChar8(i.subCategories, 128),
             i.cardinality,
             i.classFlags};
    } else {
        PClassInfo i{};
        if (v->getClassInfo(f, index, &i) != kResultOk) return false;
        // The first generation has no vendor, version, SDK version, subcategories or flags, so
        // these stay empty or 0. The vendor is then filled in below.
        c = {cidText(i.cid), fromChar8(i.category, 32), fromChar8(i.name, 64), "", "", "", "", i.cardinality, 0};
    }
    // An empty class vendor stands for the factory's, as hosts read it.
    if (c.vendor.empty()) c.vendor = factoryVendor;
    return true;
}

// Only the answer is wanted, so the reference that a successful query adds is released at once.
// Success with a null object counts as no.
bool hasInterface(IPluginFactory3* f, const Uid& iid) {
    void* obj = nullptr;
    if (f->vtbl->queryInterface(f, reinterpret_cast<const char*>(iid.bytes), &obj) != kResultOk || obj == nullptr)
        return false;
    f->vtbl->release(obj);
    return true;
}

// The bundle's folder name without its suffix: "/x/sweepcomb.vst3/" gives "sweepcomb". Trailing
// slashes go first, or the part after the last one would be empty. A name that is nothing but
// ".vst3" is kept.
std::string moduleName(const std::string& bundle) {
    std::string b = bundle;
    while (b.size() > 1 && b.back() == '/') b.pop_back();
    std::size_t slash = b.find_last_of("/\\");
    std::string name = slash == std::string::npos ? b : b.substr(slash + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);
    return name;
}

}  // namespace

// Loads the module, collects every class, composes the JSON in memory and only then touches the
// disk. Wrong usage exits with 2, any later failure with 1.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: sweepcomb-moduleinfo BUNDLE [OUT]\n");
        return 2;
    }
    const std::string bundle = argv[1];
    const std::string out = argc == 3 ? argv[2] : bundle + "/Contents/Resources/moduleinfo.json";

    std::string error;
    // Stays in scope until main returns, since f points into the loaded module.
    auto module = host::Module::load(bundle, error);
    if (!module) {
        std::fprintf(stderr, "sweepcomb-moduleinfo: %s\n", error.c_str());
        return 1;
    }
    IPluginFactory3* f = module->factory();
    PFactoryInfo fi{};
    if (f->vtbl->getFactoryInfo(f, &fi) != kResultOk) {
        std::fprintf(stderr, "sweepcomb-moduleinfo: getFactoryInfo failed\n");
        return 1;
    }
    const bool hasV2 = hasInterface(f, Steinberg_IPluginFactory2_iid);
    const bool hasV3 = hasInterface(f, Steinberg_IPluginFactory3_iid);
    const std::string vendor = fromChar8(fi.vendor, 64);

    std::string json;
    // Holds the first version that is not empty until an audio effect class replaces it.
    std::string version;
    std::string classes;
    const int32 n = f->vtbl->countClasses(f);
    // One class that cannot be described ends the run, so the file never lists only part of the
    // factory.
    for (int32 i = 0; i < n; ++i) {
        ClassText c;
        if (!readClass(f, hasV2, hasV3, i, vendor, c)) {
            std::fprintf(stderr, "sweepcomb-moduleinfo: class %d has no description\n", int(i));
            return 1;
        }
        // The module's version is its audio effect's.
        if (version.empty() || c.category == "Audio Module Class") version = c.version;
        classes += "    {\n";
        classes += "      \"CID\": " + jsonQuoted(c.cid) + ",\n";
        classes += "      \"Category\": " + jsonQuoted(c.category) + ",\n";
        classes += "      \"Name\": " + jsonQuoted(c.name) + ",\n";
        classes += "      \"Vendor\": " + jsonQuoted(c.vendor) + ",\n";
        classes += "      \"Version\": " + jsonQuoted(c.version) + ",\n";
        classes += "      \"SDKVersion\": " + jsonQuoted(c.sdkVersion) + ",\n";
        // An empty list is left out altogether rather than written as one empty string.
        if (!c.subCategories.empty()) {
            classes += "      \"Sub Categories\": [";
            std::size_t start = 0;
            // Splits at the bars: "Fx|Filter" finds a bar at 2 and takes "Fx", then starts at 3,
            // finds none and takes the rest. With no bar the length is far too large, and substr
            // cuts it to the end of the string.
            for (bool first = true;; first = false) {
                std::size_t bar = c.subCategories.find('|', start);
                classes += (first ? "" : ", ") + jsonQuoted(c.subCategories.substr(start, bar - start));
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
            classes += "],\n";
        }
        classes += "      \"Class Flags\": " + std::to_string(c.classFlags) + ",\n";
        classes += "      \"Cardinality\": " + std::to_string(c.cardinality) + "\n";
        // JSON allows no comma after the last element, so the last class closes without one.
        classes += i + 1 < n ? "    },\n" : "    }\n";
    }

    // Gives the bare words true and false, which go into the JSON without quotes.
    auto flag = [&](int32 bit) { return (fi.flags & bit) != 0 ? "true" : "false"; };
    json += "{\n";
    json += "  \"Name\": " + jsonQuoted(moduleName(bundle)) + ",\n";
    json += "  \"Version\": " + jsonQuoted(version) + ",\n";
    json += "  \"Factory Info\": {\n";
    json += "    \"Vendor\": " + jsonQuoted(vendor) + ",\n";
    json += "    \"URL\": " + jsonQuoted(fromChar8(fi.url, 256)) + ",\n";
    json += "    \"E-Mail\": " + jsonQuoted(fromChar8(fi.email, 128)) + ",\n";
    json += "    \"Flags\": {\n";
    json += std::string("      \"Unicode\": ") + flag(PFactoryInfo::kUnicode) + ",\n";
    json += std::string("      \"Classes Discardable\": ") + flag(PFactoryInfo::kClassesDiscardable) + ",\n";
    json += std::string("      \"Component Non Discardable\": ") + flag(PFactoryInfo::kComponentNonDiscardable) + "\n";
    json += "    }\n";
    json += "  },\n";
    json += "  \"Classes\": [\n" + classes + "  ]\n";
    json += "}\n";

    // Written beside the target and renamed, so a failed run leaves no half file.
    const std::string tmp = out + ".tmp";
    std::FILE* file = std::fopen(tmp.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(json.data(), 1, json.size(), file) == json.size();
    // fclose writes out what is still buffered, so a full disk may show only here. It is called
    // even after a short write, to release the file.
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "sweepcomb-moduleinfo: cannot write %s\n", tmp.c_str());
        std::remove(tmp.c_str());
        return 1;
    }
    // std::filesystem's rename replaces an existing file on Windows too,
    // where the C library's refuses to: the file of the last build is there.
    std::error_code renamed;
    // The temporary file lies in the target's own folder, so the rename need not cross file
    // systems. Errors come back in the code instead of as an exception.
    std::filesystem::rename(tmp, out, renamed);
    if (renamed) {
        std::fprintf(stderr, "sweepcomb-moduleinfo: cannot rename %s to %s\n", tmp.c_str(), out.c_str());
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
