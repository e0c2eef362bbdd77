#include "LevelSummary.h"

#include "check/MapCodes.h"
#include "level/Windows1252.h"

#include <sstream>

namespace {

// Joins the numbers of the slots that hold text, or "none".
template <std::size_t N>
std::string SlotsInUse(const std::array<std::string, N>& texts, std::size_t count,
                       int firstNumber) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) {
        if (texts[i].empty())
            continue;
        if (!list.empty())
            list += ", ";
        list += std::to_string(int(i) + firstNumber);
    }
    return list.empty() ? "none" : list;
}

} // namespace

std::string LevelSummary(const LevelData& level) {
    std::ostringstream out;
    out << "Title: " << Windows1252::ToUtf8(level.title) << '\n';
    out << "Size: " << level.width << " x " << level.height << '\n';

    std::string modes;
    for (std::size_t i = 0; i < level.playersAllowed.size(); ++i) {
        if (level.playersAllowed[i] != 0)
            modes += (modes.empty() ? "" : ", ") + std::to_string(i + 1) + "-player";
    }
    out << "Players allowed: " << (modes.empty() ? "none" : modes) << '\n';

    StartTable table;
    ClassifyPass(level, table, [](int, int, int) {});
    for (int p = 0; p < StartTable::kPlayerSlots; ++p) {
        out << "Player " << p + 1 << " start: ";
        if (table.HasPlayerStart(p))
            out << table.playerStarts[p].x << ", " << table.playerStarts[p].y << '\n';
        else
            out << "none\n";
    }
    out << "Bot starts: " << table.botCount << '\n';
    for (int b = 0; b < table.botCount; ++b) {
        const int value = table.botValues[b];
        out << "  " << table.botPositions[b].x << ", " << table.botPositions[b].y << ": "
            << BotKindNames[value / 4] << ' ' << FacingNames[value % 4] << '\n';
    }

    out << "Strings in use: " << SlotsInUse(level.strings, level.strings.size(), 0) << '\n';
    out << "Scripts in use: " << SlotsInUse(level.scripts, LevelData::kEditableScriptCount, 1)
        << '\n';
    if (!level.scripts[LevelData::kEditableScriptCount].empty())
        out << "Script slot 16 (stored, never shown or exported) holds text\n";
    return out.str();
}
