// The fuzzers' corpora replayed as an ordinary test: every input is fed to
// the same entry its fuzzer uses, so a finding once fixed stays fixed.
#include "tests/fuzz/PacketFuzzEntry.h"
#include "tests/fuzz/SettingsFuzzEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::filesystem::path> CorpusFiles(const char* folder = MAREVANE_FUZZ_CORPUS)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool NameStartsWith(const std::filesystem::path& file, const char* prefix)
{
    return file.filename().string().rfind(prefix, 0) == 0;
}

} // namespace

TEST(PacketFuzzCorpus, EveryInputIsDecodedOrRefusedCleanly)
{
    const std::vector<std::filesystem::path> files = CorpusFiles();
    ASSERT_GE(files.size(), 12u);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string bytes = Marevane::Testing::ReadFile(file.string());
        Marevane::Fuzzing::FeedInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

TEST(PacketFuzzCorpus, SeedsOpenToTheirRecords)
{
    // The seeds are real packets and their plaintexts: the decoder takes
    // each packet seed whole.
    std::size_t packets = 0;
    for (const std::filesystem::path& file : CorpusFiles()) {
        if (file.filename().string().rfind("seed-packet-", 0) != 0) continue;
        Marevane::ReceivedData data;
        EXPECT_NO_THROW(Marevane::CPacketConverter::GetInstance().Decode(
            data, Marevane::Testing::ReadFile(file.string())))
            << file;
        ++packets;
    }
    EXPECT_GE(packets, 6u);
}

TEST(SettingsFuzzCorpus, EveryTextIsReadAndSavedAsASavePromises)
{
    const std::vector<std::filesystem::path> files = CorpusFiles(MAREVANE_FUZZ_SETTINGS_CORPUS);
    ASSERT_GE(files.size(), 30u);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string bytes = Marevane::Testing::ReadFile(file.string());
        EXPECT_EQ(Marevane::Fuzzing::FeedSettingsText(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                      bytes.size()),
                  "");
    }
}

TEST(SettingsFuzzCorpus, SeedsHoldTheValuesTheyAreNamedFor)
{
    // What Qt's own writer wrote is all readable; each "unreadable-" seed
    // holds a value of a setting the game cannot read; each "foreign-" seed
    // holds such values only for keys the game does not use, which it never
    // decodes, so never names.
    std::size_t written = 0;
    std::size_t unreadable = 0;
    std::size_t foreign = 0;
    for (const std::filesystem::path& file : CorpusFiles(MAREVANE_FUZZ_SETTINGS_CORPUS)) {
        SCOPED_TRACE(file.filename().string());
        const std::string bytes = Marevane::Testing::ReadFile(file.string());
        const Marevane::CIniText text(QByteArray(bytes.data(), int(bytes.size())),
                                      Marevane::CIniManager::SettingsKeys());
        if (NameStartsWith(file, "qt-written-")) {
            EXPECT_TRUE(text.Unreadable().empty());
            ++written;
        } else if (NameStartsWith(file, "unreadable-")) {
            EXPECT_FALSE(text.Unreadable().empty());
            ++unreadable;
        } else if (NameStartsWith(file, "foreign-")) {
            EXPECT_TRUE(text.Unreadable().empty());
            ++foreign;
        }
    }
    EXPECT_GE(written, 5u);
    EXPECT_GE(unreadable, 3u);
    EXPECT_GE(foreign, 20u);
}

TEST(SettingsFuzzCorpus, SeedsGiveLogFoldersOfEveryKindAndPlainTexts)
{
    // A run saves a log folder made of its input, and requires a text
    // written by hand to be kept in place: the seeds start the fuzzer off
    // with folders of everything a save must escape or tell from a typed
    // value, and with such texts.
    using Folder = std::wstring;
    struct Kind {
        const char* What;
        bool (*In)(const Folder&);
        bool Found;
    };
    Kind kinds[] = {
        {"a leading '@'", [](const Folder& f) { return f.rfind(L'@', 0) == 0; }, false},
        {"a mark inside", [](const Folder& f) { return f.find(L" @Variant(") != Folder::npos; }, false},
        {"a date mark inside", [](const Folder& f) { return f.find(L"@DateTime(", 1) != Folder::npos; },
         false},
        {"a comma", [](const Folder& f) { return f.find(L',') != Folder::npos; }, false},
        {"a quote", [](const Folder& f) { return f.find(L'"') != Folder::npos; }, false},
        {"a backslash", [](const Folder& f) { return f.find(L'\\') != Folder::npos; }, false},
        {"a NUL", [](const Folder& f) { return f.find(L'\0') != Folder::npos; }, false},
        {"Latin-1 letters", [](const Folder& f) { return f.find(L'\xE9') != Folder::npos; }, false},
        {"CJK letters", [](const Folder& f) { return f.find(L'\x65E5') != Folder::npos; }, false},
        {"a character beyond 16 bits", [](const Folder& f) { return f.find(L'\x10437') != Folder::npos; },
         false},
        {"a blank at the start", [](const Folder& f) { return !f.empty() && f.front() == L' '; }, false},
        {"a blank at the end", [](const Folder& f) { return !f.empty() && f.back() == L' '; }, false},
    };
    std::size_t plain = 0;
    for (const std::filesystem::path& file : CorpusFiles(MAREVANE_FUZZ_SETTINGS_CORPUS)) {
        const std::string bytes = Marevane::Testing::ReadFile(file.string());
        const Folder folder =
            Marevane::Fuzzing::InputFolder(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        for (Kind& kind : kinds) kind.Found = kind.Found || kind.In(folder);
        if (Marevane::Fuzzing::IsPlainText(QByteArray(bytes.data(), int(bytes.size())))) ++plain;
    }
    for (const Kind& kind : kinds) EXPECT_TRUE(kind.Found) << kind.What;
    EXPECT_GE(plain, 20u);
}
