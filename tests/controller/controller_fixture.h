// A controller made by the module's factory and driven through its function
// tables, as a host drives it; and a host object that counts what is done to it.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "data/descriptions.h"
#include "plugin/controller.h"
#include "plugin/factory.h"

inline std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

#define EXPECT_SAME_DOUBLE(actual, expected) \
    EXPECT_EQ(bits(actual), bits(expected))  \
        << "got " << std::hexfloat << (actual) << " want " << (expected) << std::defaultfloat

// Text of UTF-16 units for messages; units outside ASCII are shown as \uXXXX.
inline std::string narrow(const char16_t* text, std::size_t max = 128) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < max && text[i] != 0; ++i) {
        char16_t u = text[i];
        if (u >= 0x20 && u < 0x7F) {
            s += static_cast<char>(u);
        } else {
            s += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) s += hex[(u >> shift) & 0xF];
        }
    }
    return s;
}

// A host object (usable as a context or as an IComponentHandler) that counts
// its references and any edit reported to it.
struct CountingHandler {
    vst3::IComponentHandler face{&table};
    int refs = 0;
    int addRefs = 0, releases = 0;  // calls, so that a release and re-add shows
    int edits = 0;

    static CountingHandler* of(void* self) { return reinterpret_cast<CountingHandler*>(self); }
    static vst3::tresult query(void*, const char*, void** obj) {
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    static vst3::uint32 addRef(void* self) {
        ++of(self)->addRefs;
        return static_cast<vst3::uint32>(++of(self)->refs);
    }
    static vst3::uint32 release(void* self) {
        ++of(self)->releases;
        return static_cast<vst3::uint32>(--of(self)->refs);
    }
    static vst3::tresult edit(void* self, vst3::ParamID) {
        ++of(self)->edits;
        return vst3::kResultOk;
    }
    static vst3::tresult performEdit(void* self, vst3::ParamID, vst3::ParamValue) {
        ++of(self)->edits;
        return vst3::kResultOk;
    }
    static vst3::tresult restart(void* self, vst3::int32) {
        ++of(self)->edits;
        return vst3::kResultOk;
    }
    static constexpr vst3::IComponentHandlerVtbl table = {
        .queryInterface = query,
        .addRef = addRef,
        .release = release,
        .beginEdit = edit,
        .performEdit = performEdit,
        .endEdit = edit,
        .restartComponent = restart,
    };

    vst3::FUnknown* asContext() { return reinterpret_cast<vst3::FUnknown*>(&face); }
};
static_assert(offsetof(CountingHandler, face) == 0);

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        void* obj = nullptr;
        ASSERT_EQ(factory.vtbl->createInstance(&factory, dataControllerCID.bytes,
                                               vst3::Steinberg_Vst_IEditController_iid.bytes, &obj),
                  vst3::kResultOk);
        c = static_cast<controller*>(obj);
        ec = c->vtblIEditController;
        ASSERT_EQ(ec->initialize(c, context.asContext()), vst3::kResultOk);
    }
    void TearDown() override {
        if (c == nullptr) return;
        ec->setComponentHandler(c, nullptr);
        ec->terminate(c);
        EXPECT_EQ(ec->release(c), 0u);
    }

    // The three stored plain values, bit for bit, for "nothing changed" checks.
    struct Values {
        std::uint64_t v[3];
        bool operator==(const Values&) const = default;
    };
    Values values() const { return {{bits(c->parameters[0]), bits(c->parameters[1]), bits(c->parameters[2])}}; }

    std::string text(vst3::ParamID id, double normalized) {
        vst3::String128 s{};
        EXPECT_EQ(ec->getParamStringByValue(c, id, normalized, s), vst3::kResultOk);
        return narrow(s);
    }

    const vst3::IEditControllerVtbl* ec = nullptr;
    CountingHandler context;
    controller* c = nullptr;
};

inline constexpr vst3::ParamID idRate = 0x6840f1e0;
inline constexpr vst3::ParamID idAmount = 0x38f50098;
inline constexpr vst3::ParamID idFeedback = 0x3f974705;
inline constexpr vst3::ParamID idNone = 0x12345678;
