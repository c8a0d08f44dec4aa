/*
 * Converts text and numbers, raising VbError at the caller's source location: Err_Overflow for
 * values out of range or not finite, Err_Type_Mismatch for text that is not wholly a number, and
 * Err_Division_By_Zero for a zero divisor. Text goes through CDbl, which tries the &H/&O form
 * before the decimal one. CInt, CLng, IDiv and Mod round halves to even with Round_Even before
 * they check the range. Val strips the blanks and yields 0 instead of raising.
 */
#include "Vb_convert.h"

#include "VbError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vb {

namespace {

bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Parses a decimal number at the start of `s`; returns the characters used (0 when none).
size_t Parse_Decimal(std::string_view s, double& out) {
    size_t i = 0;
    std::string buf;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) buf += s[i++];
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { buf += s[i++]; ++digits; }
    if (i < s.size() && s[i] == '.') {
        buf += s[i++];
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { buf += s[i++]; ++digits; }
    }
    // A lone sign or "." holds no digits and uses nothing.
    if (digits == 0) return 0;
    // A "d" exponent is rewritten as "e" for strtod; an exponent letter without digits stays
    // unused, so "12e" uses 2 characters and CDbl rejects it.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        size_t exp_digits = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) { exp += s[j++]; ++exp_digits; }
        if (exp_digits > 0) { buf += exp; i = j; }
    }
    // A value too large for a double comes back infinite, which the callers check.
    out = std::strtod(buf.c_str(), nullptr);
    return i;
}

// "&H..." or "&O...": a whole number read as 32 bits (as the language does), or 0 characters.
size_t Parse_Radix(std::string_view s, double& out) {
    if (s.size() < 3 || s[0] != '&') return 0;
    int base = 0;
    if (s[1] == 'h' || s[1] == 'H') base = 16;
    else if (s[1] == 'o' || s[1] == 'O') base = 8;
    else return 0;
    uint64_t v = 0;
    size_t i = 2;
    for (; i < s.size(); ++i) {
        int d;
        char c = s[i];
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        if (d >= base) break;
        v = v * base + d;
        // Past 32 bits the text is not taken at all, so CDbl raises a type mismatch.
        if (v > 0xFFFFFFFFull) return 0;
    }
    if (i == 2) return 0;
    // Four digits or fewer with a value up to 0xFFFF are read as 16 bits, so "&HFFFF" is -1.
    // Longer text is read as 32 bits, so "&H0FFFF" is 65535 and "&HFFFFFFFF" is -1.
    out = v <= 0xFFFF && i - 2 <= 4 ? static_cast<double>(static_cast<int16_t>(v))
                                    : static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    return i;
}

double Round_Even(double x) {
    double r = std::floor(x);
    double diff = x - r;
    if (diff > 0.5) return r + 1;
    if (diff < 0.5) return r;
    // At an exact half the even neighbour is chosen: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3,
    // which is odd) gives -2.
    return std::fmod(r, 2.0) == 0.0 ? r : r + 1;
}

// Whether a rounded operand converts to 64 bits; false for an infinite or undefined one too.
bool In_Int64_Range(double x) { return std::fabs(x) <= 9.2e18; }

}  // namespace

int16_t To_Int16(int64_t value, Where where) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw VbError(Err_Overflow, {}, {}, where);
    return static_cast<int16_t>(value);
}

int32_t To_Int32(int64_t value, Where where) {
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw VbError(Err_Overflow, {}, {}, where);
    return static_cast<int32_t>(value);
}

double Round(double value, int digits) {
    if (!std::isfinite(value)) return value;
    if (digits <= 0) return Round_Even(value);
    // For example, 0.125 with 2 digits scales to 12.5, rounds to 12 and gives 0.12.
    double scale = std::pow(10.0, digits);
    return Round_Even(value * scale) / scale;
}

int16_t CInt(double value, Where where) {
    if (!std::isfinite(value)) throw VbError(Err_Overflow, {}, {}, where);
    double r = Round_Even(value);
    // The range is checked after rounding: 32767.4 passes, and 32767.5 rounds to 32768 and raises.
    if (r < -32768.0 || r > 32767.0) throw VbError(Err_Overflow, {}, {}, where);
    return static_cast<int16_t>(r);
}

