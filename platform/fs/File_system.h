#pragma once
// Files, folders and drives, with the answers and error numbers of the scripting file-system object
// the system's procedures were written against: a missing file raises 53, a missing folder 76, a
// refused access 70, any other failure 75 (all as VbError).
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

// Raises the error of a failed system call on `path`: `missing` (53 or 76) for a path that is not
// there, 70 for refused access, 61 for a full disk, 75 for anything else.
[[noreturn]] void Raise_File_Error(int error, int32_t missing, const std::string& path);

// Whether a file (not a folder) is there. A path that cannot be looked at raises.
bool File_Exists(const std::string& path);
bool Folder_Exists(const std::string& path);

// Why no file can be made in `folder`, as this process's rights and the file system stand: 0 when one
// can, else the errno (ENOENT or ENOTDIR: no such folder; EACCES; EROFS).
int Creation_Refusal(const std::string& folder);

// Deletes the file, also when it is read-only. A folder is no file (53).
void Delete_File(const std::string& path);

// The right this process lacks to read the file at `path`, as the operator is told it ("the right to read
// it", "the right to enter the folder /x"); "" where it has them (or the file is not there).
std::string Missing_Read_Right(const std::string& path);

int64_t File_Size(const std::string& path);
// Last modification, in seconds since the epoch.
int64_t Last_Modified(const std::string& path);
// Creation, in seconds since the epoch; the last modification where the file system keeps no birth time.
int64_t Created(const std::string& path);

struct File_Info {
    std::string name;  // without the folder
    int64_t size = 0;
    int64_t modified = 0;  // seconds since the epoch
};
// The files of a folder (not its subfolders), in no particular order.
std::vector<File_Info> Folder_Files(const std::string& folder);

// The kind of drive that holds the path, numbered as the system's callers expect.
enum Drive_Kind : int32_t {
    Drive_Unknown = 0, Drive_No_Root = 1, Drive_Removable = 2, Drive_Fixed = 3, Drive_Remote = 4,
    Drive_CDRom = 5, Drive_RamDisk = 6,
};
// A fixed disk whose block device is removable (USB stick, memory card) is a removable drive.
int32_t Drive_Type(const std::string& path);
// Whether the block device `major`:`minor` (a partition or a whole disk) is removable, as the sysfs
// tree under `sys_root` ("/sys" on a running system) tells: the disk's "removable" flag, or a disk
// attached through USB.
bool Block_Device_Removable(const std::string& sys_root, unsigned major, unsigned minor);
// The kind of drive a FUSE mount of `source` is: a disk mounted through it (a stick formatted for
// Windows) goes by its block device, as the sysfs tree under `sys_root` tells; any other source (a
// network or cloud mount) is remote.
int32_t Fuse_Drive_Type(const std::string& source, const std::string& sys_root);
// The source of the mount that holds `path` (for a network share "//server/share" or "server:/export"),
// from a mount table in the form of /proc/self/mounts; "" when no mount holds it.
std::string Mount_Source(std::string_view mounts, const std::string& path);
// The same from the running system's mount table.
std::string Share_Name(const std::string& path);

// The folder that holds `path`: "." for a bare name, "/" for a name in the root.
std::string Folder_Of(const std::string& path);

// Makes the creation, renaming or removal of files in `folder` durable: 0 or the errno. A folder whose
// file system cannot sync one (EINVAL, EROFS: some removable media) is as durable as it gets: 0. `held`, a
// descriptor of that folder the caller keeps open, is synced in place of opening it again.
int Sync_Folder(const std::string& folder, int held = -1);

// Makes a rename from `from` to `to` durable: the folder of `to` synced, and that of `from` when it is
// another one. 0 or the errno, as Sync_Folder.
int Sync_Rename(const std::string& from, const std::string& to);

// Makes the folder and the folders above it that are missing, each made one synced into the folder that
// holds it, so a power cut does not take a new folder with the files saved in it. 0 or the errno.
int Create_Folders(const std::string& folder);

// Sees every folder sync just before it is made; an answer other than 0 fails that sync with the errno
// answered, in place of making it. No hook: folders are synced plainly.
using Folder_sync_hook = std::function<int(const std::string& folder)>;
void Set_Folder_Sync_Hook(Folder_sync_hook hook);

// Replaces the file's content all at once: written to a temporary file beside it, synced, renamed over
// it and its folder synced, so a failed write, a crash or a power cut leaves either the old or the new
// content; the file keeps its permissions. The temporary file is named "<name>.vtmp-" and six letters
// or digits, its name shortened as Fitting_Path does where the whole would be too long; those that a killed run left behind are removed the next time a file of that folder is
// written, unless a writer still holds them. A symbolic link keeps leading to the file: its target gets the content. The
// result is 0 or the errno; `created` tells whether the temporary file could be made, that is whether
// the failure came from writing rather than from creating the file.
int Write_File_Atomic(const std::string& path, std::string_view content, bool* created = nullptr);

// Copies the file, over an existing destination: the copy is written beside the destination, as a
// temporary file of the same kind as Write_File_Atomic's, and renamed over it when whole, its folder
// synced, so a failed copy leaves the destination as it was. After every chunk `progress` (total
// bytes, bytes copied) runs; an answer other than 0 stops the copy (ECANCELED). The result is 0 or the
// errno.
int Copy_File(const std::string& source, const std::string& destination,
              const std::function<int32_t(int64_t total, int64_t copied)>& progress);

// The name with "_" for every character that a common file system (FAT and exFAT on a memory stick,
// NTFS, ext4) refuses in a file name: control characters, "/", "\", ":", "*", "?", '"', "<", ">", "|";
// also for each character of `also`, which a caller's own naming rule adds.
std::string Portable_File_Name(std::string name, std::string_view also = {});

// The longest file name a folder takes (NAME_MAX of the file systems heats and exports are kept on).
inline constexpr size_t Name_Max = 255;

// `path` and `suffix` as one path whose file name a folder takes. A name that would be too long keeps
// the start of its own (cut between UTF-8 characters), "~" and a hash of the whole, then the suffix, so
// it stays the same every time and differs from every other long name's.
std::string Fitting_Path(const std::string& path, std::string_view suffix);

// 64-bit FNV-1a of `bytes`, continued from `hash`: the same on every run and machine, for names and
// short checks kept on disk.
inline constexpr uint64_t Fnv_Basis = 0xcbf29ce484222325ull;
template <class Bytes>
uint64_t Fnv_1a(uint64_t hash, const Bytes& bytes) {
    for (auto byte : bytes) hash = (hash ^ static_cast<uint8_t>(byte)) * 0x100000001b3ull;
    return hash;
}

// A 64-bit check of `bytes` kept on disk (XXH3), the same on every run and machine: a whole header record
// is checked in a microsecond or two at every result stored. Any change of the bytes, or of their length,
// changes it but for a chance of one in 2^64.
uint64_t Check_XXH3(std::span<const uint8_t> bytes);

// A 64-bit number kept on disk little-endian, as every machine reads it.
uint64_t Get_LE64(const uint8_t* at);
void Put_LE64(uint8_t* at, uint64_t value);

// 64 bits from the system's random source, which nobody can foresee.
uint64_t Random_64();

// The account's name, or "user id <uid>" where the system names none.
std::string Account_Name(uint32_t uid);
// Whether the account `uid` belongs to group `gid`: its own group or one that lists it.
bool In_Group(uint32_t uid, uint32_t gid);

// The running executable's full path; "" when the system does not tell.
std::string Executable_Path();

}  // namespace fs
