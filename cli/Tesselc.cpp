#include "Tesselc.h"

#include "LevelIo.h"
#include "LevelSummary.h"
#include "check/Exporter.h"
#include "check/SourceText.h"
#include "check/ValidationLogFile.h"
#include "check/Validator.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>

namespace Tesselc {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    R"(Usage: tesselc COMMAND [OPTION]... FILE...
Checks, exports and converts Gravel-Rush levels without the editor.

Commands:
  validate [--log PATH] LEVEL...   check levels; one level's report goes to
                                   valid.log in the current folder, several
                                   levels' reports to standard output; --log
                                   names the report file ("-": standard output)
  export LEVEL [-o OUT.cpp] [--log PATH]
                                   validate, then write the level as C++ source
                                   (default OUT: the level's name with .cpp, in
                                   the current folder)
  export -d DIR LEVEL...           export each level to DIR under its own name
  convert IN OUT                   convert between a level file (.gvl) and a
                                   JSON document (.json)
  info LEVEL                       print a short summary of a level

A LEVEL is a level file, or a JSON document when its name ends in .json.

Options:
  --help       print this help and exit
  --version    print the version and exit

Exit status: 0 success, 1 a level has errors, 2 bad usage or a file that
cannot be read or written.
)";

// A level's source file name: its own name with .cpp.
std::string SourceNameFor(const std::string& levelPath) {
    return fs::path(levelPath).filename().replace_extension(".cpp").string();
}

// The options a command takes, each with a value, and its operands.
struct CommandLine {
    std::map<std::string, std::string> options;
    std::vector<std::string> operands;
};

class Runner {
public:
    Runner(std::ostream& output, std::ostream& errors) : out(output), err(errors) {}

    int Run(const std::vector<std::string>& arguments) {
        if (arguments.empty())
            return Usage("no command given");
        for (const auto& argument : arguments) {
            if (argument == "--")
                break;
            if (argument == "--help" || argument == "-h") {
                out << kHelp;
                return kSuccess;
            }
            if (argument == "--version") {
                out << "tesselc " << TESSEL_VERSION << '\n';
                return kSuccess;
            }
        }
        const std::string& command = arguments.front();
        const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        if (command == "validate")
            return Validate(rest);
        if (command == "export")
            return Export(rest);
        if (command == "convert")
            return Convert(rest);
        if (command == "info")
            return Info(rest);
        return Usage("unknown command '" + command + "'");
    }

private:
    int Usage(const std::string& message) {
        err << "tesselc: " << message << "\nTry 'tesselc --help' for more information.\n";
        return kFailure;
    }

    int Error(const std::string& message, int status = kFailure) {
        err << "tesselc: " << message << '\n';
        return status;
    }

    // Splits arguments into the allowed options and the operands; "--" ends
    // the options. False, after a usage message, on anything else.
    bool Parse(const std::vector<std::string>& arguments,
               std::initializer_list<const char*> allowed, CommandLine& line, int& status) {
        bool optionsEnded = false;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const std::string& argument = arguments[i];
            if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
                line.operands.push_back(argument);
                continue;
            }
            if (argument == "--") {
                optionsEnded = true;
                continue;
            }
            if (std::find(allowed.begin(), allowed.end(), argument) == allowed.end()) {
                status = Usage("unknown option '" + argument + "'");
                return false;
            }
            if (i + 1 == arguments.size()) {
                status = Usage("option '" + argument + "' needs a value");
                return false;
            }
            if (!line.options.emplace(argument, arguments[++i]).second) {
                status = Usage("option '" + argument + "' given twice");
                return false;
            }
        }
        return true;
    }

    // For commands without options: exactly count operands.
    bool ParseOperands(const std::vector<std::string>& arguments, std::size_t count,
                       const char* usage, CommandLine& line, int& status) {
        if (!Parse(arguments, {}, line, status))
            return false;
        if (line.operands.size() != count) {
            status = Usage(usage);
            return false;
        }
        return true;
    }

    std::optional<LevelData> Load(const std::string& path) {
        LevelIo::LoadResult loaded = LevelIo::Load(path);
        if (!loaded.level)
            Error(path + ": " + loaded.error);
        return std::move(loaded.level);
    }

    int Validate(const std::vector<std::string>& arguments);
    int Export(const std::vector<std::string>& arguments);
    int ExportMany(const CommandLine& line);
    // Says that a level failed validation, naming the report file.
    void ReportErrors(const std::string& path, const std::string& log);
    // Exports a level that passed validation to target; the status.
    int Write(const LevelData& level, const std::string& target);

    int Convert(const std::vector<std::string>& arguments) {
        CommandLine line;
        int status = kSuccess;
        if (!ParseOperands(arguments, 2, "convert takes an input and an output file", line, status))
            return status;
        for (const auto& path : line.operands) {
            if (LevelIo::FormatOf(path) == LevelIo::Format::Unknown)
                return Usage(path + ": not a .gvl or .json file");
        }
        const std::optional<LevelData> level = Load(line.operands[0]);
        if (!level)
            return kFailure;
        if (!LevelIo::Save(*level, line.operands[1]))
            return Error(line.operands[1] + ": There was an error saving the level!");
        return kSuccess;
    }

    int Info(const std::vector<std::string>& arguments) {
        CommandLine line;
        int status = kSuccess;
        if (!ParseOperands(arguments, 1, "info takes one level", line, status))
            return status;
        const std::optional<LevelData> level = Load(line.operands[0]);
        if (!level)
            return kFailure;
        out << LevelSummary(*level);
        return kSuccess;
    }

    std::ostream& out;
    std::ostream& err;
};