int32_t CLng(double value, Where where) {
    if (!std::isfinite(value)) throw VbError(Err_Overflow, {}, {}, where);
    double r = Round_Even(value);
    if (r < -2147483648.0 || r > 2147483647.0) throw VbError(Err_Overflow, {}, {}, where);
    return static_cast<int32_t>(r);
}

int16_t CInt(std::string_view text, Where where) { return CInt(CDbl(text, where), where); }
int32_t CLng(std::string_view text, Where where) { return CLng(CDbl(text, where), where); }

double CDbl(std::string_view text, Where where) {
    // Only the blanks at the ends are trimmed; a blank inside the text leaves characters unused
    // and raises.
    size_t b = 0, e = text.size();
    while (b < e && Is_Blank(text[b])) ++b;
    while (e > b && Is_Blank(text[e - 1])) --e;
    std::string_view s = text.substr(b, e - b);
    double v = 0;
    size_t used = Parse_Radix(s, v);
    if (used == 0) used = Parse_Decimal(s, v);
    // Empty text uses nothing and raises a type mismatch, as does any text with characters left
    // over.
    if (used == 0 || used != s.size()) throw VbError(Err_Type_Mismatch, {}, {}, where);
    // "1e400" parses to infinity and raises an overflow.
    if (!std::isfinite(v)) throw VbError(Err_Overflow, {}, {}, where);
    return v;
}

bool Is_Numeric(std::string_view text) {
    try {
        CDbl(text);
        return true;
    } catch (const VbError&) {
        return false;
    }
}

bool CBool(std::string_view text, Where where) {
    // Compares whole words without trimming; " true " falls through to CDbl and raises.
    auto is = [&](std::string_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    if (is("true")) return true;
    if (is("false")) return false;
    // "0" is false; "-1" and "0.0001" are true.
    return CDbl(text, where) != 0;
}

double Val(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    // Blanks anywhere go, so "1 2 3" reads as 123.
    for (char c : text)
        if (!Is_Blank(c)) s += c;
    double v = 0;
    // Val("&HFF") is 255; text that overflows to infinity gives 0.
    if (Parse_Radix(s, v) > 0) return v;
    if (Parse_Decimal(s, v) > 0 && std::isfinite(v)) return v;
    return 0;
}

// Int(-2.5) is -3, while Fix(-2.5) is -2.
double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

int64_t IDiv(double a, double b, Where where) {
    double x = Round_Even(a), y = Round_Even(b);
    if (y == 0) throw VbError(Err_Division_By_Zero, {}, {}, where);
    // The limit keeps the casts in range; fabs of a NaN fails the comparison, so a NaN raises an
    // overflow too.
    if (!In_Int64_Range(x) || !In_Int64_Range(y)) throw VbError(Err_Overflow, {}, {}, where);
    return static_cast<int64_t>(x) / static_cast<int64_t>(y);
}

int64_t Mod(double a, double b, Where where) {
    double x = Round_Even(a), y = Round_Even(b);
    if (y == 0) throw VbError(Err_Division_By_Zero, {}, {}, where);
    if (!In_Int64_Range(x) || !In_Int64_Range(y)) throw VbError(Err_Overflow, {}, {}, where);
    // The remainder takes the dividend's sign: -7 Mod 3 is -1.
    return static_cast<int64_t>(x) % static_cast<int64_t>(y);
}

namespace {
// The shortest text of `digits` significant digits, exponents written as "E+20".
std::string Shortest_Text(double value, int digits) {
    // Negative zero compares equal here too, so it reads "0".
    if (value == 0) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    std::string s = buf;
    auto epos = s.find('e');
    if (epos != std::string::npos) {
        std::string mant = s.substr(0, epos);
        int exp = std::atoi(s.c_str() + epos + 1);
        // %g writes "1e+20" and "1e-05"; atoi drops the exponent's leading zeros, giving "1E+20"
        // and "1E-5".
        s = mant + (exp < 0 ? "E-" : "E+") + std::to_string(std::abs(exp));
    }
    return s;
}
}  // namespace

std::string CStr(double value) { return Shortest_Text(value, 15); }

// The float is widened to a double, and 7 digits hide the widening: 0.1f reads "0.1".
std::string CStr(float value) { return Shortest_Text(value, 7); }

std::string CStr(int64_t value) { return std::to_string(value); }

}  // namespace vb
