/*
 * Tests cRegistry against a registry store that outlives each cRegistry object, so a value written
 * through one instance is read back through a new one. Some tests plant raw bytes with
 * Module_registry's Registry_store to fix exactly what a read has to decode. Message boxes are
 * caught by Test_dialogs, which is checked for what was shown and primed with answers. Failures
 * raised as VbError are caught by Error_Of and returned as values to compare.
 */
#include "Test_dialogs.h"
#include "platform/vb/VbError.h"
#include "shell/Module_formatmessage.h"
#include "shell/Module_registry.h"
#include "shell/cRegistry.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace registry;
using Variant = cRegistry::Variant;

// Returns the VbError the body raised, or VbError(0, "none") when it raised nothing, so a test
// that expected an error fails on Number() rather than aborting; exceptions of other types pass
// through.
VbError Error_Of(const std::function<void()>& body) {
    try {
        body();
    } catch (const VbError& e) {
        return e;
    }
    return VbError(0, "none");
}

// std::get throws std::bad_variant_access when the read returned another alternative, so a value
// of the wrong type fails the test.
std::string Text(const Variant& v) { return std::get<std::string>(v); }

TEST(cRegistry, Machine_names_get_two_backslashes_and_short_ones_mean_this_computer) {
    cRegistry reg;
    // A name without leading backslashes gets two added; "P1" and the empty name are both stored
    // as empty.
    struct Row { const char* name; const char* stored; } rows[] = {
        {"PC1", "\\\\PC1"}, {"\\\\PC1", "\\\\PC1"}, {"P1", ""}, {"", ""},
    };
    for (const Row& r : rows) {
        reg.Machine(r.name);
        EXPECT_EQ(reg.Machine(), r.stored) << r.name;
    }
}

