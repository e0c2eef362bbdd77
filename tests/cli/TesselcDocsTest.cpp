// The manual page and the bash completion know every command and option
// that tesselc's help names; the README's git set-up works.
#include "CliSupport.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using CliSupport::RunTesselc;
using CliSupport::Shell;

namespace fs = std::filesystem;

namespace {

// Holds the documentation to what the built programs really print. The commands and options are
// read out of live --help output, so the expected lists are not written down here a second time,
// and are then looked up in the roff sources of the manual pages and in the replies of the bash
// completion function. Shell commands are built by nesting quoted strings and run in temporary
// folders. The last tests run groff over the pages and drive git with tesselc as its text
// converter; both are skipped where the tool is not installed.
const fs::path kSource = TESSEL_SOURCE_DIR;

// Closes the quotes, adds an escaped quote and opens them again, so it's becomes 'it'\''s'.
// Because of this a script that already holds quoted paths can itself be quoted for bash -c.
std::string Quoted(const std::string& text) {
    return "'" + std::regex_replace(text, std::regex("'"), "'\\''") + "'";
}

// The commands of "tesselc --help", and for each the options of its help.
std::map<std::string, std::set<std::string>> HelpedOptions() {
    TempFolder here;
    std::map<std::string, std::set<std::string>> options;
    const std::string help = RunTesselc(here.path, {"--help"}).out;
    // Cutting at the heading keeps indented lines above it from being taken for commands. The
    // newline before "Commands:" ties the match to a line of its own, and the one after it starts
    // the first command's match below.
    const std::string commands = help.substr(help.find("\nCommands:\n"));
    const std::regex commandLine("\n  ([a-z]+) ");
    for (std::sregex_iterator it(commands.begin(), commands.end(), commandLine), end; it != end;
         ++it) {
        const std::string command = (*it)[1];
        const std::string own = RunTesselc(here.path, {command, "--help"}).out;
        // The dash has to follow a space, a comma or the start, so a hyphen inside a word such as
        // read-only is no option. From "-o, --output" both forms are taken.
        const std::regex optionName("(^|[ ,])(--?[a-z][a-z-]*)");
        // Only the help up to its first two blank lines in a row is searched; without such a gap,
        // all of it. The iterators point into own, which has to live as long as the loop.
        for (std::sregex_iterator
                 o(own.begin(),
                   own.find("\n\n\n") == std::string::npos ? own.end()
                                                           : own.begin() + own.find("\n\n\n"),
                   optionName),
             none;
             o != none; ++o)
            options[command].insert((*o)[2]);
    }
    return options;
}

} // namespace

TEST(TesselcDocs, ManualPageAndCompletionKnowEveryCommandAndOption) {
    const auto helped = HelpedOptions();
    // With an empty map the loops below would check nothing and still pass. The count and the two
    // known options show that the help was really taken apart.
    ASSERT_EQ(helped.size(), 7u);
    ASSERT_TRUE(helped.at("merge").count("--conflicts"));
    ASSERT_TRUE(helped.at("export").count("--directory"));

    // The page's text with roff's escaped hyphens as plain ones.
    const std::string page =
        std::regex_replace(ReadAll(kSource / "docs/man/tesselc.1"), std::regex(R"(\\-)"), "-");
    const fs::path completion = kSource / "cli/completion/tesselc";
    for (const auto& [command, options] : helped) {
        EXPECT_NE(page.find(".SS " + command + "\n"), std::string::npos) << command;
        bool ok = false;
        // For merge the words are tesselc, merge and a lone dash, so COMP_CWORD is 2, the index of
        // the last one. The echo puts a space on both sides of the replies, so that the first and
        // the last can be found as whole words too.
        const std::string complete = [&](const std::string& words) {
            return Shell("bash -c " + Quoted("source " + Quoted(completion.string()) +
                                             "; COMP_WORDS=(" + words +
                                             "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                             "_tesselc; echo \" ${COMPREPLY[*]} \""),
                         ok);
        }("tesselc " + command + " -");
        ASSERT_TRUE(ok) << complete;
        // The page is searched for the option as plain text anywhere in it, while the completion
        // has to offer it as a word of its own: a reply of --json-lines would not count as --json.
        for (const std::string& option : options) {
            EXPECT_NE(page.find(option), std::string::npos) << command << ' ' << option;
            EXPECT_NE(complete.find(" " + option + " "), std::string::npos)
                << command << ' ' << option << ':' << complete;
        }
        // Three letters have to be enough to tell the commands apart: con may lead to convert and
        // to nothing else. A second reply would follow on the same line and fail the comparison.
        const std::string started =
            Shell("bash -c " + Quoted("source " + Quoted(completion.string()) +
                                      "; COMP_WORDS=(tesselc " + command.substr(0, 3) +
                                      "); COMP_CWORD=1; _tesselc; echo ${COMPREPLY[*]}"),
                  ok);
        EXPECT_EQ(started, command + "\n");
    }
}

