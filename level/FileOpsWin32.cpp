// FileOps on Win32. Descriptors are the C runtime's, each owning the handle
// it was made from, so that callers keep the one int they know; every call
// works on the handle itself. Paths come in UTF-8 and go to the system in
// UTF-16, long ones through the \\?\ prefix. Files are opened sharing read,
// write and delete, so that a reader and a replacement never lock each
// other out; a file another program holds without sharing fails the call.
// A file made new and alone (O_CREAT | O_EXCL: a temporary file) is marked
// to go when its last handle closes, so that a killed save leaves nothing;
// a second handle keeps it until Rename puts it in place or Remove drops it.
#include "level/FileOps.h"

#include "level/Utf16.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <fcntl.h>
#include <io.h>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CANNOT_MAKE:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    default:
        return EIO;
    }
}

bool Failed() {
    errno = ErrnoOf(::GetLastError());
    return false;
}

// The last name of a path, as Win32 sees it (either slash).
std::wstring LastName(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any case, with or
// without an extension or trailing spaces: names that Windows gives to
// devices in every folder. Such a name is opened as the device and never
// created, replaced or removed as a file.
bool IsDeviceName(const std::wstring& name, std::wstring* device = nullptr) {
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && (stem.back() == L' ' || stem.back() == L':'))
        stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](wchar_t c) { return wchar_t(std::towupper(std::wint_t(c))); });
    bool named = stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" ||
                 stem == L"CONIN$" || stem == L"CONOUT$";
    if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0))
        named = stem[3] >= L'1' && stem[3] <= L'9';
    if (named && device != nullptr)
        *device = L"\\\\.\\" + stem;
    return named;
}

// The path as Win32 takes it: UTF-16, a device name as the device, and a
// path too long for the usual limit as a full path with the \\?\ prefix.
std::wstring SystemPath(const std::string& path) {
    std::wstring wide = Utf16::Widen(path);
    std::wstring device;
    if (IsDeviceName(LastName(wide), &device))
        return device;
    if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return wide;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    full.resize(length);
    if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
        return full;
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// A descriptor that owns the handle, or -1 with the handle closed.
int DescriptorOf(HANDLE handle, int flags) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                     (flags & O_ACCMODE) == O_RDONLY ? _O_RDONLY : 0);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

bool StatHandle(HANDLE handle, FileStat& info) {
    info = FileStat{};
    switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR:
        info.st_mode = S_IFCHR | 0666;
        return true;
    case FILE_TYPE_PIPE:
        info.st_mode = S_IFIFO | 0666;
        return true;
    default:
        // A disk file, or a folder, whose type Wine leaves unknown: the
        // file's information tells.
        break;
    }
    BY_HANDLE_FILE_INFORMATION file;
    if (!::GetFileInformationByHandle(handle, &file))
        return Failed();
    info.st_dev = file.dwVolumeSerialNumber;
    info.st_ino = (std::uint64_t(file.nFileIndexHigh) << 32) | file.nFileIndexLow;
    info.st_size = std::int64_t((std::uint64_t(file.nFileSizeHigh) << 32) | file.nFileSizeLow);
    const unsigned permissions = (file.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    if (file.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        info.st_mode = S_IFLNK | 0777;
    else if (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        info.st_mode = S_IFDIR | 0777;
    else
        info.st_mode = S_IFREG | permissions;
    return true;
}

// The handles that keep new temporary files, by the name they were made
// with.
class Keepers {
public:
    // Marks the file on handle to go with its last handle, and keeps a
    // handle of its own on it. False when the system cannot mark it.
    bool Keep(const std::string& name, HANDLE handle) {
        HANDLE keeper = nullptr;
        if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &keeper, 0,
                               FALSE, DUPLICATE_SAME_ACCESS))
            return false;
        if (!Mark(keeper, true)) {
            ::CloseHandle(keeper);
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex);
        handles[name] = keeper;
        return true;
    }
    // Unmarks the file, which then stays once its handles are closed.
    bool Release(const std::string& name) {
        HANDLE keeper = Take(name);
        if (keeper == nullptr)
            return true;
        const bool unmarked = Mark(keeper, false);
        ::CloseHandle(keeper);
        return unmarked;
    }
    // Closes the keeping handle: the file goes with it. False when the name
    // was not kept.
    bool Drop(const std::string& name) {
        HANDLE keeper = Take(name);
        if (keeper == nullptr)
            return false;
        ::CloseHandle(keeper);
        return true;
    }

private:
    static bool Mark(HANDLE handle, bool goes) {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = goes ? TRUE : FALSE;
        return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                            sizeof disposition) != 0;
    }
    HANDLE Take(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = handles.find(name);
        if (found == handles.end())
            return nullptr;
        HANDLE keeper = found->second;
        handles.erase(found);
        return keeper;
    }

    std::mutex mutex;
    std::map<std::string, HANDLE> handles;
};

Keepers& TemporaryKeepers() {
    static Keepers keepers;
    return keepers;
}

