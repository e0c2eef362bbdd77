/*
 * Checks that OrderedJobs gives the same output, errors and log on many threads as on one. The
 * jobs sleep for random times so that they finish out of order, and what they wrote is collected
 * in strings. A run with one worker is the reference: a few of its first lines are compared with
 * literal text, and the parallel runs are then compared with it as a whole.
 */
#include "OrderedJobs.h"
#include "check/Validator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>
#include <thread>

namespace {

// Joins the log into one string, with a line feed after each line. It takes no lock, so it relies
// on lines being handed over by one thread at a time.
class CollectedLog : public ValidationSink {
public:
    void Line(const ValidationLine& line) override { text += std::string(line.text) + '\n'; }
    std::string text;
};

// What a run returned and wrote, kept as plain strings so that two runs can be compared.
struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
    std::string log;
};

// Runs count jobs on `workers` threads; job i sleeps a random while between
// its writes, writes lines to all three streams and returns i % 3.
Outcome RunJobs(std::size_t count, unsigned workers, std::size_t bigJob = SIZE_MAX) {
    std::ostringstream out;
    std::ostringstream err;
    CollectedLog log;
    OrderedJobs jobs(out, err, &log);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back("job " + std::to_string(i));
    Outcome outcome;
    outcome.status = jobs.Run(names, workers, [&](std::size_t i, JobOutput& output) {
        // Each job has its own generator, seeded by its index, so the threads share no random
        // state and a job's sleeps are the same in each run.
        std::mt19937 random{unsigned(i)};
        // Holds back job 0 so that the big job gets ahead and has to wait for its turn.
        if (i == 0 && bigJob != SIZE_MAX)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // 300000 lines of about 25 bytes, to both out and err, make some 15 MB, well past the 8
        // MiB that the test below requires.
        const int lines = i == bigJob ? 300000 : 3;
        for (int line = 0; line < lines; ++line) {
            // The big job skips the sleep: at about 150 microseconds a line it would take some 45
            // seconds.
            if (i != bigJob)
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
            const std::string text = names[i] + " line " + std::to_string(line);
            output.Out(text + " of out\n");
            output.Err(text + " of err\n");
            output.LogLine(text);
        }
        // Gives the statuses 0, 1 and 2 in turn; the test below expects 2, the largest, from the
        // whole run.
        return int(i % 3);
    });
    outcome.out = out.str();
    outcome.err = err.str();
    outcome.log = log.text;
    return outcome;
}

} // namespace

TEST(OrderedJobs, OutputComesInTheOrderOfTheJobs) {
    const Outcome serial = RunJobs(60, 1);
    EXPECT_EQ(serial.status, 2);
    // The parallel runs are only compared with this one, so its own order is checked against
    // literal text: 20 characters of the first line and 16 of the second.
    EXPECT_EQ(serial.out.substr(0, 36), "job 0 line 0 of out\njob 0 line 1 of ");
    // 64 workers are more than the 60 jobs, so some have nothing to do.
    for (unsigned workers : {2u, 7u, 64u}) {
        const Outcome parallel = RunJobs(60, workers);
        EXPECT_EQ(parallel.status, serial.status);
        EXPECT_EQ(parallel.out, serial.out) << workers;
        EXPECT_EQ(parallel.err, serial.err) << workers;
        EXPECT_EQ(parallel.log, serial.log) << workers;
    }
    EXPECT_EQ(RunJobs(0, 4).status, 0);
}

TEST(OrderedJobs, AJobWritingMoreThanIsKeptWaitsForItsTurn) {
    // While job 0 sleeps, job 1 writes far more than all jobs may keep; it
    // waits for its turn instead of holding it all, and nothing is lost or
    // reordered.
    const Outcome serial = RunJobs(6, 1, 1);
    const Outcome parallel = RunJobs(6, 4, 1);
    EXPECT_GT(serial.out.size() + serial.err.size(), std::size_t(8 * 1024 * 1024));
    // Compared inside EXPECT_TRUE, so that a failure does not print megabytes of text.
    EXPECT_TRUE(parallel.out == serial.out);
    EXPECT_TRUE(parallel.err == serial.err);
    EXPECT_TRUE(parallel.log == serial.log);
}

// A job that throws does not stop the others, and what it wrote before stays. bad_alloc is
// reported as "out of memory", another exception by its own message, and the run's status is 2.
TEST(OrderedJobs, AFailingJobIsReportedUnderItsName) {
    std::ostringstream out;
    std::ostringstream err;
    OrderedJobs jobs(out, err);
    const int status =
        jobs.Run({"a.gvl", "b.gvl", "c.gvl"}, 3, [](std::size_t i, JobOutput& output) {
            output.Out("start " + std::to_string(i) + "\n");
            if (i == 1)
                throw std::bad_alloc();
            if (i == 2)
                throw std::runtime_error("broken");
            return 0;
        });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out.str(), "start 0\nstart 1\nstart 2\n");
    EXPECT_EQ(err.str(), "tesselc: b.gvl: out of memory\ntesselc: c.gvl: broken\n");
}

// Blocks of lines (PlainErr, LogLines) keep their place among single lines
// on every stream: jobs on many threads give exactly what one job after
// another gives, the log gets each line, and only single lines are escaped.
TEST(OrderedJobs, BlocksOfLinesKeepTheirPlaceAmongSingleLines) {
    auto run = [](unsigned workers) {
        std::ostringstream out;
        std::ostringstream err;
        CollectedLog log;
        OrderedJobs jobs(out, err, &log);
        std::vector<std::string> names;
        for (int i = 0; i < 40; ++i)
            names.push_back("job" + std::to_string(i));
        // The status is not looked at here, so the Outcome below carries a plain 0.
        jobs.Run(names, workers, [&](std::size_t i, JobOutput& output) {
            std::mt19937 random{unsigned(i)};
            for (int round = 0; round < 3; ++round) {
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
                const std::string name = names[i] + "." + std::to_string(round);
                output.Err(name + " alone\x07\n");
                std::string block;
                // Blocks of 0, 500, 1000 or 1500 lines, depending on the job, so that PlainErr is
                // also given an empty block.
                for (int line = 0; line < int(i % 4) * 500; ++line)
                    block += name + " block " + std::to_string(line) + "\n";
                output.PlainErr(block);
                output.LogLine(name + " log");
                output.LogLines(name + " a\n" + name + " b\n");
            }
            return 0;
        });
        return Outcome{0, out.str(), err.str(), log.text};
    };
    const Outcome serial = run(1);
    const auto startsWith = [](const std::string& text, const std::string& start) {
        return text.compare(0, start.size(), start) == 0;
    };
    // Job 0 has empty blocks, so its single lines follow one another directly; job 1 below shows a
    // block of 500 lines starting right after its single line.
    EXPECT_TRUE(startsWith(serial.err, "job0.0 alone\\u0007\njob0.1 alone\\u0007\njob0.2 alone"));
    EXPECT_TRUE(startsWith(serial.err.substr(serial.err.find("job1.0 alone")),
                           "job1.0 alone\\u0007\njob1.0 block 0\njob1.0 block 1\n"));
    EXPECT_TRUE(startsWith(serial.log, "job0.0 log\njob0.0 a\njob0.0 b\njob0.1 log\n"));
    for (unsigned workers : {3u, 16u}) {
        const Outcome parallel = run(workers);
        EXPECT_TRUE(parallel.err == serial.err) << workers;
        EXPECT_TRUE(parallel.log == serial.log) << workers;
    }
}
