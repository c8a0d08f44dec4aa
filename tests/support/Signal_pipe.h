#pragma once
// A pipe the processes of a test signal each other through, one byte a signal, one way: a process that takes
// from it gives nothing through it. A child role is given the ends it uses (Start_Child_Role); a program
// started otherwise has neither, and holds no end that would keep a taker waiting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

struct Signal_pipe {
    Signal_pipe() { EXPECT_EQ(pipe2(fd, O_CLOEXEC), 0); }
    // The ends a child role was given by their numbers (-1: not given).
    Signal_pipe(int taking_end, int giving_end) : fd{taking_end, giving_end} {}
    ~Signal_pipe() {
        for (int end : fd)
            if (end >= 0) close(end);
    }
    Signal_pipe(const Signal_pipe&) = delete;
    Signal_pipe& operator=(const Signal_pipe&) = delete;
    void Give() const {
        const char byte = 1;
        if (write(fd[1], &byte, 1) != 1) _exit(90);
    }
    // False when every writer is gone without a signal: the taker's own end for writing is closed first, or a
    // process that ended before its signal would be waited for as long as the taker lives.
    bool Take() const {
        if (fd[1] >= 0) close(fd[1]);
        fd[1] = -1;
        char byte = 0;
        return read(fd[0], &byte, 1) == 1;
    }
    mutable int fd[2]{-1, -1};
};
