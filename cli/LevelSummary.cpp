/*
 * Puts a level's summary into two forms, lines of text and a JSON object. Both take the starts
 * from one FindStarts scan and find the slots that hold text with SlotsInUse, so they agree on
 * what the level holds. They part in numbering: the text counts scripts from 1 and gives the slot
 * past the editable ones a line of its own, while the JSON counts from 0 and lists that slot with
 * the rest.
 */
#include "LevelSummary.h"

#include "DisplayText.h"
#include "check/MapCodes.h"
#include "level/Windows1252.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace {

// The slots that hold text.
template <std::size_t N>
std::vector<int> SlotsInUse(const std::array<std::string, N>& texts, std::size_t count) {
    // count may stop short of the array's end but must not pass N, as the index is not checked.
    // Texts "a", "", "b" with count 3 give slots 0 and 2.
    std::vector<int> slots;
    for (std::size_t i = 0; i < count; ++i)
        if (!texts[i].empty())
            slots.push_back(int(i));
    return slots;
}

// The slot numbers plus firstNumber, joined, or "none".
std::string SlotList(const std::vector<int>& slots, int firstNumber) {
    // Slots 0 and 2 with firstNumber 1 become "1, 3".
    std::string list;
    for (const int slot : slots)
        list += (list.empty() ? "" : ", ") + std::to_string(slot + firstNumber);
    return list.empty() ? "none" : list;
}

StartTable StartsOf(const LevelData& level) {
    StartTable table;
    FindStarts(level, table);
    return table;
}

} // namespace

std::string LevelSummary(const LevelData& level, bool forTerminal) {
    std::ostringstream out;
    // The title is the only text of the level printed here, so forTerminal changes nothing else.
    out << "Title: "
        << (forTerminal ? DisplayText::BytesForTerminal(level.title)
                        : Windows1252::ToUtf8(level.title))
        << '\n';
    out << "Size: " << level.width << " x " << level.height << '\n';

    std::string modes;
    // Any nonzero byte counts as allowed, and index 0 is the 1-player mode: bytes 1, 0, 1, 0 give
    // "1-player, 3-player".
    for (std::size_t i = 0; i < level.playersAllowed.size(); ++i) {
        if (level.playersAllowed[i] != 0)
            modes += (modes.empty() ? "" : ", ") + std::to_string(i + 1) + "-player";
    }
    out << "Players allowed: " << (modes.empty() ? "none" : modes) << '\n';

    const StartTable table = StartsOf(level);
    for (int p = 0; p < StartTable::kPlayerSlots; ++p) {
        out << "Player " << p + 1 << " start: ";
        if (table.HasPlayerStart(p))
            out << table.playerStarts[p].x << ", " << table.playerStarts[p].y << '\n';
        else
            out << "none\n";
    }
    out << "Bot starts: " << table.botCount << '\n';
    for (int b = 0; b < table.botCount; ++b) {
        // One value packs kind and facing: 6 is kind 6 / 4 = 1 and facing 6 % 4 = 2. Both index
        // the name tables without a check.
        const int value = table.botValues[b];
        out << "  " << table.botPositions[b].x << ", " << table.botPositions[b].y << ": "
            << BotKindNames[value / 4] << ' ' << FacingNames[value % 4] << '\n';
    }

    out << "Strings in use: " << SlotList(SlotsInUse(level.strings, level.strings.size()), 0)
        << '\n';
    out << "Scripts in use: "
        << SlotList(SlotsInUse(level.scripts, LevelData::kEditableScriptCount), 1) << '\n';
    // This index is the first one SlotsInUse left out above; index 15 is slot 16 when counted from
    // 1.
    if (!level.scripts[LevelData::kEditableScriptCount].empty())
        out << "Script slot 16 (stored, never shown or exported) holds text\n";
    return out.str();
}

nlohmann::ordered_json LevelSummaryJson(const LevelData& level, bool validates) {
    using json = nlohmann::ordered_json;
    const StartTable table = StartsOf(level);
    json players = json::array();
    for (int p = 0; p < StartTable::kPlayerSlots; ++p) {
        const CellPoint& start = table.playerStarts[p];
        // A missing start is written as null rather than left out, so that the position in the
        // array stays the player's number.
        players.push_back(table.HasPlayerStart(p) ? json{{"x", start.x}, {"y", start.y}}
                                                  : json(nullptr));
    }
    json bots = json::array();
    for (int b = 0; b < table.botCount; ++b) {
        const int value = table.botValues[b];
        bots.push_back({{"x", table.botPositions[b].x},
                        {"y", table.botPositions[b].y},
                        {"kind", std::string(BotKindNames[value / 4])},
                        {"facing", std::string(FacingNames[value % 4])}});
    }
    // An ordered_json keeps its keys as they were inserted, so the order of these assignments is
    // the order in the output.
    json summary = json::object();
    summary["title"] = Windows1252::ToUtf8(level.title);
    summary["width"] = level.width;
    summary["height"] = level.height;
    summary["playersAllowed"] = level.playersAllowed;
    summary["playerStarts"] = std::move(players);
    summary["botStarts"] = std::move(bots);
    summary["stringSlotsInUse"] = SlotsInUse(level.strings, level.strings.size());
    // The full size, not kEditableScriptCount: the last slot appears here as an ordinary number.
    summary["scriptSlotsInUse"] = SlotsInUse(level.scripts, level.scripts.size());
    summary["validates"] = validates;
    return summary;
}