int Runner::Validate(const std::vector<std::string>& arguments) {
    CommandLine line;
    int status = kSuccess;
    if (!Parse(arguments, {"--log"}, line, status))
        return status;
    if (line.operands.empty())
        return Usage("validate needs a level");
    // One level's report goes to valid.log, as in the editor; several levels'
    // reports would overwrite each other there, so they are printed.
    std::string log = line.operands.size() == 1 ? kValidationLogName : "-";
    if (auto given = line.options.find("--log"); given != line.options.end())
        log = given->second;

    ValidationReport all;
    for (const auto& path : line.operands) {
        const std::optional<LevelData> level = Load(path);
        if (!level) {
            status = std::max(status, int(kFailure));
            continue;
        }
        ValidationReport report = ValidateLevelData(*level);
        if (log == "-")
            out << ValidationLogText(report);
        if (!report.passed) {
            ReportErrors(path, log);
            status = std::max(status, int(kLevelErrors));
        }
        all.passed = all.passed && report.passed;
        all.lines.insert(all.lines.end(), report.lines.begin(), report.lines.end());
    }
    if (log != "-" && !all.lines.empty() && !WriteValidationLog(all, log))
        return Error(log + ": The report could not be written.");
    return status;
}

int Runner::Export(const std::vector<std::string>& arguments) {
    CommandLine line;
    int status = kSuccess;
    if (!Parse(arguments, {"-o", "-d", "--log"}, line, status))
        return status;
    if (line.options.count("-d"))
        return ExportMany(line);
    if (line.operands.size() != 1)
        return Usage("export takes one level, or several with -d DIR");
    const std::string& path = line.operands.front();
    const std::optional<LevelData> level = Load(path);
    if (!level)
        return kFailure;

    std::string log = kValidationLogName;
    if (auto given = line.options.find("--log"); given != line.options.end())
        log = given->second;
    bool passed = false;
    if (log == "-") {
        const ValidationReport report = ValidateLevelData(*level);
        out << ValidationLogText(report);
        passed = report.passed;
    } else {
        const LoggedValidation outcome = ValidateWithLog(*level, log);
        if (!outcome.logWritten)
            return Error(log + ": The report could not be written.");
        passed = outcome.passed;
    }
    if (!passed) {
        ReportErrors(path, log);
        return kLevelErrors;
    }

    std::string target = SourceNameFor(path);
    if (auto given = line.options.find("-o"); given != line.options.end())
        target = given->second;
    return Write(*level, target);
}

int Runner::ExportMany(const CommandLine& line) {
    if (line.options.count("-o") || line.options.count("--log"))
        return Usage("-d exports each level under its own name; -o and --log do not apply");
    if (line.operands.empty())
        return Usage("export -d needs a level");
    const fs::path folder = line.options.at("-d");
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return Error(folder.string() + ": No such folder.");

    int status = kSuccess;
    // Levels of the same name from different folders would overwrite each
    // other's source, and names that differ only in case or punctuation
    // ("X.gvl", "x.gvl") would declare the same object in the game's build;
    // the first one keeps its name, the others are refused.
    std::map<std::string, std::string> written;
    std::map<std::string, std::string> declared;
    for (const auto& path : line.operands) {
        const std::string name = SourceNameFor(path);
        const std::optional<LevelData> level = Load(path);
        if (!level) {
            status = std::max(status, int(kFailure));
            continue;
        }
        ValidationReport report = ValidateLevelData(*level);
        if (!report.passed) {
            ReportErrors(path, "-");
            err << ValidationLogText(report);
            status = std::max(status, int(kLevelErrors));
            continue;
        }
        if (auto earlier = written.find(name); earlier != written.end()) {
            Error(path + ": " + name + " is already the export of " + earlier->second);
            status = std::max(status, int(kFailure));
            continue;
        }
        const std::string identifier = LevelIdentifier(name);
        if (auto earlier = declared.find(identifier); earlier != declared.end()) {
            Error(path + ": " + identifier + " is already declared by the export of " +
                  earlier->second);
            status = std::max(status, int(kFailure));
            continue;
        }
        written.emplace(name, path);
        declared.emplace(identifier, path);
        status = std::max(status, Write(*level, (folder / name).string()));
    }
    return status;
}

void Runner::ReportErrors(const std::string& path, const std::string& log) {
    std::string message = path + ": There are errors in the level.";
    if (log != "-")
        message += " See '" + log + "' for more information.";
    Error(message);
}

int Runner::Write(const LevelData& level, const std::string& target) {
    if (!ExportLevel(level, target, fs::path(target).filename().string()))
        return Error(target + ": There was an error exporting the level.");
    return kSuccess;
}

} // namespace

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    return Runner(out, err).Run(arguments);
}

} // namespace Tesselc
