// The moduleinfo.json written at build time says exactly what the module's
// factory answers, in the form hosts parse (unknown keys are rejected there).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../module/bundle_fixture.h"
#include "host/module_loader.h"

namespace {

// Just enough JSON for this file: objects, arrays, strings, numbers, booleans.
struct Json {
    // Tells which of the fields below holds the value. The others keep their defaults, so a reader
    // checks kind before using b or n.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<Json> items;
    // Members stay in file order and a repeated key is kept twice: get() then finds the first one,
    // while keys() lists it once.
    std::vector<std::pair<std::string, Json>> members;

    // The pointer refers into members and lasts as long as this object stays unchanged. A value
    // that is not an object has no members, so it also gives null.
    const Json* get(const std::string& key) const {
        for (const auto& m : members)
            if (m.first == key) return &m.second;
        return nullptr;
    }
    std::set<std::string> keys() const {
        std::set<std::string> k;
        for (const auto& m : members) k.insert(m.first);
        return k;
    }
};

// Recursive descent over t with one shared cursor, i. On failure the cursor stays where it stopped
// and the output is left half filled, so an instance serves for one parse.
class Parser {
public:
    explicit Parser(std::string text) : t(std::move(text)) {}
    bool parse(Json& out) {
        if (!value(out)) return false;
        space();
        // Only blanks may follow the value: "{} x" is refused because the cursor stops at the x.
        return i == t.size();
    }

private:
    std::string t;
    std::size_t i = 0;
    void space() {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t')) ++i;
    }
    // Skips blanks first and moves past c only on a match, so a caller can try one character and
    // then another.
    bool eat(char c) {
        space();
        if (i < t.size() && t[i] == c) return ++i, true;
        return false;
    }
    // Appends to out, which must therefore come in empty.
    bool str(std::string& out) {
        if (!eat('"')) return false;
        while (i < t.size() && t[i] != '"') {
            if (t[i] == '\\') {
                if (++i >= t.size()) return false;
                char e = t[i++];
                if (e == 'u') {
                    if (i + 4 > t.size()) return false;
                    out += char(std::strtol(t.substr(i, 4).c_str(), nullptr, 16));
                    i += 4;
                } else {
                    // Apart from n and t, the escaped character stands for itself, which covers
                    // the quote, the backslash and the slash.
                    out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
            } else {
                out += t[i++];
            }
        }
        // The loop ended at a quote or at the end of the text, so this fails exactly when the
        // string was never closed.
        return eat('"');
    }
    // The first character after the blanks picks the kind. Arrays and objects call back into this
    // method for their contents, and v must be fresh because they append to it.
    bool value(Json& v) {
        space();
        if (i >= t.size()) return false;
        if (t[i] == '{') {
            ++i;
            v.kind = Json::Object;
            // The empty object is handled first, as the loop below demands a member after the
            // brace and after each comma. A trailing comma is refused for the same reason.
            if (eat('}')) return true;
            do {
                std::pair<std::string, Json> m;
                if (!str(m.first) || !eat(':') || !value(m.second)) return false;
                v.members.push_back(std::move(m));
            } while (eat(','));
            return eat('}');
        }
        if (t[i] == '[') {
            ++i;
            v.kind = Json::Array;
            if (eat(']')) return true;
            do {
                // The element is parsed in place. The reference stays valid because nested values
                // grow their own vectors and not this one.
                v.items.emplace_back();
                if (!value(v.items.back())) return false;
            } while (eat(','));
            return eat(']');
        }
        if (t[i] == '"') return v.kind = Json::String, str(v.s);
        // compare() clips at the end of the text, so a cut-off "tru" is simply unequal and nothing
        // is read past the end.
        if (t.compare(i, 4, "true") == 0) return i += 4, v.kind = Json::Bool, v.b = true, true;
        if (t.compare(i, 5, "false") == 0) return i += 5, v.kind = Json::Bool, v.b = false, true;
        char* end = nullptr;
        v.n = std::strtod(t.c_str() + i, &end);
        // strtod that consumed nothing leaves end at the start. This is where any other text ends
        // up, including null, which this parser does not accept.
        if (end == t.c_str() + i) return false;
        i = std::size_t(end - t.c_str());
        v.kind = Json::Number;
        return true;
    }
};

// A missing key and a value of another kind both give "<missing>", so a comparison fails with a
// readable message instead of following a null pointer.
std::string text(const Json* v) { return v != nullptr && v->kind == Json::String ? v->s : "<missing>"; }

// Stops at the terminator or after n units, so a completely filled field is read correctly. A unit
// of 0x80 or more fails the running test.
std::string utf8(const vst3::char16* s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n && s[i] != 0; ++i) {
        EXPECT_LT(s[i], 0x80) << "this check reads ASCII texts only";
        out += char(s[i]);
    }
    return out;
}

// The field may use all n bytes with no terminator, where building a string from the bare pointer
// would run on past it.
std::string cstr(const char* s, std::size_t n) {
    std::size_t len = 0;
    while (len < n && s[len] != 0) ++len;
    return std::string(s, len);
}

// The 16 bytes a class ID text stands for on this platform.
std::string idBytes(const std::string& hex) {
    // The text returned here has 12 characters, so it can never equal the 16 bytes of a real ID. A
    // missing CID takes this path too.
    if (hex.size() != 32) return "<bad length>";
    vst3::uint32 w[4];
    // Eight digits at a time fit an unsigned long of 32 bits, as on Windows. "5EC0B1A7" becomes
    // the word 0x5EC0B1A7, and makeUid then sets the byte order.
    for (int k = 0; k < 4; ++k) w[k] = vst3::uint32(std::strtoul(hex.substr(8 * k, 8).c_str(), nullptr, 16));
    vst3::Uid u = vst3::makeUid(w[0], w[1], w[2], w[3]);
    return std::string(u.bytes, 16);
}

class ModuleInfo : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        // A failed ASSERT in the base class leaves only that function, so without this check the
        // set-up would carry on after it.
        if (HasFatalFailure()) return;
        std::ifstream in(std::string(SWEEPCOMB_BUNDLE) + "/Contents/Resources/moduleinfo.json");
        ASSERT_TRUE(in) << "no Contents/Resources/moduleinfo.json in the bundle";
        std::stringstream ss;
        ss << in.rdbuf();
        ASSERT_TRUE(Parser(ss.str()).parse(info)) << "moduleinfo.json is not valid JSON:\n" << ss.str();
        ASSERT_EQ(info.kind, Json::Object);
    }
    Json info;
};

