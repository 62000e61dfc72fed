// The module exports its typed-text reader under the plain C name TCharToD.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "host/module_loader.h"

TEST(ExportedText, TCharToDIsFoundByItsPlainNameAndReads) {
    std::string error;
    auto module = host::Module::load(SWEEPCOMB_BUNDLE, error);
    ASSERT_TRUE(module) << error;
    using Reader = void (*)(const char16_t*, double*);
    auto read = reinterpret_cast<Reader>(module->symbol("TCharToD"));
    ASSERT_NE(read, nullptr);
    double out = 0;
    read(u"-49.95 %", &out);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(out), std::bit_cast<std::uint64_t>(-49.949999999999996));
}
