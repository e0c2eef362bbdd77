#pragma once

#include <filesystem>
#include <string>

// Paths and texts cross between the program's UTF-8 and the forms the
// system takes: UTF-16 for Win32, and std::filesystem::path, which on
// Windows would read a narrow string in the system's code page instead.
namespace Utf16 {

#ifdef _WIN32
// Bytes that are not UTF-8 become U+FFFD.
std::wstring Widen(const std::string& utf8);
// A lone surrogate becomes U+FFFD.
std::string Narrow(const std::wstring& utf16);
#endif

inline std::filesystem::path PathOf(const std::string& utf8) {
#ifdef _WIN32
    return std::filesystem::path(Widen(utf8));
#else
    return std::filesystem::path(utf8);
#endif
}

inline std::string Utf8Of(const std::filesystem::path& path) {
#ifdef _WIN32
    return Narrow(path.wstring());
#else
    return path.string();
#endif
}

} // namespace Utf16