namespace {

// The options a text names: "-x" and "--word" after a space, a comma, a
// quote or a line's start.
std::set<std::string> OptionsIn(const std::string& text) {
    std::set<std::string> options;
    // Opening brackets, parentheses and bars count as well, since a synopsis writes options as
    // [-q] or -a|-b. A letter has to follow the dashes, so the lone dash of standard input is not
    // taken.
    const std::regex optionName("(^|[ ,\"\\[|(])(--?[a-z][a-z-]*)");
    for (std::sregex_iterator o(text.begin(), text.end(), optionName), none; o != none; ++o)
        options.insert((*o)[2]);
    return options;
}

// The part of a manual page from a heading to the next one of the kind.
std::string Section(const std::string& page, const std::string& heading, const std::string& next) {
    const std::size_t start = page.find(heading);
    // A heading that is not there gives an empty text, in which no option is found.
    if (start == std::string::npos)
        return {};
    // The search starts behind the heading, so a next that also matches the heading does not end
    // the section at once. The result holds the heading but not next; if next does not follow, it
    // runs to the end of the page.
    const std::size_t end = page.find(next, start + heading.size());
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Options stand in the source with each hyphen escaped by a backslash, which is taken off here so
// that they compare equal to those of the help.
std::string PlainPage(const char* name) {
    return std::regex_replace(ReadAll(kSource / "docs/man" / name), std::regex(R"(\\-)"), "-");
}

} // namespace

// The manual pages name no option the programs do not have, and the
// editor's page every one its --help shows.
TEST(TesselcDocs, HelpAndManualPagesListTheSameOptions) {
    const auto helped = HelpedOptions();
    const std::string page = PlainPage("tesselc.1");
    for (const auto& [command, options] : helped) {
        // The Windows build leaves render out: its --help names no options.
        if (command == "render" && CliSupport::TestingWindowsBuild())
            continue;
        // Stopping at a line that begins with .S ends the section both at the next command's .SS
        // and at the .SH after the last command.
        std::string section = Section(page, ".SS " + command + "\n", "\n.S");
        // This goes from the page to the help; the other direction is what the first test looks
        // up.
        for (const std::string& option : OptionsIn(section))
            EXPECT_TRUE(options.count(option) != 0 || option == "-")
                << "tesselc " << command << ": the page names " << option;
    }
    TempFolder here;
    // Only the part between the two headings holds the options of tesselc itself, those given
    // without a command.
    const std::set<std::string> own =
        OptionsIn(Section(RunTesselc(here.path, {"--help"}).out, "Options:", "Commands:"));
    EXPECT_EQ(OptionsIn(Section(page, ".SH SYNOPSIS", ".SH DESCRIPTION")).count("--version"), 1u);
    for (const std::string& option : own)
        EXPECT_NE(page.find(option), std::string::npos) << "tesselc " << option;

#ifdef TESSEL_PATH
    bool ok = false;
    // The offscreen platform lets the Qt program start on a machine without a display.
    const std::string help =
        Shell("env DISPLAY= QT_QPA_PLATFORM=offscreen " + Quoted(TESSEL_PATH) + " --help", ok);
    ASSERT_TRUE(ok) << help;
    const std::string editorPage = PlainPage("tessel.1");
    // The sets are compared whole, so an option that stands on one side only fails, whichever side
    // it is.
    EXPECT_EQ(OptionsIn(Section(help, "Options:", "Arguments:")),
              OptionsIn(Section(editorPage, ".SH OPTIONS", ".SH FILES")));
    EXPECT_EQ(OptionsIn(Section(help, "Options:", "Arguments:")),
              OptionsIn(Section(editorPage, ".SH SYNOPSIS", ".SH DESCRIPTION")));
#endif
}

// File names with spaces complete as one word each, with bash-completion
// loaded (its _filedir) and without it.
TEST(TesselcDocs, CompletionKeepsFileNamesWhole) {
    TempFolder here;
    // other.gvl must stay out of the replies for my, and the capitals in BMP show that the
    // extension is matched whatever its case.
    for (const char* name : {"my level.gvl", "my level.json", "other.gvl", "tiles a.BMP"})
        WriteAll(here.File(name), "");
    std::filesystem::create_directory(here / "out dir");
    const fs::path completion = kSource / "cli/completion/tesselc";
    const fs::path library = "/usr/share/bash-completion/bash_completion";
    const struct {
        std::string words;
        std::string expected; // one reply a line
    } cases[] = {
        {"tesselc validate my", "my level.gvl\nmy level.json\n"},
        {"tesselc export -o my", "my level.gvl\nmy level.json\n"},
        {"tesselc export -d ou", "out dir\n"},
        {"tesselc render x.gvl --tilemap t", "tiles a.BMP\n"},
        {"tesselc info --j", "--json\n"},
        {"tesselc con", "convert\n"},
    };
    // The run without the library comes first, as the completion has to work on its own too. Where
    // the library is not installed a note is printed instead of a skip, because the first run has
    // already been checked.
    for (bool withLibrary : {false, true}) {
        if (withLibrary && !fs::exists(library)) {
            std::cout << "[   NOTE   ] bash-completion is not installed, not tried\n";
            continue;
        }
        for (const auto& c : cases) {
            // Bash fills the COMP_ variables itself when a user presses Tab; here the script has
            // to set them. Each reply is printed on a line of its own, so a name broken at its
            // space would show as two lines, and sort makes the order of the replies irrelevant.
            const std::string script =
                "cd " + Quoted(here.path.string()) + " && " +
                (withLibrary ? "source " + Quoted(library.string()) + "; " : std::string()) +
                "source " + Quoted(completion.string()) + "; COMP_WORDS=(" + c.words +
                "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE=" + Quoted(c.words) +
                "; COMP_POINT=${#COMP_LINE}; _tesselc; printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
            bool ok = false;
            const std::string replies = Shell("bash -c " + Quoted(script), ok);
            EXPECT_TRUE(ok);
            EXPECT_EQ(replies, c.expected)
                << c.words << (withLibrary ? " with bash-completion" : "");
        }
    }
}

TEST(TesselcDocs, ManualPagesRender) {
    bool ok = false;
    Shell("command -v groff >/dev/null", ok);
    if (!ok)
        GTEST_SKIP() << "groff is not installed";
    for (const char* page : {"tesselc.1", "tessel.1"}) {
        const fs::path path = kSource / "docs/man" / page;
        // -ww: every warning; the page must render without one.
        const std::string text = Shell(
            "groff -man -ww -Tutf8 " + Quoted(path.string()) + " 2>&1 >/dev/null; echo $?", ok);
        // The redirections send groff's messages into the captured text and drop the page itself.
        // The text is therefore a bare 0 only if groff succeeded without a word.
        EXPECT_EQ(text, "0\n") << page;
    }
    // This is the source as it stands, not the plain form, so the options are looked for with
    // their escaped hyphens.
    const std::string editor = ReadAll(kSource / "docs/man/tessel.1");
    for (const char* option : {"\\-\\-help", "\\-\\-version", ".RI [ LEVEL ]"})
        EXPECT_NE(editor.find(option), std::string::npos) << option;
}

TEST(TesselcDocs, GitShowsLevelChangesAsText) {
    bool ok = false;
    Shell("command -v git >/dev/null", ok);
    if (!ok)
        GTEST_SKIP() << "git is not installed";
    TempFolder repository;
    LevelData level = CliSupport::ValidLevel();
    ASSERT_TRUE(LevelFile::Write(level, (repository / "a.gvl").string()));
    const std::string bin = fs::path(TESSELC_PATH).parent_path().string();
    // The folder of the built tesselc comes first on PATH, because the converter set up below is
    // called by its bare name. The user is given on the command line, as a commit needs one and
    // the machine may have none configured.
    const std::string git = "cd " + Quoted(repository.path.string()) + " && PATH=" + Quoted(bin) +
                            ":$PATH git -c user.name=t -c user.email=t@t ";
    // The set-up the README gives.
    WriteAll(repository / ".gitattributes", "*.gvl diff=tessel\n");
    Shell(git + "init -q && " + git + "config diff.tessel.textconv 'tesselc convert --from gvl'" +
              " && " + git + "add . && " + git + "commit -qm one",
          ok);
    ASSERT_TRUE(ok);
    level.title = "Renamed";
    level.background[3][2] = 5;
    ASSERT_TRUE(LevelFile::Write(level, (repository / "a.gvl").string()));
    const std::string diff = Shell(git + "diff", ok);
    ASSERT_TRUE(ok) << diff;
    EXPECT_NE(diff.find("-  \"title\": \"New Level\",\n+  \"title\": \"Renamed\",\n"),
              std::string::npos)
        << diff;
    // Cells are stored as [x][y] but written row by row, so background[3][2] is the fourth number
    // of its row.
    EXPECT_NE(diff.find("+    [0, 0, 0, 5, 0,"), std::string::npos) << diff;
}
