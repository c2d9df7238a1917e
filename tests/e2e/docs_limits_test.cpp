// The limits a script is held to are numbers in the script reader; the tables of them in the
// scripts' guide and in pelvorin-replay(6) say those numbers, and change when they do.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replay/script.hpp"

namespace {

using namespace pelvorin::replay;

// A file that cannot be opened gives an empty string, not an error; the two checks for empty text
// in the test below rely on that.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// 126000 as "126,000".
std::string WithCommas(long long number) {
    std::string digits = std::to_string(number);
    // Works from the right, so a comma already put in never shifts the places still to come:
    // 1048576 has 7 digits, so at is 4 (1048,576), then 1 (1,048,576), then -2 and the loop ends.
    // The int lets a number under three digits start below zero instead of wrapping.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return digits;
}

struct Row {
    const char* limit;
    std::string guide;   // as docs/scripts.md says it
    std::string manual;  // as pelvorin-replay(6) says it
};

// The phrases are looked for byte for byte, markup included: the line break inside the manual's
// phrase for a line's bytes must fall at the same place in the page.
std::vector<Row> Rows() {
    return {
        {"the script's bytes",
         "at most " + std::to_string(maxScriptBytes >> 20) + " MiB (" + WithCommas(maxScriptBytes) +
             " bytes)",
         "(" + WithCommas(maxScriptBytes) + " bytes;"},
        {"a line's bytes", "lines of at most " + std::to_string(maxLineBytes) + " bytes",
         ".B " + std::to_string(maxLineBytes) + " bytes\nfor a line"},
        {"idle looks", "at most " + WithCommas(maxIdlePolls) + " `idle` looks",
         ".B " + WithCommas(maxIdlePolls) + " idle looks"},
        {"waits", "at most an hour (" + std::to_string(maxWaitHundredths / 100) + " s) of `wait`",
         ".B " + std::to_string(maxWaitHundredths / 100) + " seconds of waits"},
        {"snapshots", "at most " + std::to_string(maxSnaps) + " `snap` lines",
         ".B " + std::to_string(maxSnaps) + " snap lines"},
    };
}

TEST(Docs, TheTablesOfLimitsSayTheScriptReadersNumbers) {
    const std::string guide = ReadAll(PELVORIN_SOURCE_DIR "/docs/scripts.md");
    const std::string manual = ReadAll(PELVORIN_SOURCE_DIR "/data/pelvorin-replay.6");
    // Asserted before the rows, since an empty text would fail each of them and hide the cause.
    ASSERT_FALSE(guide.empty()) << "no docs/scripts.md";
    ASSERT_FALSE(manual.empty()) << "no data/pelvorin-replay.6";
    for (const Row& row : Rows()) {
        EXPECT_NE(guide.find(row.guide), std::string::npos)
            << "docs/scripts.md does not say " << row.limit << " as \"" << row.guide << "\"";
        EXPECT_NE(manual.find(row.manual), std::string::npos)
            << "pelvorin-replay(6) does not say " << row.limit << " as \"" << row.manual << "\"";
    }
}

}  // namespace
