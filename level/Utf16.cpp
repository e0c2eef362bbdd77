/*
 * Converts text between UTF-8 and UTF-16 with two Win32 calls each way, one to measure the result
 * and one to fill it.
 */
#include "level/Utf16.h"

#include <windows.h>

namespace Utf16 {

std::wstring Widen(const std::string& utf8) {
    // Win32 rejects a source length of 0, so empty text returns early.
    if (utf8.empty())
        return {};
    const int size = int(utf8.size());
    // With an explicit size no terminator is counted: the two bytes of "é" give 1.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& utf16) {
    if (utf16.empty())
        return {};
    const int size = int(utf16.size());
    // CP_UTF8 requires the last two arguments to be null; "€", one unit, measures 3 bytes.
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(std::size_t(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

} // namespace Utf16
