/*
 * Pins down the vb conversions: rounding halves to even, 16- and 32-bit range checks, reading text
 * as numbers, truth values, Val, integer division and Mod, shortest string forms, and the VbError
 * that each failure raises. A failing call is wrapped in Error_Of, and the number it gives is
 * compared with the expected one. That number is 6 when a result is out of range or not a number,
 * 11 when a divisor rounds to zero, and 13 when text is no number.
 */
#include "Test_errors.h"
#include "platform/vb/VbError.h"
#include "platform/vb/Vb_convert.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(Vb_convert, CInt_rounds_halves_to_even_and_overflows_with_6) {
    // 2.5 goes to the even 2 and -2.5 to -2. 32767.5 would round to 32768, one past the 16-bit
    // top, so it raises 6, while -32768.5 rounds to the even -32768 and fits. NaN has no integer
    // and raises 6 as well.
    struct Row { double in; int expected; int error; } rows[] = {
        {0.5, 0, 0}, {1.5, 2, 0}, {2.5, 2, 0}, {-0.5, 0, 0}, {-1.5, -2, 0}, {-2.5, -2, 0}, {2.4999, 2, 0},
        {32767.0, 32767, 0}, {32767.4, 32767, 0}, {32767.5, 0, 6}, {-32768.5, -32768, 0}, {-32769.0, 0, 6},
        {std::nan(""), 0, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        // A row with a nonzero error expects only that error and checks no value.
        if (r.error) EXPECT_EQ(Error_Of([&] { vb::CInt(r.in); }), r.error);
        else EXPECT_EQ(vb::CInt(r.in), r.expected);
    }
}

TEST(Vb_convert, CLng_and_narrowing_keep_32_and_16_bit_limits) {
    EXPECT_EQ(vb::CLng(2147483647.0), 2147483647);
    // -2147483648.4 rounds down to the 32-bit minimum, while 2147483647.5 rounds to the even
    // 2147483648, one past the maximum, and so raises 6.
    EXPECT_EQ(vb::CLng(-2147483648.4), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Error_Of([] { vb::CLng(2147483647.5); }), 6);
    // To_Int16 and To_Int32 narrow integers: the exact limits pass, and one beyond either limit
    // raises 6.
    EXPECT_EQ(vb::To_Int16(-32768), -32768);
    EXPECT_EQ(Error_Of([] { vb::To_Int16(32768); }), 6);
    EXPECT_EQ(vb::To_Int32(-2147483648LL), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Error_Of([] { vb::To_Int32(2147483648LL); }), 6);
}