TEST_F(ModuleInfo, FactoryInfoMatchesTheFactory) {
    // Every key a host's parser knows, and no other (it rejects unknown keys).
    const std::set<std::string> allowed{"Name", "Version", "Factory Info", "Classes", "Compatibility"};
    // Only unknown keys fail here. A missing Name, Version or Factory Info is caught below,
    // Classes in the next test, and Compatibility may be absent.
    for (const auto& k : info.keys()) EXPECT_TRUE(allowed.count(k)) << "unknown key " << k;
    EXPECT_EQ(text(info.get("Name")), "sweepcomb");
    EXPECT_EQ(text(info.get("Version")), "1.3.0.1");

    vst3::PFactoryInfo fi{};
    ASSERT_EQ(factory->vtbl->getFactoryInfo(factory, &fi), vst3::kResultOk);
    const Json* fac = info.get("Factory Info");
    ASSERT_NE(fac, nullptr);
    EXPECT_EQ(fac->keys(), (std::set<std::string>{"Vendor", "URL", "E-Mail", "Flags"}));
    EXPECT_EQ(text(fac->get("Vendor")), cstr(fi.vendor, 64));
    // The literal catches a wrong value that the file and the factory share, which comparing the
    // two cannot show.
    EXPECT_EQ(text(fac->get("Vendor")), "Vormaxel");
    EXPECT_EQ(text(fac->get("URL")), cstr(fi.url, 256));
    EXPECT_EQ(text(fac->get("E-Mail")), cstr(fi.email, 128));
    const Json* flags = fac->get("Flags");
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->keys(), (std::set<std::string>{"Unicode", "Classes Discardable", "Component Non Discardable"}));
    const std::map<std::string, vst3::int32> bits{
        {"Unicode", vst3::PFactoryInfo::kUnicode},
        {"Classes Discardable", vst3::PFactoryInfo::kClassesDiscardable},
        {"Component Non Discardable", vst3::PFactoryInfo::kComponentNonDiscardable}};
    for (const auto& [key, bit] : bits) {
        const Json* v = flags->get(key);
        // The kind is checked first because b is false by default: a flag written as a string
        // would otherwise pass as a cleared one.
        ASSERT_TRUE(v != nullptr && v->kind == Json::Bool) << key;
        EXPECT_EQ(v->b, (fi.flags & bit) != 0) << key;
    }
}

