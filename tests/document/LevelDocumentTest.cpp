// The level as a document, with no window: what its operations leave, what
// its signals say, and how the modified flag follows the history.

#include "document/LevelDocument.h"
#include "document/BlockStep.h"
#include "document/CellEditsStep.h"
#include "document/FillStep.h"
#include "level/LevelFile.h"

#include "../core/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the document's signals said, in order, as short words.
struct SignalLog {
    std::vector<std::string> said;
    std::vector<QRect> cells;
    std::vector<bool> modified;

    explicit SignalLog(LevelDocument& document) {
        QObject::connect(&document, &LevelDocument::cellsChanged, [this](const QRect& rect) {
            said.push_back("cells");
            cells.push_back(rect);
        });
        QObject::connect(&document, &LevelDocument::textsChanged,
                         [this] { said.push_back("texts"); });
        QObject::connect(&document, &LevelDocument::levelReplaced,
                         [this] { said.push_back("replaced"); });
        QObject::connect(&document, &LevelDocument::modifiedChanged, [this](bool on) {
            said.push_back("modified");
            modified.push_back(on);
        });
        QObject::connect(&document, &LevelDocument::pathChanged,
                         [this](const QString&) { said.push_back("path"); });
        QObject::connect(&document, &LevelDocument::historyChanged,
                         [this] { said.push_back("history"); });
        QObject::connect(&document, &LevelDocument::marksChanged,
                         [this] { said.push_back("marks"); });
    }
    int Count(const std::string& word) const {
        return int(std::count(said.begin(), said.end(), word));
    }
    void Clear() {
        said.clear();
        cells.clear();
        modified.clear();
    }
};

LevelData Level(int width, int height) {
    LevelData level;
    level.ApplyNewLevel(NewLevelParameters{width, height, "tilemap.bmp"});
    level.isModified = false;
    return level;
}

// A document holding a level of the given size as if opened from a file.
std::unique_ptr<LevelDocument>
OpenDocument(int width, int height, std::size_t historyBytes = EditHistory::kDefaultByteLimit) {
    auto document = std::make_unique<LevelDocument>(historyBytes);
    document->Install(Level(width, height));
    return document;
}

std::string Bytes(const LevelDocument& document) {
    return LevelFile::Serialize(document.Level());
}

std::unique_ptr<EditStep> Element(int x, int y, std::uint8_t value) {
    return std::make_unique<CellEditsStep>(LevelLayer::Foreground, x, y, value);
}

} // namespace

// Each kind of step reports the cells it touched, at its edit and at undo
// and redo; texts report no cells but textsChanged.
TEST(LevelDocument, SignalsNameTheCellsEachStepTouched) {
    auto document = OpenDocument(20, 10);
    SignalLog log(*document);

    ASSERT_TRUE(document->Apply(Element(7, 3, 5)));
    EXPECT_EQ(log.cells.back(), QRect(7, 3, 1, 1));
    ASSERT_TRUE(document->Apply(std::make_unique<BlockStep>(
        CellRect{2, 4, 5, 3}, BlockStep::LayerContent::Uniform(9), std::nullopt)));
    EXPECT_EQ(log.cells.back(), QRect(2, 4, 5, 3));
    // A fill of the whole background: its columns, every row.
    ASSERT_TRUE(document->Apply(std::make_unique<FillStep>(0, 0, 4)));
    EXPECT_EQ(log.cells.back(), QRect(0, 0, 20, 10));
    EXPECT_EQ(log.Count("cells"), 3);

    LevelTexts texts = LevelTexts::Of(document->Level());
    texts.title = "Renamed";
    log.Clear();
    document->EditTexts(texts);
    EXPECT_EQ(log.Count("texts"), 1);
    EXPECT_EQ(log.Count("cells"), 0);
    EXPECT_EQ(document->Level().title, "Renamed");

    log.Clear();
    ASSERT_TRUE(document->Undo()); // texts
    EXPECT_EQ(log.Count("texts"), 1);
    EXPECT_EQ(document->Level().title, "New Level");
    ASSERT_TRUE(document->Undo()); // fill
    EXPECT_EQ(log.cells.back(), QRect(0, 0, 20, 10));
    ASSERT_TRUE(document->Undo()); // block
    EXPECT_EQ(log.cells.back(), QRect(2, 4, 5, 3));
    ASSERT_TRUE(document->Redo());
    EXPECT_EQ(log.cells.back(), QRect(2, 4, 5, 3));
    EXPECT_EQ(document->Level().background[6][6], 9);
    EXPECT_EQ(document->Level().background[7][6], 0);
    EXPECT_EQ(document->Level().background[6][7], 0);
}

