/*
 * Checks loading of modules by name, lookup of their exports and release by load count, with the
 * last error each failure leaves. Most tests share a fixture that installs a probe module in a
 * temporary root, so Windows-style paths resolve inside it. A parameterised group covers names
 * that must not load, and the last test looks at the running program itself.
 */
#include <gtest/gtest.h>

#include "host/codepage.h"
#include "host/fault_injection.h"
#include "host/last_error.h"
#include "host/modules.h"
#include "support/temp_root.h"

namespace {

using ProbeValueFn = int (*)();
using ProbePathFn = int (*)(char16_t*, int);

class ModulesTest : public ::testing::Test {
protected:
    // Runs before each test body, so each starts with the probe installed and can load it at once.
    void SetUp() override { root_.install_module("PROBE.DLL"); }
    m3test::TempRoot root_;
};

TEST_F(ModulesTest, LoadsByBareNameWithoutRegardToCase) {
    host::ModuleHandle m = host::load_module(u"probe.dll");
    ASSERT_NE(m, nullptr) << host::last_error();
    auto value = host::find_export_as<ProbeValueFn>(m, "ProbeValue");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 42);
    // The reported name is the full drive path in the installed spelling, although the load used a
    // bare lower-case name.
    EXPECT_EQ(host::module_file_name(m).value(),
              u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\PROBE.DLL");
    EXPECT_TRUE(host::free_module(m));
}

TEST_F(ModulesTest, LoadsByDrivePathAndSeesItsOwnPathAtAttach) {
    host::ModuleHandle m =
        host::load_module(u"c:\\windows\\SYSTEM32\\spool\\drivers\\w32x86\\3\\Probe.Dll");
    ASSERT_NE(m, nullptr);
    auto path_at_attach = host::find_export_as<ProbePathFn>(m, "ProbePathAtAttach");
    ASSERT_NE(path_at_attach, nullptr);
    char16_t buffer[260];
    // The size is in UTF-16 units, not bytes.
    ASSERT_GT(path_at_attach(buffer, 260), 0);
    EXPECT_EQ(std::u16string(buffer), u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\PROBE.DLL");
    host::free_module(m);
}

TEST_F(ModulesTest, LoadsAreCounted) {
    host::ModuleHandle a = host::load_module(u"PROBE.DLL");
    host::ModuleHandle b = host::load_module(u"PROBE.DLL");
    ASSERT_EQ(a, b);
    // Both loads return one handle and raise its count to 2, so each needs its own free. The
    // export stays reachable after the first; the second brings the count to 0, and a third is
    // refused.
    EXPECT_EQ(host::module_load_count(a), 2);
    EXPECT_TRUE(host::free_module(a));
    EXPECT_NE(host::find_export(a, "ProbeValue"), nullptr);
    EXPECT_TRUE(host::free_module(a));
    EXPECT_EQ(host::module_load_count(a), 0);
    EXPECT_FALSE(host::free_module(a));
}

struct MissingCase {
    // Becomes part of the generated test name, so it must be unique and contain only letters,
    // digits or underscores.
    const char* label;
    const char16_t* name;
    std::uint32_t error;
};

class MissingModuleTest : public ModulesTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingModuleTest, IsAnOrdinaryFailure) {
    EXPECT_EQ(host::load_module(GetParam().name), nullptr);
    EXPECT_EQ(host::last_error(), GetParam().error);
}

// An empty name, a path leaving the root and a folder all give the same error as an absent file.
INSTANTIATE_TEST_SUITE_P(
    Names, MissingModuleTest,
    ::testing::Values(MissingCase{"Absent", u"ABSENT.DLL", host::kErrorModNotFound},
                      MissingCase{"EmptyName", u"", host::kErrorModNotFound},
                      MissingCase{"ClimbsOutOfTheRoot", u"C:\\..\\..\\etc\\ld.so.cache",
                                  host::kErrorModNotFound},
                      MissingCase{"AFolder", u"C:\\WINDOWS\\system32\\spool", host::kErrorModNotFound}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ModulesTest, AFileThatIsNoModuleIsABadFormat) {
    // The file exists where modules are looked for, so the failure concerns its contents and has a
    // different error from a missing file.
    root_.write_file(m3test::TempRoot::kSystemFolder, "NOTAMOD.DLL", "plain text");
    EXPECT_EQ(host::load_module(u"NOTAMOD.DLL"), nullptr);
    EXPECT_EQ(host::last_error(), host::kErrorBadExeFormat);
}

TEST_F(ModulesTest, MissingExportIsAnOrdinaryFailure) {
    host::ModuleHandle m = host::load_module(u"PROBE.DLL");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(host::find_export(m, "NoSuchExport"), nullptr);
    EXPECT_EQ(host::last_error(), host::kErrorProcNotFound);
    host::free_module(m);
}

TEST_F(ModulesTest, InjectedLoadFailure) {
    // The fault hits one load only. The same name then loads, so the failure left nothing behind
    // that blocks it.
    host::inject_fault(host::Fault::ModuleLoad);
    EXPECT_EQ(host::load_module(u"PROBE.DLL"), nullptr);
    host::ModuleHandle m = host::load_module(u"PROBE.DLL");
    EXPECT_NE(m, nullptr);
    host::free_module(m);
}

// Uses no fixture, as the module is the test program. It has a valid handle, but its file has no
// place under the emulated drive, so the name is empty rather than a host path.
TEST(OwnModule, ProgramOutsideTheRootHasNoDrivePath) {
    host::ModuleHandle self = host::own_module();
    ASSERT_NE(self, nullptr);
    EXPECT_FALSE(host::module_file_name(self).has_value());
}

}  // namespace