int OpenWith(const std::string& path, int flags, mode_t mode, DWORD share) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP; // no unnamed files: a named temporary instead
        return -1;
    }
    const std::wstring name = SystemPath(path);
    const bool device = name.rfind(L"\\\\.\\", 0) == 0;
    DWORD access = 0;
    switch (flags & O_ACCMODE) {
    case O_RDONLY: access = GENERIC_READ; break;
    case O_WRONLY: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    const bool temporary = !device && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
    if (temporary)
        access |= DELETE;
    DWORD disposition = OPEN_EXISTING;
    if (!device && (flags & O_CREAT) != 0)
        disposition = (flags & O_EXCL) != 0 ? CREATE_NEW
                      : (flags & O_TRUNC) != 0 ? CREATE_ALWAYS
                                               : OPEN_ALWAYS;
    else if (!device && (flags & O_TRUNC) != 0)
        disposition = TRUNCATE_EXISTING;
    DWORD attributes = FILE_FLAG_BACKUP_SEMANTICS; // folders open too
    attributes |= (mode & 0200) != 0 || (flags & O_CREAT) == 0 ? FILE_ATTRIBUTE_NORMAL
                                                               : FILE_ATTRIBUTE_READONLY;
    HANDLE handle =
        ::CreateFileW(name.c_str(), access, share, nullptr, disposition, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        errno = ErrnoOf(error);
        if (device && errno == ENOENT)
            errno = ENXIO; // a device name with no device behind it
        else if (error == ERROR_ACCESS_DENIED && (flags & O_ACCMODE) != O_RDONLY) {
            const DWORD kind = ::GetFileAttributesW(name.c_str());
            if (kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY))
                errno = EISDIR;
        }
        return -1;
    }
    // A read-only file is not written, whoever the process runs as (Wine
    // lets root write it).
    if (!device && (flags & O_ACCMODE) != O_RDONLY && disposition != CREATE_NEW &&
        disposition != CREATE_ALWAYS) {
        BY_HANDLE_FILE_INFORMATION file;
        if (::GetFileInformationByHandle(handle, &file) &&
            (file.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 &&
            (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            ::CloseHandle(handle);
            errno = EACCES;
            return -1;
        }
        // A folder is not written, as on POSIX (Wine opens one to write).
        if (::GetFileInformationByHandle(handle, &file) &&
            (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            ::CloseHandle(handle);
            errno = EISDIR;
            return -1;
        }
    }
    if (temporary && !TemporaryKeepers().Keep(path, handle)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        ::DeleteFileW(name.c_str());
        errno = ErrnoOf(error);
        return -1;
    }
    if ((flags & O_DIRECTORY) != 0) {
        FileStat info;
        if (!StatHandle(handle, info) || !S_ISDIR(info.st_mode)) {
            ::CloseHandle(handle);
            errno = ENOTDIR;
            return -1;
        }
    }
    return DescriptorOf(handle, flags);
}

} // namespace

int FileOps::Open(const std::string& path, int flags, mode_t mode) {
    return OpenWith(path, flags, mode, kShareAll);
}

int FileOps::OpenToRead(const std::string& path) {
    return OpenWith(path, O_RDONLY, 0, kShareAll);
}

bool FileOps::Stat(int fd, FileStat& info) {
    return StatHandle(HandleOf(fd), info);
}

// The name itself: a reparse point (a symbolic link, a junction) is not
// followed, and a device name is a device.
bool FileOps::StatName(const std::string& path, FileStat& info) {
    const std::wstring name = SystemPath(path);
    HANDLE handle =
        ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Failed();
    const bool known = StatHandle(handle, info);
    ::CloseHandle(handle);
    return known;
}

bool FileOps::StatTarget(const std::string& path, FileStat& info) {
    const std::wstring name = SystemPath(path);
    HANDLE handle = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Failed();
    const bool known = StatHandle(handle, info);
    ::CloseHandle(handle);
    return known;
}

// The path the system resolves for the open file; where it cannot say
// (Wine, past MAX_PATH), openedAs made a full path. The caller checks that
// the path names that file.
std::string FileOps::PathOf(int fd, const std::string& openedAs) {
    HANDLE handle = HandleOf(fd);
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return {};
    // Room for the longest path there is.
    std::wstring path(32768, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= path.size()) {
        const std::wstring given = Utf16::Widen(openedAs);
        const DWORD size = ::GetFullPathNameW(given.c_str(), DWORD(path.size()), path.data(),
                                              nullptr);
        if (size == 0 || size >= path.size())
            return {};
        path.resize(size);
        return Utf16::Narrow(path);
    }
    path.resize(length);
    // \\?\C:\... is kept only where the path needs it.
    if (path.size() < MAX_PATH - 12 + 4 && path.rfind(L"\\\\?\\", 0) == 0 &&
        path.rfind(L"\\\\?\\UNC\\", 0) != 0)
        path.erase(0, 4);
    return Utf16::Narrow(path);
}

long FileOps::Read(int fd, void* data, std::size_t size) {
    DWORD got = 0;
    const DWORD want = DWORD(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(HandleOf(fd), data, want, &got, nullptr)) {
        if (::GetLastError() == ERROR_BROKEN_PIPE)
            return 0; // the writer closed its end
        Failed();
        return -1;
    }
    return long(got);
}

long FileOps::Write(int fd, const void* data, std::size_t size) {
    DWORD written = 0;
    const DWORD want = DWORD(std::min<std::size_t>(size, 1u << 30));
    if (!::WriteFile(HandleOf(fd), data, want, &written, nullptr)) {
        Failed();
        return -1;
    }
    return long(written);
}

bool FileOps::Truncate(int fd) {
    HANDLE handle = HandleOf(fd);
    LARGE_INTEGER start{};
    return (::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle)) ||
           Failed();
}

