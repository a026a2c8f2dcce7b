// Libraries opened on first use: their functions bound with the types their
// headers declare, and every way of being missing told, not crashed on.
#include "platform/runtime_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace vantrel {
namespace {

// The C library is always there; its functions stand in for any library's.
constexpr const char *kPresent = "libc.so.6";

struct Functions
{
    decltype(&::strlen) length = nullptr;
    decltype(&::atoi) number = nullptr;
};

TEST(RuntimeLibrary, BindsFunctionsThatWorkAsDirectCalls)
{
    RuntimeLibrary library(kPresent);
    Functions functions;
    library.bind(functions.length, "strlen");
    library.bind(functions.number, "atoi");
    ASSERT_TRUE(library.ok()) << library.error().toStdString();
    ASSERT_NE(functions.length, nullptr);
    EXPECT_EQ(functions.length("摄影"), std::strlen("摄影"));
    EXPECT_EQ(functions.number("-7"), -7);

    const std::optional<Functions> table = RuntimeLibrary::load<Functions>(kPresent, [](RuntimeLibrary &l, Functions &f) {
        l.bind(f.length, "strlen");
        l.bind(f.number, "atoi");
    });
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->length("vantrel"), 7u);
}

// A library that is not installed, or one that lacks a function the
// program calls: no table, and the error names what is missing.
TEST(RuntimeLibrary, WhatIsMissingGivesNoTableAndIsNamed)
{
    struct Case
    {
        const char *soname;
        const char *function;
        const char *named; // in the error
    };
    const Case cases[] = {
        {"libvantrel-not-installed.so.0", "strlen", "libvantrel-not-installed.so.0"},
        {kPresent, "vantrel_no_such_function", "vantrel_no_such_function"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.soname) + " " + c.function);
        RuntimeLibrary library(c.soname);
        decltype(&::strlen) slot = nullptr;
        library.bind(slot, "strlen");
        library.bind(slot, c.function);
        EXPECT_FALSE(library.ok());
        EXPECT_EQ(slot, nullptr);
        EXPECT_TRUE(library.error().contains(QLatin1String(c.named))) << library.error().toStdString();

        static const char *function = nullptr;
        function = c.function;
        const std::optional<Functions> table = RuntimeLibrary::load<Functions>(c.soname, [](RuntimeLibrary &l, Functions &f) {
            l.bind(f.number, "atoi");
            l.bind(f.length, function);
        });
        EXPECT_FALSE(table.has_value());
    }
}

} // namespace
} // namespace vantrel
