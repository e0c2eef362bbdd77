#include "LevelCheck.h"

#include "DisplayText.h"
#include "OrderedJobs.h"
#include "check/Validator.h"

namespace {

class ReportRouter : public ValidationSink {
public:
    ReportRouter(const std::string& levelName, const ReportRoute& reportRoute, JobOutput& target)
        : name(levelName), route(reportRoute), output(target) {}

    void Line(const ValidationLine& line) override {
        if (route.toLog)
            output.LogLine(line.text);
        if (route.toOut) {
            // The report's lines hold the level's title as its bytes.
            if (route.outIsTerminal)
                scratch = DisplayText::BytesForTerminal(line.text);
            else
                scratch.assign(line.text);
            scratch += '\n';
            output.Out(scratch);
        }
        if (line.isError) {
            scratch = name;
            scratch += ": ";
            scratch += line.text;
            scratch += '\n';
            output.Err(scratch);
        }
    }

    // A line of tesselc's own, in UTF-8.
    void Header(const std::string& text) {
        if (route.toLog)
            output.LogLine(text);
        if (route.toOut)
            output.Out((route.outIsTerminal ? DisplayText::ForTerminal(text) : text) + '\n');
    }

private:
    const std::string& name;
    const ReportRoute& route;
    JobOutput& output;
    std::string scratch;
};

} // namespace

ReportRoute RouteOf(const std::string& logPath, bool printed, bool outIsTerminal) {
    ReportRoute route;
    route.toLog = !logPath.empty();
    route.toOut = printed;
    route.outIsTerminal = outIsTerminal;
    return route;
}

std::string LevelErrorsMessage(const std::string& name, const std::string& logPath) {
    return name + ": There are errors in the level" +
           (logPath.empty() ? std::string(".") : ". See '" + logPath + "' for more information.");
}

std::string ReportHeader(const std::string& name) {
    return "==> " + name + " <==";
}

bool CheckLevel(const LevelData& level, const std::string& name, const ReportRoute& route,
                JobOutput& output) {
    ReportRouter router(name, route, output);
    if (!route.header.empty())
        router.Header(route.header);
    return ValidateLevel(level, router);
}
