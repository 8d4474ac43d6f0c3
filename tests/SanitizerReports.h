// Whether a program that a test started wrote a sanitizer's report. Such a
// program may report and still end as the test expects (with a status of its
// own, or ended by the test), so every test that starts one of ours asks
// here about its output. What a report looks like is known in one place,
// tools/sanitizer-reports, which the test runner and the check scripts ask
// too.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Marevane::Testing {

// Passes when the file holds no report; else fails with the reports.
inline ::testing::AssertionResult NoSanitizerReportsIn(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const std::string command = "'" MAREVANE_SANITIZER_REPORTS "' " + quoted + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return ::testing::AssertionFailure() << "cannot run " << MAREVANE_SANITIZER_REPORTS;
    std::string shown;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) shown.append(buffer, got);
    const int status = pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
        return ::testing::AssertionFailure() << "a sanitizer reported:\n" << shown;
    return ::testing::AssertionFailure() << "the reports could not be looked for: " << shown;
}

// The same for output a test holds.
inline ::testing::AssertionResult NoSanitizerReports(const std::string& output)
{
    std::string path = (std::filesystem::temp_directory_path() / "marevane-output-XXXXXX").string();
    const int file = mkstemp(path.data());
    if (file < 0) return ::testing::AssertionFailure() << "no temporary file for the output";
    close(file);
    std::ofstream stream(path, std::ios::binary);
    stream << output;
    stream.close();
    if (!stream) {
        std::filesystem::remove(path);
        return ::testing::AssertionFailure() << "the output could not be written to " << path;
    }
    ::testing::AssertionResult result = NoSanitizerReportsIn(path);
    std::filesystem::remove(path);
    return result;
}

} // namespace Marevane::Testing