// A stroke emits every cell as it is painted, is no step while it is open
// (undo waits), and becomes one step at its end; another edit closes it.
TEST(LevelDocument, AStrokeIsOneStepMadeCellByCell) {
    auto document = OpenDocument(8, 8);
    const std::string opened = Bytes(*document);
    SignalLog log(*document);

    document->StrokeCell(LevelLayer::Background, 1, 1, 3);
    document->StrokeCell(LevelLayer::Background, 2, 1, 3);
    document->StrokeCell(LevelLayer::Background, 1, 1, 4); // a cell twice
    EXPECT_EQ(log.cells,
              (std::vector<QRect>{QRect(1, 1, 1, 1), QRect(2, 1, 1, 1), QRect(1, 1, 1, 1)}));
    EXPECT_EQ(log.modified, std::vector<bool>{true}); // said once
    EXPECT_TRUE(document->HasOpenStroke());
    EXPECT_FALSE(document->CanUndo());
    EXPECT_FALSE(document->Undo());
    EXPECT_EQ(document->History().StepCount(), 0u);

    document->EndStroke();
    EXPECT_EQ(document->History().StepCount(), 1u);
    const std::string painted = Bytes(*document);
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(Bytes(*document), opened);
    EXPECT_FALSE(document->IsModified());
    ASSERT_TRUE(document->Redo());
    EXPECT_EQ(Bytes(*document), painted);

    // An element set during a stroke: the stroke goes in first, on its own.
    document->StrokeCell(LevelLayer::Background, 5, 5, 1);
    ASSERT_TRUE(document->Apply(Element(5, 5, 2)));
    EXPECT_FALSE(document->HasOpenStroke());
    EXPECT_EQ(document->History().StepCount(), 3u);
    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(document->Level().foreground[5][5], 0);
    EXPECT_EQ(document->Level().background[5][5], 1);
    // An empty stroke leaves no step.
    document->EndStroke();
    EXPECT_EQ(document->History().StepCount(), 3u);
}

// Modified follows the saved state through edits, undo, redo and saves;
// Save sets the path and New clears it.
TEST(LevelDocument, ModifiedFollowsTheSavedState) {
    TempFolder folder;
    const std::string path = folder.File("level.gvl");
    auto document = OpenDocument(6, 6);
    SignalLog log(*document);
    EXPECT_FALSE(document->IsModified());

    ASSERT_TRUE(document->Apply(Element(1, 1, 1)));
    EXPECT_TRUE(document->IsModified());
    ASSERT_TRUE(document->Save(path));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->FilePath(), path);
    EXPECT_EQ(log.Count("path"), 1);
    ASSERT_TRUE(document->Undo());
    EXPECT_TRUE(document->IsModified());
    ASSERT_TRUE(document->Redo());
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(log.modified, (std::vector<bool>{true, false, true, false}));

    // A dialog that changed nothing marks the level without a step.
    document->EditTexts(LevelTexts::Of(document->Level()));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->History().StepCount(), 1u);

    // A save during a stroke: the stroke is a step before the saved state.
    document->StrokeCell(LevelLayer::Background, 0, 0, 7);
    ASSERT_TRUE(document->Save(path));
    EXPECT_FALSE(document->HasOpenStroke());
    ASSERT_TRUE(document->Undo());
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->Level().background[0][0], 0);

    // A failed save changes nothing.
    ASSERT_TRUE(document->Redo());
    ASSERT_TRUE(document->Apply(Element(2, 2, 3)));
    EXPECT_FALSE(document->Save(folder.File("no-such-folder/level.gvl")));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->FilePath(), path);

    // New: modified, no path, a fresh history; slot 15 of the scripts kept.
    LevelTexts texts = LevelTexts::Of(document->Level());
    texts.scripts[15] = "kept";
    texts.strings[0] = "dropped";
    document->EditTexts(texts);
    ASSERT_TRUE(document->NewLevel(NewLevelParameters{}, [] { return true; }));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->FilePath(), "");
    EXPECT_FALSE(document->CanUndo());
    EXPECT_EQ(document->Level().scripts[15], "kept");
    EXPECT_EQ(document->Level().strings[0], "");
    EXPECT_EQ(document->Level().width, 32);
}

