#pragma once

// The ids of the editor's commands and messages, as res/menus.json and
// res/strings.json use them: one place for the code to name them.
namespace ResourceId {

// Commands.
constexpr int kCmdNew = 57600;
constexpr int kCmdOpen = 57601;
constexpr int kCmdSave = 57603;
constexpr int kCmdSaveAs = 32778;
constexpr int kCmdValidate = 32786;
constexpr int kCmdExport = 32785;
constexpr int kCmdExit = 57665;
constexpr int kCmdProperties = 32780;
constexpr int kCmdStrings = 32781;
constexpr int kCmdScripts = 32784;
constexpr int kCmdZoom1 = 32772;
constexpr int kCmdZoom2 = 32773;
constexpr int kCmdZoom3 = 32774;
constexpr int kCmdZoom4 = 32775;
constexpr int kCmdToolBar = 59392;
constexpr int kCmdStatusBar = 59393;
constexpr int kCmdBackgroundPalette = 32771;
constexpr int kCmdForegroundPalette = 32776;
constexpr int kCmdGrid = 32779;
constexpr int kCmdAbout = 57664;
// The standard undo and redo commands; no menu item names them, only keys.
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;
// The standard clipboard commands, bound by the accelerator table alone.
constexpr int kCmdCopy = 57634;
constexpr int kCmdCut = 57635;
constexpr int kCmdPaste = 57637;

// Texts of the shell.
constexpr int kAppName = 57344;
constexpr int kReady = 57345;
constexpr int kIndicatorCaps = 59137;
constexpr int kIndicatorNum = 59138;
constexpr int kIndicatorScroll = 59139;

// Message texts.
constexpr int kSaveQuestion = 61204;
constexpr int kNotABitmap = 61205;
constexpr int kNoTiles = 61206;
constexpr int kSaveFailed = 61207;
constexpr int kLoadFailed = 61208;
constexpr int kValidationFailed = 61209;
constexpr int kValidationSucceeded = 61210;
constexpr int kExportFailed = 61211;

} // namespace ResourceId
