/*
 * Reads two clocks and keeps them side by side. One is a 32-bit millisecond tick taken from the
 * monotonic clock and shifted by an offset that a test can set. The other is the local time of
 * day, taken from the realtime clock. Moment_Now pairs the two, so that Moment_Before can step
 * back along both at once: the tick wraps at 2^32 and the time of day wraps at midnight.
 */
#include "Sys_clock.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace sys {

namespace {
std::atomic<uint32_t> tick_offset{0};
}  // namespace

int32_t timeGetTime() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The offset is added in unsigned arithmetic, so it wraps instead of overflowing; an offset of
    // -5000 is stored as 4294962296 and so subtracts 5000 modulo 2^32.
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<int32_t>(static_cast<uint32_t>(ms) + tick_offset.load(std::memory_order_relaxed));
}

// The signed offset is kept as its unsigned bit pattern, so the addition in timeGetTime subtracts
// when the offset is negative.
void Set_Tick_Offset(int32_t milliseconds) { tick_offset = static_cast<uint32_t>(milliseconds); }

Local_Time Get_Local_Time() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    Local_Time t = Local_Time_Of(ts.tv_sec);
    t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    return t;
}

int32_t Local_Mill_Time() {
    const Local_Time t = Get_Local_Time();
    return t.hour * 3600000 + t.minute * 60000 + t.second * 1000 + t.millisecond;
}

Moment Moment_Now() { return {timeGetTime(), Local_Mill_Time()}; }

Moment Moment_Before(const Moment& moment, int32_t milliseconds) {
    constexpr int64_t day = 86400000;
    // The remainder keeps the sign of its left side. For local 1000 and milliseconds 3000 it gives
    // -2000, which becomes 86398000, two seconds before midnight.
    const int64_t local = (int64_t{moment.local} - milliseconds) % day;
    return {static_cast<int32_t>(static_cast<uint32_t>(moment.tick) - static_cast<uint32_t>(milliseconds)),
            static_cast<int32_t>(local < 0 ? local + day : local)};
}

Local_Time Local_Time_Of(int64_t seconds_since_epoch) {
    time_t secs = static_cast<time_t>(seconds_since_epoch);
    tm parts{};
    localtime_r(&secs, &parts);
    Local_Time t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    return t;
}

std::string Date_Time_Text(const Local_Time& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

void Sleep(int32_t milliseconds) {
    if (milliseconds <= 0) return;
    timespec req{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // When nanosleep is interrupted it writes the time still left into req, so each pass sleeps
    // only what remains.
    while (nanosleep(&req, &req) != 0) {
    }
}

}  // namespace sys
