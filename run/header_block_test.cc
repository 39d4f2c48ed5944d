/*
 * Checks the header block's exact text and width, first with facts that fit, then with values that
 * stretch a line, and last on an emulated console. Expected lines are spelled out in the bytes of
 * the PC's line-drawing characters, so a shifted blank or bar fails a test.
 */
#include "run/header_block.h"

#include <gtest/gtest.h>

namespace welkor {
namespace {

const std::string kBar = "\xB3";

// Returned by value, so each test can change its own copy.
HeaderFacts Facts() {
  HeaderFacts facts;
  facts.tag = ProgramTag::Dos;
  facts.group = 5;
  facts.days = 7;
  facts.groupName = "Nodelists";
  facts.today = {1997, 3, 5};
  return facts;
}

TEST(HeaderBlock, SevenLinesOf79Characters) {
  const auto lines = HeaderBlockLines(ReportKind::FileReport, Facts());
  for (const auto& line : lines) EXPECT_EQ(line.size(), 79u) << line;
  EXPECT_EQ(lines[0], "\xDA" + std::string(77, '\xC4') + "\xBF");
  // The parts add up to 79: a bar, 43 characters of title and report name, 23 blanks, the date
  // with its blank (11), and a bar.
  EXPECT_EQ(lines[1], kBar + " Welkor V1.11 DOS  - Allfix-File-Statistics" + std::string(23, ' ') +
                          "05.03.1997 " + kBar);
  EXPECT_EQ(lines[2], kBar + std::string(77, ' ') + kBar);
  EXPECT_EQ(lines[3], kBar + " Group : 005" + std::string(64, ' ') + " " + kBar);
  EXPECT_EQ(lines[4], kBar + " Name  : Nodelists" + std::string(58, ' ') + " " + kBar);
  EXPECT_EQ(lines[5], kBar + " Last  : 7 days" + std::string(61, ' ') + " " + kBar);
  EXPECT_EQ(lines[6], "\xC0" + std::string(77, '\xC4') + "\xD9");
}

TEST(HeaderBlock, TitleFollowsTagAndKind) {
  HeaderFacts facts = Facts();
  facts.tag = ProgramTag::Os2;
  EXPECT_EQ(HeaderBlockLines(ReportKind::NodeReport, facts)[1],
            kBar + " Welkor V1.11 OS/2 - Allfix-Node-Statistics" + std::string(23, ' ') + "05.03.1997 " + kBar);
}

TEST(HeaderBlock, VariablePartsGrowTheirLinesAndAreNeverCut) {
  struct Case {
    int16_t group;
    int16_t days;
    std::string name;
    std::size_t groupLine, nameLine, daysLine;
  };
  const Case cases[] = {
      {1234, 0, "", 80, 79, 79},
      {-1, -1, std::string(67, 'x'), 79, 79, 79},  // ZeroPad(-1, 3) is "0-1"
      {0, 32767, std::string(70, 'x'), 79, 82, 79},
  };
  for (const Case& c : cases) {
    HeaderFacts facts = Facts();
    facts.group = c.group;
    facts.days = c.days;
    facts.groupName = c.name;
    const auto lines = HeaderBlockLines(ReportKind::FileReport, facts);
    EXPECT_EQ(lines[3].size(), c.groupLine) << c.group;
    EXPECT_EQ(lines[4].size(), c.nameLine) << c.name.size();
    EXPECT_EQ(lines[5].size(), c.daysLine) << c.days;
    // Even a line that has grown keeps the blank before its right bar.
    EXPECT_NE(lines[4].find(c.name + " " + kBar), std::string::npos);
  }
  HeaderFacts facts = Facts();
  facts.days = -1;
  EXPECT_EQ(HeaderBlockLines(ReportKind::FileReport, facts)[5],
            kBar + " Last  : -1 days" + std::string(60, ' ') + " " + kBar);
  facts.group = 1234;
  // The same 64 blanks follow as after "005" in the first test: the fourth digit lengthens the
  // line and takes nothing from the padding.
  EXPECT_EQ(HeaderBlockLines(ReportKind::FileReport, facts)[3],
            kBar + " Group : 1234" + std::string(64, ' ') + " " + kBar);
}

TEST(HeaderBlock, OnTheConsoleAtTheCursorInTheCurrentColour) {
  Console console;
  GotoXY(console, 1, 4);
  TextColor(console, 7);
  WriteHeaderBlock(console, ReportKind::FileReport, Facts());
  EXPECT_EQ(CellChar(console, 1, 4), 0xDA);
  EXPECT_EQ(CellChar(console, 79, 10), 0xD9);
  EXPECT_EQ(CellAttr(console, 1, 4), 0x07);
  // Seven lines from row 4 end in row 10, and the last line end moves the cursor to row 11.
  EXPECT_EQ(WhereY(console), 11);
  EXPECT_EQ(WhereX(console), 1);
}

}  // namespace
}  // namespace welkor