TEST(Vb_convert, Round_keeps_halves_to_even_at_decimals) {
    EXPECT_EQ(vb::Round(2.5), 2);
    EXPECT_EQ(vb::Round(3.5), 4);
    EXPECT_EQ(vb::Round(-2.5), -2);
    EXPECT_DOUBLE_EQ(vb::Round(2.394, 1), 2.4);
    // 0.125 at two places is a half in the last digit, so it goes to the even 0.12 and not to
    // 0.13.
    EXPECT_DOUBLE_EQ(vb::Round(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(vb::Round(15.9244, 2), 15.92);
}

TEST(Vb_convert, Text_to_number_raises_13_for_what_is_not_a_number) {
    // &HFFFF gives -1 because the hex digits fill 16 bits and are read as a signed value, and &O17
    // is octal 15. Spaces around a number are accepted, but inner spaces, trailing letters, a lone
    // sign and a comma are not.
    struct Row { const char* in; double expected; int error; } rows[] = {
        {"12", 12, 0}, {" -7 ", -7, 0}, {"+3.25", 3.25, 0}, {"1e3", 1000, 0}, {".5", 0.5, 0}, {"&HFF", 255, 0},
        {"&HFFFF", -1, 0}, {"&O17", 15, 0}, {"", 0, 13}, {"abc", 0, 13}, {"12abc", 0, 13}, {"1 2", 0, 13},
        {"-", 0, 13}, {"1,5", 0, 13},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        if (r.error) EXPECT_EQ(Error_Of([&] { vb::CDbl(r.in); }), r.error);
        else EXPECT_DOUBLE_EQ(vb::CDbl(r.in), r.expected);
        // Is_Numeric must agree with CDbl: it is true exactly for the rows that parse.
        EXPECT_EQ(vb::Is_Numeric(r.in), r.error == 0);
    }
    // Text is converted and then rounded: "12.5" goes to the even 12. "40000" parses but does not
    // fit in 16 bits, so it raises 6 rather than 13.
    EXPECT_EQ(vb::CInt("12.5"), 12);
    EXPECT_EQ(Error_Of([] { vb::CInt("40000"); }), 6);
    EXPECT_EQ(Error_Of([] { vb::CLng("x"); }), 13);
}

TEST(Vb_convert, Truth_texts_are_true_false_or_numbers) {
    // Words match in any case but only with no spaces around them, while numbers may carry spaces;
    // any nonzero number, 0.5 included, is true.
    struct Row {
        const char* in;
        bool value;
        int32_t error;
    } rows[] = {{"True", true, 0}, {"true", true, 0},  {"FALSE", false, 0}, {"False", false, 0}, {"1", true, 0},
                {"-1", true, 0},   {"0", false, 0},    {" 0.0 ", false, 0}, {"0.5", true, 0},    {"t", false, 13},
                {"f", false, 13},  {"", false, 13},    {"yes", false, 13},  {" True", false, 13}};
    for (const auto& r : rows) {
        // got starts as the opposite of the expected value, so a call that returns without
        // assigning it cannot pass.
        bool got = !r.value;
        EXPECT_EQ(Error_Of([&] { got = vb::CBool(r.in); }), r.error) << r.in;
        if (r.error == 0) {
            EXPECT_EQ(got, r.value) << r.in;
        }
    }
}

TEST(Vb_convert, Val_reads_the_leading_number_and_never_fails) {
    // Val reads as far as a number goes: spaces between digits are skipped ("  1 2 3" is 123), and
    // a second point, a comma or an exponent with no digits ends the number. Text with no leading
    // number gives 0.
    struct Row { const char* in; double expected; } rows[] = {
        {"12abc", 12}, {"  1 2 3", 123}, {"-4.5e1x", -45}, {"", 0}, {"abc", 0}, {"&H1F", 31}, {"3.4.5", 3.4},
        {"1,5", 1}, {"1e", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_DOUBLE_EQ(vb::Val(r.in), r.expected);
    }
}

TEST(Vb_convert, Integer_division_and_mod_round_operands_first) {
    EXPECT_EQ(vb::IDiv(7, 2), 3);
    EXPECT_EQ(vb::IDiv(-7, 2), -3);
    EXPECT_EQ(vb::IDiv(7.5, 2), 4);   // 7.5 rounds to 8
    EXPECT_EQ(vb::IDiv(6.5, 2), 3);   // 6.5 rounds to 6
    // Mod keeps the sign of the dividend: -7 Mod 3 is -1, and 7 Mod -3 is 1.
    EXPECT_EQ(vb::Mod(-7, 3), -1);
    EXPECT_EQ(vb::Mod(7, -3), 1);
    // 0.4 rounds to 0 before the division, so the divisor is zero.
    EXPECT_EQ(Error_Of([] { vb::IDiv(1, 0.4); }), 11);
    EXPECT_EQ(Error_Of([] { vb::Mod(1, 0); }), 11);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN or infinite operand cannot round to an integer and raises 6, not 11.
    EXPECT_EQ(Error_Of([&] { vb::IDiv(nan, 2); }), 6);
    EXPECT_EQ(Error_Of([&] { vb::Mod(7, nan); }), 6);
    EXPECT_EQ(Error_Of([] { vb::IDiv(std::numeric_limits<double>::infinity(), 2); }), 6);
    // Int rounds toward minus infinity and Fix toward zero, so they differ only for negative
    // fractions.
    EXPECT_EQ(vb::Int(-1.5), -2);
    EXPECT_EQ(vb::Fix(-1.5), -1);
}

TEST(Vb_convert, CStr_writes_the_shortest_form) {
    EXPECT_EQ(vb::CStr(3.0), "3");
    EXPECT_EQ(vb::CStr(3.4), "3.4");
    EXPECT_EQ(vb::CStr(-0.25), "-0.25");
    // Large values are written in exponent form with a sign and an upper-case E.
    EXPECT_EQ(vb::CStr(1e20), "1E+20");
    EXPECT_EQ(vb::CStr(int64_t{-12}), "-12");
    // A single-precision value with its own digits, not those of its double-precision widening.
    EXPECT_EQ(vb::CStr(123.4f), "123.4");
    // Widened to double, 0.1f reads 0.100000001490116…, so the float's own shortest digits have to
    // be used.
    EXPECT_EQ(vb::CStr(0.1f), "0.1");
    EXPECT_EQ(vb::CStr(266.6667f), "266.6667");
    EXPECT_EQ(vb::CStr(40.0f), "40");
}

TEST(Vb_convert, Errors_carry_the_callers_line_and_standard_text) {
    int line = 0;
    try {
        // __LINE__ sits on the same line as the call, so the error's Line must be the caller's
        // line and not a line inside the conversion code.
        line = __LINE__; vb::CInt(1e9);
    } catch (const VbError& e) {
        EXPECT_EQ(e.Line(), line);
        EXPECT_EQ(e.Description(), "Overflow");
    }
    EXPECT_NE(line, 0);
    // Each listed error number must have a standard text that is not empty.
    for (int n : {5, 6, 9, 11, 13, 17, 53, 70, 91, 26001}) EXPECT_FALSE(VbError::Standard_Text(n).empty()) << n;
}

}  // namespace
