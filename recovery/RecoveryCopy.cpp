/*
 * Turns a level and its origin into the bytes of a recovery copy and back. The header is a magic
 * line and three counted fields in the fixed order path, time, writer; a line "level" ends it and
 * the level file fills the rest. Parse eats a view from the front and gives up at the first
 * mismatch, so Serialize and Parse must change together.
 */
#include "recovery/RecoveryCopy.h"

#include "level/LevelFile.h"

#include <charconv>
#include <span>

namespace {

// The line feed is part of the match, so a format numbered 10 would not pass for this one.
constexpr std::string_view kMagic = "Tessel recovery copy 1\n";

void Field(std::string& out, std::string_view key, std::string_view value) {
    out.append(key);
    out += ' ';
    // The byte count lets a value hold line feeds of its own, as a path may: "/a/b" is stored as
    // "path 4", a line feed, "/a/b" and a line feed.
    out += std::to_string(value.size());
    out += '\n';
    out.append(value);
    out += '\n';
}

// Reads "key length\n" and the value after it from rest; false when rest
// does not start with that key or is cut short.
bool ReadField(std::string_view& rest, std::string_view key, std::string_view& value) {
    if (!rest.starts_with(key) || rest.size() <= key.size() || rest[key.size()] != ' ')
        return false;
    rest.remove_prefix(key.size() + 1);
    const std::size_t lineEnd = rest.find('\n');
    if (lineEnd == std::string_view::npos)
        return false;
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + lineEnd, length);
    // The digits must reach the end of the line; an empty, signed or overflowing length fails too.
    if (error != std::errc() || end != rest.data() + lineEnd)
        return false;
    rest.remove_prefix(lineEnd + 1);
    // Equal is refused as well, since the line feed after the value needs one more byte. This also
    // keeps length + 1 below from overflowing.
    if (length >= rest.size() || rest[length] != '\n')
        return false;
    value = rest.substr(0, length);
    rest.remove_prefix(length + 1);
    return true;
}

bool ReadNumber(std::string_view text, std::int64_t& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string RecoveryCopy::Serialize(const LevelData& level, const std::string& levelPath,
                                    std::int64_t writtenAt, std::int64_t writerPid) {
    std::string out(kMagic);
    Field(out, "path", levelPath);
    Field(out, "time", std::to_string(writtenAt));
    Field(out, "writer", std::to_string(writerPid));
    out += "level\n";
    out += LevelFile::Serialize(level);
    return out;
}

std::optional<RecoveryCopy> RecoveryCopy::Parse(std::string_view bytes, std::string& failure) {
    failure = "not a recovery copy";
    if (!bytes.starts_with(kMagic))
        return std::nullopt;
    std::string_view rest = bytes.substr(kMagic.size());
    std::string_view path, time, writer;
    RecoveryCopy copy;
    if (!ReadField(rest, "path", path) || !ReadField(rest, "time", time) ||
        !ReadField(rest, "writer", writer) || !ReadNumber(time, copy.writtenAt) ||
        !ReadNumber(writer, copy.writerPid) || !rest.starts_with("level\n")) {
        failure = "its header is damaged";
        return std::nullopt;
    }
    rest.remove_prefix(6);
    LevelFile::ReadResult level = LevelFile::Parse(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()));
    if (!level) {
        failure = "its level is damaged (" + level.failure + ")";
        return std::nullopt;
    }
    copy.level = std::move(*level);
    // path is a view into bytes; the copy takes a string of its own.
    copy.levelPath = path;
    failure.clear();
    return copy;
}
