// The README's command-line and keys tables, `kelvara --help` and the manual
// page say the same thing in the same words; and every option they list is
// one the game accepts.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "e2e/program_run.h"

namespace {

using e2e::Lines;
using e2e::Outcome;
using e2e::Slurp;

// One documented entry: an option's synopsis (or a key and where it works)
// and what it does.
using Entry = std::pair<std::string, std::string>;
using Entries = std::vector<Entry>;

// Text without its markup: quotes and backticks go, runs of spaces become one.
std::string Plain(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '`' || c == '\'') continue;
        if (c == ' ' || c == '\t' || c == '\n') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string Replace_All(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

// The rows of the README table under the heading `section`, split into cells.
std::vector<std::vector<std::string>> Readme_Table(const std::string& section) {
    std::vector<std::vector<std::string>> rows;
    bool inside = false;
    for (const std::string& line : Lines(Slurp(KELVARA_SOURCE_DIR "/README.md"))) {
        if (line.rfind("## ", 0) == 0) inside = line == "## " + section;
        if (!inside || line.rfind("|", 0) != 0 || line.rfind("|---", 0) == 0) continue;
        std::vector<std::string> cells;
        std::string cell;
        for (size_t i = 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
                cell += '|';
                ++i;
            } else if (line[i] == '|') {
                cells.push_back(Plain(cell));
                cell.clear();
            } else {
                cell += line[i];
            }
        }
        rows.push_back(cells);
    }
    if (!rows.empty()) rows.erase(rows.begin());  // the header row
    return rows;
}

// The option list of --help: an entry starts two spaces in, its text follows
// after a gap (or on the next lines, indented further).
Entries Help_Entries(const std::string& help) {
    Entries entries;
    for (const std::string& line : Lines(help)) {
        if (line.rfind("  -", 0) == 0) {
            size_t gap = line.find("  ", 2);
            entries.push_back({Plain(line.substr(2, gap - 2)), gap == std::string::npos ? "" : Plain(line.substr(gap))});
        } else if (!entries.empty() && line.rfind("    ", 0) == 0) {
            entries.back().second = Plain(entries.back().second + " " + line);
        }
    }
    return entries;
}

// A line of the manual page without its font changes and escapes.
std::string Unroff(std::string s) {
    for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP", "\\%", "\\&"}) s = Replace_All(s, font, "");
    s = Replace_All(s, "\\(em", "\xE2\x80\x94");  // em dash
    s = Replace_All(s, "\\-", "-");
    return Replace_All(s, "\\e", "\\");
}

// The tagged paragraphs (.TP, tag line, text lines) of one section (.SH) of the manual page.
Entries Manual_Entries(const std::string& page, const std::string& section) {
    Entries entries;
    bool inside = false, tag_next = false;
    for (const std::string& line : Lines(page)) {
        if (line.rfind(".SH", 0) == 0) {
            inside = Plain(line.substr(3)) == section;
            continue;
        }
        if (!inside) continue;
        if (line == ".TP") {
            tag_next = true;
        } else if (line.rfind(".", 0) == 0) {
            // another paragraph ends the list entry
            if (!tag_next && !entries.empty()) entries.push_back({"", ""});
        } else if (tag_next) {
            entries.push_back({Plain(Unroff(line)), ""});
            tag_next = false;
        } else if (!entries.empty() && !entries.back().first.empty()) {
            entries.back().second = Plain(entries.back().second + " " + Unroff(line));
        }
    }
    std::erase_if(entries, [](const Entry& e) { return e.first.empty(); });
    return entries;
}

void Expect_Same(const Entries& readme, const Entries& other, const char* what) {
    ASSERT_FALSE(readme.empty());
    for (size_t i = 0; i < std::max(readme.size(), other.size()); ++i) {
        Entry r = i < readme.size() ? readme[i] : Entry{"(none)", ""};
        Entry o = i < other.size() ? other[i] : Entry{"(none)", ""};
        EXPECT_EQ(o.first, r.first) << what << ", entry " << i + 1;
        EXPECT_EQ(o.second, r.second) << what << ", entry " << i + 1 << " (" << r.first << ")";
    }
}

class Documentation : public e2e::Scratch_Test {
protected:
    Documentation() : Scratch_Test("kelvara_doc_") {}
};

TEST_F(Documentation, HelpAndManualSayWhatTheReadmeTablesSay) {
    Entries options;
    for (const auto& row : Readme_Table("Command line")) {
        ASSERT_EQ(row.size(), 2u);
        options.push_back({row[0], row[1]});
    }
    Entries keys;
    for (const auto& row : Readme_Table("Keys")) {
        ASSERT_EQ(row.size(), 3u);
        keys.push_back({row[0] + " \xE2\x80\x94 " + row[1], row[2]});
    }

    Outcome help = Run(KELVARA_BINARY_DIR "/kelvara --help");
    ASSERT_EQ(help.status, 0);
    Expect_Same(options, Help_Entries(help.out), "--help");

    std::string page = Slurp(KELVARA_BINARY_DIR "/dist/kelvara.6");
    Expect_Same(options, Manual_Entries(page, "OPTIONS"), "the manual's OPTIONS");
    Expect_Same(keys, Manual_Entries(page, "KEYS"), "the manual's KEYS");
}

// Every option of the table, with a value of the kind it names, is accepted
// by the game (--help then ends it before anything runs).
TEST_F(Documentation, GameAcceptsEveryOptionTheReadmeLists) {
    const std::pair<const char*, const char*> sample_values[] = {
        {"DIR", "/tmp"}, {"MS", "20"}, {"N", "5"}, {"FILE", "keys.txt"}, {"N:FILE.png", "3:shot.png"},
        {"ITEM", "2"},   {"KIND", "1"},
    };
    for (const auto& row : Readme_Table("Command line")) {
        std::string args;
        std::regex option("(--[a-z0-9-]+)( ([A-Za-z:.]+))?");
        for (std::sregex_iterator it(row[0].begin(), row[0].end(), option), end; it != end; ++it) {
            args += " " + (*it)[1].str();
            std::string value = (*it)[3].str();
            for (const auto& [kind, sample] : sample_values)
                if (value == kind) value = sample;
            if (!value.empty()) args += " " + value;
        }
        ASSERT_FALSE(args.empty()) << row[0];
        Outcome r = Run(KELVARA_BINARY_DIR "/kelvara" + args + " --help");
        EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    }
}

}  // namespace