TEST(cRegistry, Values_round_trip_by_type) {
    cRegistry reg;
    // Write form: root, section, value name, type, default, then the value to store.
    reg.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Name", REG_SZ, std::string("x"), std::string("Åsa"));
    reg.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Count", REG_DWORD, Variant{}, int32_t{-7});
    reg.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Small", REG_DWORD_BIG_ENDIAN, Variant{}, int16_t{5});
    reg.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Bytes", REG_BINARY, Variant{},
                std::vector<uint8_t>{0, 1, 255});
    reg.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Empty", REG_SZ, std::string("x"), std::string());
    reg.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Half", REG_DWORD, int32_t{3}, 2.5);  // writes nothing

    // A new instance, so the reads prove the values reached the store and were not just held by
    // reg.
    cRegistry fresh;
    EXPECT_EQ(Text(fresh.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Name", REG_SZ, Variant{})), "Åsa");
    // With type 0 the read takes the stored type, which ValueType() then reports.
    EXPECT_EQ(std::get<int32_t>(fresh.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Count", 0, Variant{})), -7);
    EXPECT_EQ(fresh.ValueType(), REG_DWORD);
    EXPECT_EQ(std::get<int32_t>(fresh.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Small", 0, Variant{})), 5);
    EXPECT_EQ(std::get<std::vector<uint8_t>>(fresh.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Bytes", 0, Variant{})),
              (std::vector<uint8_t>{0, 1, 255}));
    EXPECT_EQ(Text(fresh.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Empty", 0, Variant{})), "x");
    // Nothing was stored for "Half", so the read falls back to the given default 3.
    EXPECT_EQ(std::get<int32_t>(fresh.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Half", 0, int32_t{3})), 3);
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
}

TEST(cRegistry, Texts_with_an_environment_reference_are_stored_expandable) {
    // The last argument 1 overwrites any existing value, so the expected "/data/heats" holds
    // whatever the environment held before.
    setenv("VANTOREL_TEST_DIR", "/data", 1);
    // Only a %NAME% reference makes the text expandable: a lone "%" or an empty "%%" stays REG_SZ.
    // An unset variable still makes it REG_EXPAND_SZ but reads back unexpanded.
    struct Row { const char* text; int32_t type; const char* read; } rows[] = {
        {"50%", REG_SZ, "50%"},
        {"%VANTOREL_TEST_DIR%/heats", REG_EXPAND_SZ, "/data/heats"},
        {"a%%b", REG_SZ, "a%%b"},
        {"%NOT_SET_ANYWHERE%/x", REG_EXPAND_SZ, "%NOT_SET_ANYWHERE%/x"},
    };
    for (const Row& r : rows) {
        // A new instance per row, so ValueType() reflects only this row's read.
        cRegistry reg;
        reg.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Path", REG_EXPAND_SZ, Variant{}, std::string(r.text));
        EXPECT_EQ(Text(reg.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel", "Path", 0, Variant{})), r.read) << r.text;
        EXPECT_EQ(reg.ValueType(), r.type) << r.text;
    }
}

TEST(cRegistry, A_text_is_read_as_its_size_less_the_terminating_zero) {
    Registry_store store = Module_registry::Registry_Store();
    ASSERT_EQ(store.Create_Key(HKEY_CURRENT_USER, "Texts"), Ok);
    // The read always drops the last byte, zero or not: "abc" with no terminator reads "ab", the
    // empty value reads empty, and the five multi-string bytes keep their inner zeros and lose
    // only the final one.
    struct Row { const char* name; int32_t type; std::string data; std::string read; } rows[] = {
        {"ended", REG_SZ, std::string("abc\0", 4), "abc"},
        {"unended", REG_SZ, "abc", "ab"},
        {"empty", REG_SZ, "", ""},
        {"zero", REG_SZ, std::string("\0", 1), ""},
        {"expandable", REG_EXPAND_SZ, "xyz", "xy"},
        {"multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5), std::string("a\0b\0", 4)},
    };
    for (const Row& r : rows) {
        // The byte vector is built from the string's iterators so that embedded zeros are kept.
        ASSERT_EQ(store.Set_Value(HKEY_CURRENT_USER, "Texts", r.name, r.type, {r.data.begin(), r.data.end()}), Ok);
        cRegistry reg;
        EXPECT_EQ(Text(reg.ValueEx(HKEY_CURRENT_USER, "Texts", r.name, 0, Variant{})), r.read) << r.name;
    }
}

TEST(cRegistry, A_big_endian_number_has_its_bytes_turned) {
    Registry_store store = Module_registry::Registry_Store();
    ASSERT_EQ(store.Create_Key(HKEY_CURRENT_USER, "Numbers"), Ok);
    // Bytes 00 00 01 00 taken most significant first give 0x00000100, that is 256.
    ASSERT_EQ(store.Set_Value(HKEY_CURRENT_USER, "Numbers", "be", REG_DWORD_BIG_ENDIAN, {0, 0, 1, 0}), Ok);
    cRegistry reg;
    EXPECT_EQ(std::get<int32_t>(reg.ValueEx(HKEY_CURRENT_USER, "Numbers", "be", 0, Variant{})), 256);
}

TEST(cRegistry, An_unreadable_key_is_reported_and_gives_the_default) {
    cRegistry reg;
    // Primes the answer for the single error box the failed read below shows.
    Test_dialogs::Instance().Answer(ui::vbOK);
    EXPECT_EQ(Text(reg.ValueEx(HKEY_CURRENT_USER, "Missing", "v", REG_SZ, std::string("dflt"))), "dflt");
    ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt,
              "Error reading registry, " + Module_formatmessage::System_Error_Text(Not_Found));

    // Another computer is never reached: the default without a message, and a write raises.
    reg.Machine("PC1");
    // Once a machine name is set the same failed read returns the default and shows no box.
    EXPECT_EQ(Text(reg.ValueEx(HKEY_CURRENT_USER, "Missing", "v", REG_SZ, std::string("dflt"))), "dflt");
    // The setter reuses the section and value names the previous ValueEx left in reg, which the
    // expected description names.
    VbError e = Error_Of([&] { reg.Value(std::string("v")); });
    EXPECT_EQ(e.Number(), vb::Err_Own);
    EXPECT_EQ(e.Description(),
              "Failed to set registry value Key: '-2147483647',Section: 'Missing',Key: 'v' to value: 'v'");
    EXPECT_EQ(e.Source(), "test_shell.cRegistry");
}

TEST(cRegistry, Failures_raise_the_errors_of_the_class) {
    cRegistry reg;
    reg.ClassKey(HKEY_CURRENT_USER);
    reg.SectionKey("Nope");
    reg.ValueKey("v");
    VbError e = Error_Of([&] { reg.DeleteKey(); });
    EXPECT_EQ(e.Number(), vb::Err_Own);
    EXPECT_EQ(e.Description(), "Failed to delete registry Key: '-2147483647',Section: 'Nope");
    e = Error_Of([&] { reg.DeleteValue(); });
    EXPECT_EQ(e.Description(), "Failed to open key '-2147483647',Section: 'Nope' for delete access");
    ASSERT_TRUE(reg.CreateKey());
    EXPECT_TRUE(reg.KeyExists());
    e = Error_Of([&] { reg.DeleteValue(); });
    EXPECT_EQ(e.Description(), "Failed to delete registry Key: '-2147483647',Section: 'Nope',Key: 'v");

    reg.ValueType(REG_BINARY);
    // Text is not a valid value for REG_BINARY: the raise carries the standard text of Err_Own and
    // an empty source.
    e = Error_Of([&] { reg.Value(std::string("not bytes")); });
    EXPECT_EQ(e.Number(), vb::Err_Own);
    EXPECT_EQ(e.Description(), VbError::Standard_Text(vb::Err_Own));
    EXPECT_EQ(e.Source(), "");
    reg.ValueType(99);
    // An unknown type number raises the class's own Err_Set_Value.
    EXPECT_EQ(Error_Of([&] { reg.Value(std::string("x")); }).Number(), cRegistry::Err_Set_Value);

    reg.ClassKey(HKEY_LOCAL_MACHINE);
    reg.SectionKey("HARDWARE\\Mine");
    // In this store the key under HKEY_LOCAL_MACHINE cannot be created, and CreateKey raises
    // rather than returning false.
    e = Error_Of([&] { reg.CreateKey(); });
    EXPECT_EQ(e.Description(), "Failed to create registry Key: 'HARDWARE\\Mine");

    reg.ClassKey(HKEY_CURRENT_USER);
    reg.SectionKey("Nope");
    EXPECT_TRUE(reg.DeleteKey());
    EXPECT_FALSE(reg.KeyExists());
}

TEST(cRegistry, Enumerations_list_names_and_give_nothing_for_a_missing_key) {
    cRegistry reg;
    reg.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel\\Sub1", "a", REG_SZ, Variant{}, std::string("1"));
    reg.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel\\sub0", "b", REG_SZ, Variant{}, std::string("2"));
    reg.ValueEx(HKEY_CURRENT_USER, "Software\\Vantorel\\sub0", "a", REG_SZ, Variant{}, std::string("3"));
    std::vector<std::string> names{"stale"};
    int32_t count = 9;
    // The last ValueEx left the section at sub0. Its values come in creation order ("b" before
    // "a"), and both out-parameters are replaced: "stale" and 9 are gone.
    EXPECT_TRUE(reg.EnumerateValues(names, count));
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(count, 2);
    reg.SectionKey("Software\\Vantorel");
    EXPECT_TRUE(reg.EnumerateSections(names, count));
    // Sub1 was created first, yet "sub0" comes first: the sections are ordered without regard to
    // case, since a case-sensitive order would put 'S' before 's'.
    EXPECT_EQ(names, (std::vector<std::string>{"sub0", "Sub1"}));
    EXPECT_EQ(count, 2);
    reg.SectionKey("Software\\Missing");
    // A missing section still returns true, with an empty list and a count of 0.
    EXPECT_TRUE(reg.EnumerateValues(names, count));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(reg.EnumerateSections(names, count));
    EXPECT_EQ(count, 0);
}

TEST(cRegistry, An_executable_association_writes_both_class_roots) {
    cRegistry reg;
    // The path is trimmed of its surrounding spaces and quoted in every command and in the icon
    // entry.
    reg.CreateEXEAssociation("  C:\\App\\app.exe ", "demo_ext", "Demo file", "demo", "", true, "", false, "", true, "",
                             0);
    // The call leaves ClassKey at HKEY_LOCAL_MACHINE, the last root it wrote.
    EXPECT_EQ(reg.ClassKey(), HKEY_LOCAL_MACHINE);
    const std::string quoted = "\"C:\\App\\app.exe\"";
    struct Row { const char* key; std::string value; } rows[] = {
        {".demo", "demo_ext"},
        {"demo_ext", "Demo file"},
        {"demo_ext\\shell\\open", "&Open"},
        {"demo_ext\\shell\\open\\command", quoted + " \"%1\""},
        {"demo_ext\\shell\\print", "&Print"},
        {"demo_ext\\shell\\print\\command", quoted + " /p \"%1\""},
        {"demo_ext\\shell\\add", "&Install demo"},
        {"demo_ext\\shell\\add\\command", quoted + " /a \"%1\""},
        {"demo_ext\\DefaultIcon", quoted + ",0"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Text(reg.ValueEx(HKEY_CLASSES_ROOT, r.key, "", REG_SZ, Variant{})), r.value) << r.key;
        // Each entry is also written under SOFTWARE\Classes of HKEY_LOCAL_MACHINE, with the same
        // text.
        EXPECT_EQ(Text(reg.ValueEx(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Classes\\") + r.key, "", REG_SZ,
                                   Variant{})),
                  r.value)
            << r.key;
    }
    reg.ClassKey(HKEY_CLASSES_ROOT);
    reg.SectionKey("demo_ext\\shell\\new");
    // No "new" verb was written for these arguments.
    EXPECT_FALSE(reg.KeyExists());

    // Further commands need the class, and whole triples.
    VbError e = Error_Of([&] { reg.CreateAdditionalEXEAssociations("demo_ext", {std::string("x"), std::string("y")}); });
    // Two items are not a whole Name/Text/Command triple, so this raises Err_Invalid_Items before
    // anything is written.
    EXPECT_EQ(e.Number(), cRegistry::Err_Invalid_Items);
    EXPECT_EQ(e.Description(),
              "Invalid parameter list passed to CreateAdditionalEXEAssociations - expected Name/Text/Command");
    e = Error_Of([&] {
        reg.CreateAdditionalEXEAssociations("other_ext", {std::string("x"), std::string("y"), std::string("z")});
    });
    // The class passed must be one already defined; "other_ext" never was.
    EXPECT_EQ(e.Number(), cRegistry::Err_Class_Undefined);
    EXPECT_EQ(e.Description(), "Error - attempt to create additional associations before class defined.");

    reg.ClassKey(HKEY_CLASSES_ROOT);
    reg.CreateAdditionalEXEAssociations("demo_ext",
                                        {std::string("view"), std::string("&View"), quoted + " /v \"%1\""});
    EXPECT_EQ(Text(reg.ValueEx(HKEY_CLASSES_ROOT, "demo_ext\\shell\\view", "", REG_SZ, Variant{})), "&View");
    EXPECT_EQ(Text(reg.ValueEx(HKEY_CLASSES_ROOT, "demo_ext\\shell\\view\\command", "", REG_SZ, Variant{})),
              quoted + " /v \"%1\"");
}

TEST(cRegistry, System_Error_Text_names_the_code_in_decimal_and_hexadecimal) {
    // An unknown code gives "(No such error)", a blank line, then the code in decimal and in
    // uppercase hexadecimal without leading zeros: 12345 is 3039, and -1 is shown as its 32-bit
    // pattern FFFFFFFF.
    EXPECT_EQ(Module_formatmessage::System_Error_Text(12345), "(No such error)\r\n\r\nDec: 12345\tHex: 3039");
    EXPECT_EQ(Module_formatmessage::System_Error_Text(-1), "(No such error)\r\n\r\nDec: -1\tHex: FFFFFFFF");
    // A known code's text is followed by one CRLF before the numbers: 259 is 103 in hexadecimal.
    EXPECT_EQ(Module_formatmessage::System_Error_Text(Not_Found), Result_Text(Not_Found) + "\r\nDec: 2\tHex: 2");
    EXPECT_EQ(Module_formatmessage::System_Error_Text(No_More_Items), Result_Text(No_More_Items) + "\r\nDec: 259\tHex: 103");
}

TEST(cRegistry, Processor_usage_is_a_percentage) {
    int32_t usage = Module_registry::Get_CPU_Usage();
    EXPECT_GE(usage, 0);
    EXPECT_LE(usage, 100);
}

}  // namespace
