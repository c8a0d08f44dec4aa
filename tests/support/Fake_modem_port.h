#pragma once
// A serial adapter's modem lines as a test sets them, from any thread. The control box looks at them on a thread
// of its own; the test waits for the look it needs, never for a time.
#include "platform/controlbox/Modem_port.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class Fake_modem_port final : public controlbox::Modem_port {
public:
    // What the port and the test share.
    class State {
    public:
        // Sets the lines; the number of this setting, for Wait_Read.
        uint64_t Set_Lines(uint32_t lines) {
            std::lock_guard lock(guard_);
            lines_ = lines;
            return ++settings_;
        }
        // Returns once the box has read `setting` (or a later one) and is done with that look (it has begun the
        // next), or false after `bound`.
        bool Wait_Read(uint64_t setting, std::chrono::milliseconds bound) {
            std::unique_lock lock(guard_);
            return looked_.wait_for(lock, bound, [&] { return read_at_look_ && read_ >= setting && looks_ > *read_at_look_; });
        }
        void Set_Present(bool present) {
            std::lock_guard lock(guard_);
            present_ = present;
        }
        void Set_Serial(const std::string& serial) {
            std::lock_guard lock(guard_);
            serial_ = serial;
        }
        bool DTR() const {
            std::lock_guard lock(guard_);
            return dtr_;
        }
        int Opens() const {
            std::lock_guard lock(guard_);
            return opens_;
        }

    private:
        friend class Fake_modem_port;
        mutable std::mutex guard_;
        std::condition_variable looked_;
        bool present_ = true;  // the adapter is plugged in
        bool open_ = false;
        uint32_t lines_ = 0;
        bool dtr_ = false;
        std::string serial_ = "4711";
        int opens_ = 0;
        uint64_t settings_ = 0, read_ = 0, looks_ = 0;
        std::optional<uint64_t> read_at_look_;  // the look that read the latest setting
    };

    explicit Fake_modem_port(std::shared_ptr<State> s) : s_(std::move(s)) {}
    bool Open() override {
        std::lock_guard lock(s_->guard_);
        ++s_->opens_;
        s_->open_ = s_->present_;
        return s_->open_;
    }
    void Close() override {
        std::lock_guard lock(s_->guard_);
        s_->open_ = false;
    }
    std::optional<uint32_t> Lines() override {
        std::lock_guard lock(s_->guard_);
        ++s_->looks_;
        if (!s_->open_ || !s_->present_) {
            s_->looked_.notify_all();
            return std::nullopt;
        }
        if (s_->read_ != s_->settings_) {
            s_->read_ = s_->settings_;
            s_->read_at_look_ = s_->looks_;
        }
        s_->looked_.notify_all();
        return s_->lines_;
    }
    bool Set_DTR(bool on) override {
        std::lock_guard lock(s_->guard_);
        if (!s_->open_) return false;
        s_->dtr_ = on;
        return true;
    }
    std::string Serial_Number_Text() const override {
        std::lock_guard lock(s_->guard_);
        return s_->serial_;
    }
    std::string Error_Text() const override {
        std::lock_guard lock(s_->guard_);
        return s_->present_ ? "" : "No such file or directory";
    }

private:
    std::shared_ptr<State> s_;
};