bool FileOps::Flush(int fd) {
    return ::FlushFileBuffers(HandleOf(fd)) || Failed();
}

bool FileOps::Close(int fd) {
    return ::_close(fd) == 0;
}

bool FileOps::Link(int, const std::string&) {
    errno = EOPNOTSUPP; // never reached: Open offers no unnamed file
    return false;
}

// Windows files have no POSIX owner; the owner of a replacement is the
// one who saves, as with any program that writes a new file.
bool FileOps::Chown(int, uid_t, gid_t) {
    return true;
}

// The one permission Windows keeps on a file: read-only.
bool FileOps::Chmod(int fd, mode_t mode) {
    FILE_BASIC_INFO basic{};
    HANDLE handle = HandleOf(fd);
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return Failed();
    const DWORD before = basic.FileAttributes;
    if ((mode & 0200) != 0)
        basic.FileAttributes &= ~DWORD(FILE_ATTRIBUTE_READONLY);
    else
        basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (basic.FileAttributes == before)
        return true;
    if (basic.FileAttributes == 0)
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) || Failed();
}

namespace {

// A rename by handle with POSIX semantics (Windows 10 1809 and later, on
// NTFS): the target's name goes over at once even while a reader that
// shares deletion holds the old file open, which MoveFileExW refuses.
bool RenameOverAnOpenFile(const std::wstring& source, const std::wstring& target) {
    struct RenameInformation {
        DWORD flags;
        HANDLE rootDirectory;
        DWORD fileNameLength;
        WCHAR fileName[1];
    };
    constexpr auto kRenameInfoEx = FILE_INFO_BY_HANDLE_CLASS(22);
    constexpr DWORD kReplaceIfExists = 0x1;
    constexpr DWORD kPosixSemantics = 0x2;
    const DWORD size = ::GetFullPathNameW(target.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return false;
    std::wstring full(size, L'\0');
    full.resize(::GetFullPathNameW(target.c_str(), size, full.data(), nullptr));
    if (full.rfind(L"\\\\?\\", 0) == 0)
        full.erase(0, 4);
    const std::wstring name = L"\\??\\" + full;
    std::vector<char> bytes(sizeof(RenameInformation) + name.size() * sizeof(WCHAR));
    auto* info = reinterpret_cast<RenameInformation*>(bytes.data());
    info->flags = kReplaceIfExists | kPosixSemantics;
    info->rootDirectory = nullptr;
    info->fileNameLength = DWORD(name.size() * sizeof(WCHAR));
    std::copy(name.begin(), name.end(), info->fileName);
    HANDLE handle = ::CreateFileW(source.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool renamed =
        ::SetFileInformationByHandle(handle, kRenameInfoEx, info, DWORD(bytes.size())) != 0;
    ::CloseHandle(handle);
    return renamed;
}

} // namespace

// Replaces the target in one step, written through to the disk.
bool FileOps::Rename(const std::string& from, const std::string& to) {
    const std::wstring source = SystemPath(from);
    const std::wstring target = SystemPath(to);
    if (target.rfind(L"\\\\.\\", 0) == 0 || source.rfind(L"\\\\.\\", 0) == 0) {
        errno = EINVAL; // a device is never replaced by a file
        return false;
    }
    if (!TemporaryKeepers().Release(from))
        return Failed();
    if (::MoveFileExW(source.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED && RenameOverAnOpenFile(source, target))
        return true;
    errno = ErrnoOf(error);
    return false;
}

bool FileOps::Remove(const std::string& path) {
    const std::wstring name = SystemPath(path);
    if (name.rfind(L"\\\\.\\", 0) == 0) {
        errno = EINVAL;
        return false;
    }
    if (TemporaryKeepers().Drop(path))
        return true; // a temporary file, gone with the handle that kept it
    if (::DeleteFileW(name.c_str()))
        return true;
    // As on POSIX, a file's own read-only mark does not keep it in its
    // folder (a temporary given the mode of the file it replaces).
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (::GetLastError() == ERROR_ACCESS_DENIED || (attributes != INVALID_FILE_ATTRIBUTES &&
                                                    (attributes & FILE_ATTRIBUTE_READONLY))) {
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            ::SetFileAttributesW(name.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)) &&
            ::DeleteFileW(name.c_str()))
            return true;
    }
    return Failed();
}

// MOVEFILE_WRITE_THROUGH already made the folder's entry durable.
void FileOps::SyncFolder(const std::string&) {}

FileOps& FileOps::Default() {
    static FileOps ops;
    return ops;
}
