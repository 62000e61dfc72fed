// The plug-in factory, once for every module: vendor information, the two
// class descriptions in all three formats, and creation of the product's
// processor and controller objects. A module's Product type gives, as
// static members, `classes` (its two ClassText records, processor first)
// and `create(index, iid, obj)`, which makes an object of class `index`.
//
// Names: FactoryOf<Product> is the factory's operations over a module's
// Product.
#pragma once

#include <cstdlib>
#include <cstring>

#include "data/descriptions.h"
#include "vst3/factory.h"

// One class as the factory describes it.
struct ClassText {
    const vst3::Uid* cid;
    const char* category;
    const char* name;
    const vst3::char16 (*nameW)[64];
    vst3::uint32 classFlags;
    const char* subCategories;
};

namespace factory_detail {

using namespace vst3;

// Writes text with its terminator; the bytes after it stay as the caller had
// them. Text longer than the field is cut so that it still ends inside it.
template <std::size_t N>
void putText(char8 (&field)[N], const char* text) {
    std::size_t n = std::strlen(text);
    if (n > N - 1) n = N - 1;
    std::memcpy(field, text, n);
    field[n] = '\0';
}

template <std::size_t N>
void putTextW(char16 (&field)[N], const char16 (&text)[64]) {
    static_assert(N == 64);
    std::memcpy(field, text, sizeof field);
}

inline bool validIndex(int32 index) { return index == 0 || index == 1; }

template <class Info>
void putCommon(Info* info, const ClassText& c) {
    std::memcpy(info->cid, c.cid->bytes, 16);
    info->cardinality = kManyInstances;
    putText(info->category, c.category);
}

}  // namespace factory_detail

template <class Product>
struct FactoryOf {
    // ------------------------------------------------------------ FUnknown

    static vst3::tresult queryInterface(void* self, const char* iid, void** obj) {
        using namespace vst3;
        if (sameUid(iid, Steinberg_FUnknown_iid) || sameUid(iid, Steinberg_IPluginFactory_iid) ||
            sameUid(iid, Steinberg_IPluginFactory2_iid) || sameUid(iid, Steinberg_IPluginFactory3_iid)) {
            *obj = self;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    // The factory is static and counts no references.
    static vst3::uint32 addRef(void*) { return 1; }
    static vst3::uint32 release(void*) { return 1; }

    // ------------------------------------------------------ IPluginFactory

    static vst3::tresult getFactoryInfo(void*, vst3::PFactoryInfo* info) {
        using namespace factory_detail;
        putText(info->vendor, dataVendor);
        putText(info->url, dataVendorUrl);
        putText(info->email, dataVendorEmail);
        info->flags = vst3::PFactoryInfo::kUnicode;
        return vst3::kResultOk;
    }

    static vst3::int32 countClasses(void*) { return 2; }

    static vst3::tresult getClassInfo(void*, vst3::int32 index, vst3::PClassInfo* info) {
        using namespace factory_detail;
        if (!validIndex(index)) return vst3::kInvalidArgument;
        const ClassText& c = Product::classes[index];
        putCommon(info, c);
        putText(info->name, c.name);
        return vst3::kResultOk;
    }

    static vst3::tresult createInstance(void*, vst3::FIDString cid, vst3::FIDString iid, void** obj) {
        for (int k = 0; k < 2; ++k) {
            if (vst3::sameUid(cid, *Product::classes[k].cid)) return Product::create(k, iid, obj);
        }
        *obj = nullptr;
        return vst3::kNoInterface;
    }

    // ----------------------------------------------------- IPluginFactory2

    static vst3::tresult getClassInfo2(void*, vst3::int32 index, vst3::PClassInfo2* info) {
        using namespace factory_detail;
        if (!validIndex(index)) return vst3::kInvalidArgument;
        const ClassText& c = Product::classes[index];
        putCommon(info, c);
        putText(info->name, c.name);
        info->classFlags = c.classFlags;
        putText(info->subCategories, c.subCategories);
        putText(info->vendor, "");
        putText(info->version, dataProductVersion);
        putText(info->sdkVersion, dataSDKVersion);
        return vst3::kResultOk;
    }

    // ----------------------------------------------------- IPluginFactory3

    static vst3::tresult getClassInfoUnicode(void*, vst3::int32 index, vst3::PClassInfoW* info) {
        using namespace factory_detail;
        if (!validIndex(index)) return vst3::kInvalidArgument;
        const ClassText& c = Product::classes[index];
        putCommon(info, c);
        putTextW(info->name, *c.nameW);
        info->classFlags = c.classFlags;
        putText(info->subCategories, c.subCategories);
        info->vendor[0] = 0;
        putTextW(info->version, dataProductVersionW);
        putTextW(info->sdkVersion, dataVST3SDKVersionW);
        return vst3::kResultOk;
    }

    // Keeps nothing and counts no reference on the context.
    static vst3::tresult setHostContext(void*, vst3::FUnknown*) { return vst3::kNotImplemented; }

    static constexpr vst3::IPluginFactory3Vtbl vtbl = {
        .queryInterface = queryInterface,
        .addRef = addRef,
        .release = release,
        .getFactoryInfo = getFactoryInfo,
        .countClasses = countClasses,
        .getClassInfo = getClassInfo,
        .createInstance = createInstance,
        .getClassInfo2 = getClassInfo2,
        .getClassInfoUnicode = getClassInfoUnicode,
        .setHostContext = setHostContext,
    };
};