// Open reads the file and asks its commit before anything changes: a file
// that cannot be read, or a commit that refuses (a tile map that failed),
// leaves the level, its path, history and marks exactly as they were.
TEST(LevelDocument, AFailedLoadOrNewLeavesEverythingAsItWas) {
    TempFolder folder;
    LevelData other = Level(3, 2);
    other.title = "Other";
    const std::string otherPath = folder.File("other.gvl");
    ASSERT_TRUE(LevelFile::Write(other, otherPath));

    auto document = OpenDocument(5, 5);
    ASSERT_TRUE(document->Apply(Element(1, 1, 4)));
    CellBitmap marks(0, 5, 5);
    marks.Set(2, 3);
    document->SetMarks(marks);
    const std::string before = Bytes(*document);
    SignalLog log(*document);

    bool asked = false;
    EXPECT_FALSE(document->Load(folder.File("missing.gvl"), [&] { return asked = true; }));
    EXPECT_FALSE(asked); // no tile map is loaded for a file that failed
    EXPECT_FALSE(document->Load(otherPath, [&] { return !(asked = true); }));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(document->NewLevel(NewLevelParameters{}, [] { return false; }));
    bool outOfMemory = false;
    EXPECT_FALSE(document->NewLevel(
        NewLevelParameters{1 << 30, 1 << 30, "tilemap.bmp"}, [] { return true; }, &outOfMemory));
    EXPECT_TRUE(outOfMemory);

    EXPECT_TRUE(log.said.empty());
    EXPECT_EQ(Bytes(*document), before);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->FilePath(), "");
    EXPECT_TRUE(document->CanUndo());
    EXPECT_EQ(document->Marks().Count(), 1u);

    // And a load that succeeds: the file's level, unmodified, no marks, a
    // history whose start is the saved state.
    ASSERT_TRUE(document->Load(otherPath, [] { return true; }));
    EXPECT_EQ(document->Level().title, "Other");
    EXPECT_EQ(document->FilePath(), otherPath);
    EXPECT_EQ(document->Level().tileMapPath, "tilemap.bmp");
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->CanUndo());
    EXPECT_TRUE(document->Marks().empty());
    EXPECT_EQ(log.Count("replaced"), 1);
}

// A step larger than the whole bound cannot be kept: the history empties,
// and neither the state after the step nor any reached from it is the
// saved one, so closing still asks the save question.
TEST(LevelDocument, AStepLargerThanTheBoundLeavesTheLevelUnsaved) {
    // A bound that a step of both layers' 64 x 64 cells, given cell by
    // cell, overruns, and that a single cell's step fits.
    const CellRect whole{0, 0, 64, 64};
    const auto block = [&] {
        return std::make_unique<BlockStep>(
            whole, BlockStep::LayerContent::Cells(std::vector<std::uint8_t>(64 * 64, 1)),
            BlockStep::LayerContent::Cells(std::vector<std::uint8_t>(64 * 64, 2)));
    };
    auto document = OpenDocument(64, 64, 64 * 64);
    ASSERT_GT(block()->ByteSize(), 64u * 64u);
    ASSERT_FALSE(document->IsModified()); // as opened

    ASSERT_TRUE(document->Apply(block()));
    EXPECT_EQ(document->History().StepCount(), 0u);
    EXPECT_FALSE(document->CanUndo());
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(document->History().IsAtSavedState());

    // A small step after it, undone: back where the large step left the
    // level, which is not the opened one.
    ASSERT_TRUE(document->Apply(Element(3, 3, 9)));
    ASSERT_TRUE(document->Undo());
    EXPECT_FALSE(document->CanUndo());
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->Level().background[10][10], 1);
}

// Validate writes its log and marks the cells it names; the next edit drops
// the marks.
TEST(LevelDocument, ValidateMarksTheCellsItNames) {
    TempFolder folder;
    auto document = OpenDocument(32, 32);
    SignalLog log(*document);
    // Background tile 250 is of no kind: invalid on the map.
    ASSERT_TRUE(document->Apply(std::make_unique<BlockStep>(
        CellRect{3, 7, 1, 1}, BlockStep::LayerContent::Uniform(250), std::nullopt)));
    log.Clear();
    EXPECT_FALSE(document->Validate(folder.File("valid.log")));
    EXPECT_TRUE(std::filesystem::exists(folder / "valid.log"));
    EXPECT_TRUE(document->Marks().Contains(3, 7));
    EXPECT_FALSE(document->Marks().Contains(7, 3));
    EXPECT_EQ(log.Count("marks"), 1);
    ASSERT_TRUE(document->Apply(Element(0, 0, 0)));
    EXPECT_TRUE(document->Marks().empty());
    EXPECT_EQ(log.Count("marks"), 2);
}

// Two documents in one process know nothing of each other.
TEST(LevelDocument, TwoDocumentsAreIndependent) {
    auto first = OpenDocument(4, 4);
    auto second = OpenDocument(6, 3);
    SignalLog secondLog(*second);
    ASSERT_TRUE(first->Apply(Element(1, 2, 8)));
    EXPECT_TRUE(secondLog.said.empty());
    EXPECT_EQ(second->Level().foreground[1][2], 0);
    EXPECT_FALSE(second->IsModified());
    EXPECT_FALSE(second->CanUndo());
    ASSERT_TRUE(second->Apply(Element(5, 2, 1)));
    ASSERT_TRUE(first->Undo());
    EXPECT_EQ(second->Level().foreground[5][2], 1);
}
