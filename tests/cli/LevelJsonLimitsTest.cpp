// Texts exactly as long as the level file keeps them are read, and survive
// the level file; one character more is refused.

#include "LevelJson.h"

#include "level/LevelFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <span>
#include <string>

using nlohmann::json;

namespace {

std::string Document(const std::function<void(json&)>& edit) {
    LevelData level;
    level.AllocateLayers(1, 1);
    json document = json::parse(LevelJson::Write(level));
    edit(document);
    return document.dump();
}

// A text of count characters that ends in a character of two UTF-8 bytes,
// so that the limit counts characters, not the document's bytes.
std::string TextOf(std::size_t count) {
    return std::string(count - 1, 'x') + "\u00e9";
}

} // namespace

TEST(LevelJsonLimits, TextsAtTheLimitAreReadAndKept) {
    using Field = std::function<std::string&(LevelData&)>;
    using Path = std::function<json&(json&)>;
    const struct {
        const char* name;
        std::size_t limit;
        Path inDocument;
        Field inLevel;
    } cases[] = {
        {"title", LevelJson::kTitleLimit, [](json& d) -> json& { return d["title"]; },
         [](LevelData& l) -> std::string& { return l.title; }},
        {"description", LevelJson::kTextLimit, [](json& d) -> json& { return d["description"]; },
         [](LevelData& l) -> std::string& { return l.description; }},
        {"strings[31]", LevelJson::kTextLimit, [](json& d) -> json& { return d["strings"][31]; },
         [](LevelData& l) -> std::string& { return l.strings[31]; }},
        {"scripts[15]", LevelJson::kTextLimit, [](json& d) -> json& { return d["scripts"][15]; },
         [](LevelData& l) -> std::string& { return l.scripts[15]; }},
    };
    ASSERT_EQ(LevelJson::kTitleLimit, 99u);
    ASSERT_EQ(LevelJson::kTextLimit, 2047u);
    for (const auto& c : cases) {
        for (const std::size_t length : {c.limit, c.limit + 1}) {
            const std::string document =
                Document([&](json& d) { c.inDocument(d) = TextOf(length); });
            const LevelJson::ReadResult read = LevelJson::Read(document);
            const std::string where = std::string(c.name) + " of " + std::to_string(length);
            if (length > c.limit) {
                EXPECT_FALSE(read.level) << where;
                continue;
            }
            ASSERT_TRUE(read.level) << where << ": " << read.error;
            LevelData level = *read.level;
            EXPECT_EQ(c.inLevel(level), std::string(length - 1, 'x') + "\xe9") << where;

            // The level file keeps every character of it.
            const std::string file = LevelFile::Serialize(level);
            std::optional<LevelData> back = LevelFile::Parse(
                std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
            ASSERT_TRUE(back) << where;
            EXPECT_EQ(c.inLevel(*back), c.inLevel(level)) << where;
        }
    }
}
