// Standard output and error go out in blocks of whole lines of at most
// 64 KiB. A SEQPACKET socket keeps every write a message of its own, so the
// tests see each write's bytes as they were written.
#include "CliSupport.h"
#include "DescriptorBuffer.h"
#include "level/LevelFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlock = 64 * 1024;

// Reads every message from fd until the other end closes.
std::vector<std::string> Messages(int fd) {
    std::vector<std::string> messages;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got <= 0)
            break;
        messages.emplace_back(buffer.data(), std::size_t(got));
    }
    return messages;
}

// Every write holds whole lines and at most a block, save the pieces of a
// line longer than a block, which come one after another.
void ExpectWholeLineBlocks(const std::vector<std::string>& messages) {
    bool insideLongLine = false;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const std::string& message = messages[i];
        ASSERT_LE(message.size(), kBlock) << "write " << i;
        const bool ends = !message.empty() && message.back() == '\n';
        if (!ends) {
            // Only a line longer than a block goes in pieces: the piece is
            // a whole block without a line end.
            ASSERT_EQ(message.size(), kBlock) << "write " << i;
            ASSERT_EQ(message.find('\n'), std::string::npos) << "write " << i;
        }
        insideLongLine = !ends;
    }
    EXPECT_FALSE(insideLongLine);
}

std::string Join(const std::vector<std::string>& messages) {
    std::string all;
    for (const std::string& message : messages)
        all += message;
    return all;
}

} // namespace

// Lines of every length, written in pieces of every size, some longer than
// a block, with flushes in between.
TEST(OutputBlocks, EveryWriteEndsAtALineEnd) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    std::vector<std::string> received;
    std::thread reader([&] { received = Messages(ends[0]); });
    std::string expected;
    {
        DescriptorBuffer buffer(ends[1]);
        std::ostream out(&buffer);
        std::mt19937 random(64);
        for (int line = 0; line < 40000; ++line) {
            const std::size_t length = line % 997 == 3 ? 150000 : random() % 300;
            std::string text(length, char('a' + line % 26));
            text += '\n';
            expected += text;
            // In pieces, as streams hand them over.
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t piece = std::min<std::size_t>(1 + random() % 100, text.size() - at);
                out.write(text.data() + at, std::streamsize(piece));
                at += piece;
            }
            if (line % 5000 == 0)
                out.flush();
        }
        out.flush();
        EXPECT_TRUE(out.good());
        EXPECT_EQ(buffer.error(), 0);
    }
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    ExpectWholeLineBlocks(received);
    EXPECT_EQ(Join(received), expected);
    EXPECT_GT(received.size(), expected.size() / kBlock);
}

// A flush writes everything before it returns, however few blocks wait for
// the writer thread: one, two or three of them, or more than it holds.
TEST(OutputBlocks, AFlushWritesWhatWaitsBeforeItReturns) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    // Room for everything, so that no write waits for this thread to read.
    const int room = 32 * 1024 * 1024;
    ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ::setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    {
        DescriptorBuffer buffer(ends[1]);
        std::ostream out(&buffer);
        const std::string line(99, 'x');
        for (const std::size_t blocks : {1u, 2u, 3u, 5u, 12u, 2u}) {
            std::string expected;
            while (expected.size() < blocks * kBlock + 10)
                expected += line + '\n';
            out << expected;
            out.flush();
            std::string received;
            std::vector<char> piece(kBlock);
            for (ssize_t got; (got = ::recv(ends[0], piece.data(), piece.size(), MSG_DONTWAIT)) > 0;)
                received.append(piece.data(), std::size_t(got));
            EXPECT_TRUE(received == expected) << blocks << " blocks: " << received.size();
        }
    }
    ::close(ends[1]);
    ::close(ends[0]);
}

// A write that fails keeps its reason for the message.
TEST(OutputBlocks, AFailedWriteKeepsItsReason) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    {
        DescriptorBuffer buffer(full);
        std::ostream out(&buffer);
        for (int i = 0; i < 20000; ++i)
            out << "line " << i << '\n';
        out.flush();
        EXPECT_FALSE(out.good());
        EXPECT_EQ(buffer.error(), ENOSPC);
    }
    ::close(full);
}

// Levels whose reports are far larger than a block and than all that the
// jobs may keep, checked on six threads: the error lines reach standard
// error in whole-line blocks, each level's lines together and in the order
// of the levels, exactly as one job at a time writes them.
TEST(OutputBlocks, ParallelValidateKeepsEachLevelsLinesTogether) {
    TempFolder folder;
    std::vector<std::string> levels;
    for (int i = 0; i < 9; ++i) {
        const int side = i % 3 == 1 ? 700 : 40 + 7 * i;
        LevelData level;
        level.ApplyNewLevel(NewLevelParameters{side, side, "tilemap.bmp"});
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                level.background[x][y] = std::uint8_t((x + y + i) % 3 == 0 ? 9 : 0);
        levels.push_back("level" + std::to_string(i) + ".gvl");
        ASSERT_TRUE(LevelFile::Write(level, (folder / levels.back()).string()));
    }
    auto run = [&](const char* jobs) {
        std::vector<std::string> words = {TESSELC_PATH, "validate", "-q", "-j", jobs};
        words.insert(words.end(), levels.begin(), levels.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.path.c_str());
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        EXPECT_EQ(::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        std::vector<std::string> messages = Messages(ends[0]);
        ::close(ends[0]);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        return messages;
    };
    const std::vector<std::string> one = run("1");
    const std::vector<std::string> six = run("6");
    ExpectWholeLineBlocks(six);
    const std::string all = Join(six);
    EXPECT_EQ(all, Join(one));
    // More than the 8 MiB the jobs may keep while they wait for their turn.
    EXPECT_GT(all.size(), std::size_t(3 * 700 * 700 / 3 * 40));
    // Each level's lines lie together, in the levels' order, each level
    // closed by its message.
    std::size_t at = 0;
    for (const std::string& level : levels) {
        const std::string first = level + ": ";
        const std::string last = "tesselc: " + level + ": There are errors in the level.\n";
        ASSERT_EQ(all.compare(at, first.size(), first), 0) << level;
        const std::size_t end = all.find(last, at);
        ASSERT_NE(end, std::string::npos) << level;
        for (std::size_t line = at; line < end; line = all.find('\n', line) + 1)
            ASSERT_EQ(all.compare(line, first.size(), first), 0) << level << " at " << line;
        at = end + last.size();
    }
    EXPECT_EQ(at, all.size());
}