TEST_F(ModuleInfo, EveryClassMatchesTheFactory) {
    const Json* classes = info.get("Classes");
    ASSERT_TRUE(classes != nullptr && classes->kind == Json::Array);
    const vst3::int32 n = factory->vtbl->countClasses(factory);
    // Must be fatal, since the loop below indexes the items by the factory's class number. It also
    // relies on both listing the classes in the same order.
    ASSERT_EQ(classes->items.size(), std::size_t(n));

    vst3::PFactoryInfo fi{};
    ASSERT_EQ(factory->vtbl->getFactoryInfo(factory, &fi), vst3::kResultOk);
    const std::set<std::string> required{"CID",     "Category",   "Name",        "Vendor",
                                         "Version", "SDKVersion", "Class Flags", "Cardinality"};
    for (vst3::int32 k = 0; k < n; ++k) {
        SCOPED_TRACE("class " + std::to_string(k));
        const Json& c = classes->items[std::size_t(k)];
        vst3::PClassInfoW w{};
        ASSERT_EQ(factory->vtbl->getClassInfoUnicode(factory, k, &w), vst3::kResultOk);

        std::set<std::string> keys = c.keys();
        // This key is optional. When it is absent, joined stays empty below and must match an
        // empty field of the factory.
        keys.erase("Sub Categories");
        EXPECT_EQ(keys, required);
        EXPECT_EQ(idBytes(text(c.get("CID"))), std::string(w.cid, 16));
        EXPECT_EQ(text(c.get("Category")), cstr(w.category, 32));
        EXPECT_EQ(text(c.get("Name")), utf8(w.name, 64));
        const std::string vendor = utf8(w.vendor, 64);
        // A class with no vendor of its own is expected to carry the factory's vendor in the file.
        EXPECT_EQ(text(c.get("Vendor")), vendor.empty() ? cstr(fi.vendor, 64) : vendor);
        EXPECT_EQ(text(c.get("Version")), utf8(w.version, 64));
        EXPECT_EQ(text(c.get("SDKVersion")), utf8(w.sdkVersion, 64));

        // The file holds a list and the factory one string: the items "A" and "B" must match
        // "A|B".
        std::string joined;
        if (const Json* sub = c.get("Sub Categories")) {
            ASSERT_EQ(sub->kind, Json::Array);
            for (const Json& s : sub->items) {
                if (!joined.empty()) joined += '|';
                joined += text(&s);
            }
        }
        EXPECT_EQ(joined, cstr(w.subCategories, 128));

        const Json* flags = c.get("Class Flags");
        const Json* card = c.get("Cardinality");
        ASSERT_TRUE(flags != nullptr && flags->kind == Json::Number && card != nullptr && card->kind == Json::Number);
        EXPECT_EQ(flags->n, double(w.classFlags));
        EXPECT_EQ(card->n, double(w.cardinality));
    }
    // The audio effect is listed under the name and categories hosts show.
    ASSERT_GE(classes->items.size(), 1u);
    EXPECT_EQ(text(classes->items[0].get("Category")), "Audio Module Class");
    EXPECT_EQ(text(classes->items[0].get("Name")), "Dravenholt flanger example");
    // Compares the text itself, so upper-case digits are required here, where idBytes takes either
    // case.
    EXPECT_EQ(text(classes->items[0].get("CID")), "5EC0B1A73F1D4C2E9A6B7D110C4E2F83");
}

// The tool's exit status for one run. A cross-build's test runs under the
// emulator, and so must the tool it starts: qemu-user emulates one process
// (SWEEPCOMB_MODULEINFO_EMULATOR), while under Wine the test's shell starts
// Windows programs itself.
int runTool(const std::string& bundle, const std::string& out) {
    std::string cmd = std::string(SWEEPCOMB_MODULEINFO_EMULATOR) + " \"" + SWEEPCOMB_MODULEINFO_TOOL + "\" \"" +
                      bundle + "\" \"" + out + "\"";
#if defined(_WIN32)
    cmd = "\"" + cmd + "\"";  // cmd /c takes off the outermost pair of quotes
#endif
    // The value of system() depends on the platform and need not be the plain exit code, so
    // callers compare it with zero only.
    return std::system(cmd.c_str());
}

TEST(ModuleInfoTool, ABundleThatDoesNotLoadWritesNothing) {
    const std::string out = ::testing::TempDir() + "moduleinfo_refused.json";
    // A file left by an earlier run would otherwise look like output of the failed one.
    std::remove(out.c_str());
    EXPECT_NE(runTool("/nonexistent/none.vst3", out), 0);
    std::ifstream in(out);
    EXPECT_FALSE(in) << "a failed run left " << out;
}

// Every build of the module runs the tool again over the file of the last
// one (the C library's rename refuses that on Windows).
TEST(ModuleInfoTool, ReplacesTheFileOfAnEarlierBuild) {
    const std::string out = ::testing::TempDir() + "moduleinfo_again.json";
    {
        // The inner scope closes the stream, so the old text is on disk and the file is no longer
        // open when the tool replaces it.
        std::ofstream stale(out);
        stale << "stale";
    }
    EXPECT_EQ(runTool(SWEEPCOMB_BUNDLE, out), 0);
    std::ifstream again(out), built(std::string(SWEEPCOMB_BUNDLE) + "/Contents/Resources/moduleinfo.json");
    std::stringstream a, b;
    a << again.rdbuf();
    b << built.rdbuf();
    EXPECT_EQ(a.str(), b.str());
    // Windows does not delete a file that is still open through this stream.
    again.close();
    std::remove(out.c_str());
}

}  // namespace
