// The built bundle, loaded and entered through its exports as a host does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/module_loader.h"

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        module = host::Module::load(SWEEPCOMB_BUNDLE, error);
        ASSERT_TRUE(module) << error;
        factory = module->factory();
        f = factory->vtbl;
    }

    std::unique_ptr<host::Module> module;
    vst3::IPluginFactory3* factory = nullptr;
    const vst3::IPluginFactory3Vtbl* f = nullptr;
};
