/*
 * Formats merge conflicts one at a time as Conflict receives them. Text builds the wording once,
 * and it serves both as the line for standard error and as the "message" of the JSON entry. Lines
 * gather in errorLines until a block is full, while the JSON is put together by hand and passed on
 * entry by entry, so no document is built in memory. The constructor writes the document's head
 * and Finish its end, so Finish must be called once, after the last conflict.
 */
#include "MergeConflictReport.h"

#include "level/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace {

using Field = MergeConflict::Field;

std::string Value(const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string("none");
}

// Unquoted, so that the reader gets a JSON number or null, where Value says "none".
std::string JsonValue(const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string("null");
}

std::string Sides(const MergeConflict& c) {
    return "ours " + Value(c.ours) + ", theirs " + Value(c.theirs) + ", base " + Value(c.base);
}

std::string SizeText(const MergeConflict::Extent& size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

std::string SizeJson(const MergeConflict::Extent& size) {
    return "{\"width\": " + std::to_string(size.width) +
           ", \"height\": " + std::to_string(size.height) + "}";
}

// The name of the field in the JSON level document.
const char* FieldName(Field field) {
    // The default stands for the foreground. A field added to the enum without a case here would
    // be named so, and Text and Entry would treat it as a cell.
    switch (field) {
    case Field::Title:
        return "title";
    case Field::Description:
        return "description";
    case Field::PlayerMode:
        return "playersAllowed";
    case Field::Size:
        return "size";
    case Field::String:
        return "strings";
    case Field::Script:
        return "scripts";
    case Field::Background:
        return "background";
    default:
        return "foreground";
    }
}

} // namespace

MergeConflictReport::MergeConflictReport(std::string levelName, std::ostream& errors,
                                         AtomicFile* jsonFile)
    : name(std::move(levelName)), err(errors), json(jsonFile) {
    // dump adds the quotes and escapes the name. A path may hold bytes that are not UTF-8; with
    // the replace handler they become replacement characters, where the default handler would
    // throw.
    if (json != nullptr)
        json->Write(
            "{\n  \"level\": " +
            nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
            ",\n  \"conflicts\": [");
}

std::string MergeConflictReport::Text(const MergeConflict& c) {
    constexpr const char* kBothSides = ": changed on both sides";
    // Index 1 is the "2-player mode" and script index 2 is "script 3", but string index 2 stays
    // "string 2". Changed texts are not quoted, which keeps each conflict on one line.
    switch (c.field) {
    case Field::Title:
    case Field::Description:
        return std::string(FieldName(c.field)) + kBothSides;
    case Field::PlayerMode:
        return std::to_string(c.index + 1) + "-player mode: " + Sides(c);
    case Field::Size:
        return "size: ours " + SizeText(c.oursSize) + ", theirs " + SizeText(c.theirsSize) +
               ", base " + SizeText(c.baseSize);
    case Field::String:
        return "string " + std::to_string(c.index) + kBothSides;
    case Field::Script:
        return "script " + std::to_string(c.index + 1) + kBothSides;
    default:
        return std::to_string(c.x) + ", " + std::to_string(c.y) + ": " + FieldName(c.field) + ": " +
               Sides(c);
    }
}

void MergeConflictReport::Conflict(const MergeConflict& conflict) {
    const std::string text = Text(conflict);
    errorLines += name;
    errorLines += ": ";
    errorLines += text;
    errorLines += '\n';
    // Checked only after a whole line was added, so a block never ends inside a line; it may pass
    // kBlock by part of the last one.
    if (errorLines.size() >= kBlock)
        FlushErrors();
    if (json != nullptr)
        Entry(conflict, text);
}

void MergeConflictReport::Entry(const MergeConflict& c, const std::string& text) {
    // The comma goes before every entry but the first, so none is left over after the last, which
    // JSON would not allow.
    std::string entry = first ? "\n    {\"field\": \"" : ",\n    {\"field\": \"";
    first = false;
    entry += FieldName(c.field);
    entry += '"';
    switch (c.field) {
    case Field::Title:
    case Field::Description:
        break;
    case Field::PlayerMode:
        entry += ", \"mode\": " + std::to_string(c.index + 1) + ", \"ours\": " + JsonValue(c.ours) +
                 ", \"theirs\": " + JsonValue(c.theirs) + ", \"base\": " + JsonValue(c.base);
        break;
    case Field::Size:
        entry += ", \"ours\": " + SizeJson(c.oursSize) + ", \"theirs\": " + SizeJson(c.theirsSize) +
                 ", \"base\": " + SizeJson(c.baseSize);
        break;
    // The slot counts from 0 for both kinds, unlike the message: script index 2 has "slot": 2
    // beside "script 3".
    case Field::String:
    case Field::Script:
        entry += ", \"slot\": " + std::to_string(c.index);
        break;
    default:
        entry += ", \"x\": " + std::to_string(c.x) + ", \"y\": " + std::to_string(c.y) +
                 ", \"ours\": " + JsonValue(c.ours) + ", \"theirs\": " + JsonValue(c.theirs) +
                 ", \"base\": " + JsonValue(c.base);
        break;
    }
    // The message holds digits, letters, commas and colons only.
    entry += ", \"message\": \"" + text + "\"}";
    json->Write(entry);
}

// Does nothing on an empty buffer, so a merge without conflicts leaves standard error alone.
void MergeConflictReport::FlushErrors() {
    if (errorLines.empty())
        return;
    err.write(errorLines.data(), std::streamsize(errorLines.size()));
    err.flush();
    errorLines.clear();
}

void MergeConflictReport::Finish() {
    FlushErrors();
    // If first is still true there was no entry, and the bracket closes at once as "[]"; otherwise
    // it goes on a line of its own.
    if (json != nullptr)
        json->Write(first ? "]\n}\n" : "\n  ]\n}\n");
}
