#pragma once
// An open capture file for access by byte offset, with the file number the store's callers see.
// Reads and writes name their offset, so a header rewrite never moves the append position.
// Failures raise VbError: 53 missing file, 70 refused access, 61 full disk, 75 any other failure.
//
// A process that writes through this layer ignores SIGXFSZ: a file size limit is a write error the
// caller reports, not the end of the program.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <sys/stat.h>

class Binary_file {
public:
    // read_regular reads a file without following a symbolic link or waiting for a FIFO's writer.
    enum class Mode { read_write, read_write_new, read_write_empty, read_only, read_regular };

    Binary_file() = default;
    ~Binary_file();
    Binary_file(const Binary_file&) = delete;
    Binary_file& operator=(const Binary_file&) = delete;

    // read_write_new creates a missing file; read_write_empty also cuts an existing one to nothing.
    void Open(const std::string& path, Mode mode);
    // Creates the file for reading and writing with `mode` (less the process's umask); false, with nothing
    // opened, when the name is taken, also by a symbolic link (an existing file is never opened, cut or
    // reached through a link, however close the other creation came). Raises as Open does.
    bool Create_New(const std::string& path, mode_t mode = 0666);
    // Creates a file in `folder` for reading and writing that no name reaches yet, so that it gets one only
    // once it is whole (Link_New) and is gone without a trace where the program ends first. `meant_for` is
    // the name it is meant to get, which the fault hook hears. False, with nothing opened, where the file
    // system makes no such files; raises as Open does.
    bool Create_Unnamed(const std::string& folder, const std::string& meant_for, mode_t mode);
    // Gives the file Create_Unnamed made the name `path` where no file has it (nor a symbolic link); false,
    // with nothing changed, where one has. Raises where the name cannot be made.
    bool Link_New(const std::string& path);
    void Close();
    bool Is_Open() const { return fd_ >= 0; }
    // The lowest number from 1 that no other open file holds; 0 while closed.
    int16_t Number() const { return number_; }
    const std::string& Path() const { return path_; }

    int64_t Size() const;
    // The open file's status (owner, mode, links, size, ...) but its times, which are left zero: asking for a
    // file's times makes the next writes of files costlier (Binary_file.cpp).
    struct stat Status() const;
    // Gives the open file to another owner or group (-1 keeps one): 0 or the errno that refused it.
    int Change_Owner(uid_t owner, gid_t group);
    // Sets the open file's permission bits as they are, whatever the umask.
    void Change_Mode(mode_t mode);
    // The current position: where the last read or write ended (0 after opening), or where Seek put it.
    int64_t Position() const { return position_; }
    void Seek(int64_t offset) { position_ = offset; }
    // Bytes read; fewer than asked at the end of the file.
    int64_t Read_At(int64_t offset, std::span<uint8_t> bytes) const;
    void Write_At(int64_t offset, std::span<const uint8_t> bytes);
    // Cuts the file to `length` bytes.
    void Truncate(int64_t length);
    // Everything written so far reaches the disk.
    void Sync();
    // Whether the path still names the open file: false once it was deleted, moved away or replaced. Where
    // it does, `status` (if given) takes the open file's status, as Status tells it.
    bool Path_Names_Open_File(struct stat* status = nullptr) const;
    // Holds bytes `offset` to `offset` + `length` of the file against every other opening that asks for
    // them, in this program or another, on this computer or, where the file system passes locks on, another
    // one: an advisory lock of this opening, given back by Unlock or when the file is closed or the
    // program ends in any way. An exclusive hold needs a file open for writing. While another holds them it
    // waits, where `wait`, at most Longest_Lock_Wait. Returns 0, EAGAIN where another still holds them, or
    // the errno that refused the lock (ENOLCK or EOPNOTSUPP where the file system keeps no locks).
    int Lock(int64_t offset, int64_t length, bool exclusive, bool wait = true);
    // Whether another opening, in this program or another, holds a lock in the way of such a hold now; false where
    // the file system keeps no locks. Looks only: it takes nothing, so nobody waits for it.
    bool Held_Elsewhere(int64_t offset, int64_t length, bool exclusive) const;
    // Who holds a lock in the way of such a hold, where the system tells ("process 1234 (name) of account");
    // "" where it does not (another program's lock of an open file description names no process).
    std::string Lock_Holder(int64_t offset, int64_t length, bool exclusive) const;
    // How long a lock is waited for: a few seconds, so no other program can hold this one up for good.
    static std::chrono::milliseconds Longest_Lock_Wait();
    static void Set_Lock_Wait(std::chrono::milliseconds wait);
    void Unlock(int64_t offset, int64_t length);

    // Whether the file carries no write permission for anybody (the read-only attribute).
    static bool Has_Read_Only_Attribute(const std::string& path);
    // Removes the file; a file that is not there is no error.
    static void Remove_File(const std::string& path);
    // Renames `from` to `to`, over a file of that name (within one folder: at once, whole or not at all).
    static void Rename(const std::string& from, const std::string& to);
    // Renames `from` to `to` where no file has that name; false, with nothing changed, where one has.
    static bool Rename_New(const std::string& from, const std::string& to);
    // Makes the creation or removal of files in the folder that holds `path` durable; `held`, a descriptor of
    // that folder the caller keeps open, is synced in place of opening it again.
    static void Sync_Folder_Of(const std::string& path, int held = -1);

    // The disk as a test wants it to fail. Before each system call that reads or changes a file or takes
    // a lock the hook is asked (of a rename or a link, with the name it makes; lock_wait before each wait for a
    // lock another holds); `bytes` caps what a read or write may move this call (a short one; -1: no cap),
    // and `error`, when not 0, fails the call with that errno after those bytes are moved.
    // make_unnamed: asked with the folder before an unnamed file is made there; an error answered is the
    // system's, so EOPNOTSUPP stands for a file system that makes no such files.
    enum class Operation { open_for_writing, write, truncate, sync, remove, rename, link, read, lock, lock_wait, make_unnamed };
    struct Fault {
        int64_t bytes = -1;
        int error = 0;
    };
    using Fault_hook = std::function<Fault(Operation, const std::string& path, int64_t offset, int64_t size)>;
    static void Set_Fault_Hook(Fault_hook hook);

private:
    // False only when O_EXCL finds the name taken.
    bool Open_With(const std::string& path, int flags, bool writing, mode_t mode = 0666);

    int fd_ = -1;
    int16_t number_ = 0;
    std::string path_;
    mutable int64_t position_ = 0;
    // The open file's device and inode, learnt at the first look: they stay while it is open, so that every
    // later look asks the system only what the path names.
    struct Identity {
        dev_t device;
        ino_t inode;
    };
    mutable std::optional<Identity> identity_;
};
