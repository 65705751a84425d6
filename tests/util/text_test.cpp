#include "util/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <tuple>

#include "util/format.h"
#include "util/names.h"

namespace lumivo {
namespace {

TEST(Text, TokensAreClassifiedAndStopAtASemicolon) {
  std::string_view cursor = "  Ca+2 [13C] as -3 .5 +x ;rest";
  const std::pair<TokenClass, std::string_view> expected[] = {
      {TokenClass::upper, "Ca+2"}, {TokenClass::upper, "[13C]"}, {TokenClass::lower, "as"},
      {TokenClass::digit, "-3"},   {TokenClass::digit, ".5"},    {TokenClass::other, "+x"},
      {TokenClass::empty, ""},     {TokenClass::empty, ""}};
  for (const auto& [type, text] : expected) {
    const Token token = copy_token(cursor);
    EXPECT_EQ(token.type, type);
    EXPECT_EQ(token.text, text);
  }
  EXPECT_EQ(cursor, ";rest");
}

TEST(Text, OnlyFiniteNumbersAreScanned) {
  std::string_view cursor = " +1.5e3mg";
  EXPECT_EQ(scan_double(cursor), 1500);
  EXPECT_EQ(cursor, "mg");
  EXPECT_EQ(to_double("1e-999"), 0);
  for (const char* text : {"", "-", ".", "NaNO3", "inf", "-inf", "1e999", "+-1"}) {
    EXPECT_FALSE(to_double(text)) << text;
  }
}

TEST(Text, AWordIsANumberOnlyAsAWhole) {
  const std::tuple<std::string_view, std::optional<double>, std::optional<int>> cases[] = {
      {"7.5", 7.5, std::nullopt},
      {"+2", 2, 2},
      {"1e3", 1000, 1000},
      {"-3.0", -3, -3},
      {"2.5e-1", 0.25, std::nullopt},
      {"7,5", std::nullopt, std::nullopt},
      {"1e3x", std::nullopt, std::nullopt},
      {"1.5d-3", std::nullopt, std::nullopt},
      {"3-5", std::nullopt, std::nullopt},
      {" 4", std::nullopt, std::nullopt},
      {"2147483647", 2147483647, 2147483647},
      {"3e9", 3e9, std::nullopt},
  };
  for (const auto& [word, number, integer] : cases) {
    EXPECT_EQ(to_double(word), number) << word;
    EXPECT_EQ(to_int(word), integer) << word;
  }
}

TEST(Format, AgreesWithPrintf) {
  Names names;
  EXPECT_EQ(sformat("%-6s|%5.2s|%s|%*s", names.string_hsave("Ca"), "abc", Name(), 3, "x"),
            "Ca    |   ab||  x");
  EXPECT_EQ(sformat("%-+d %i %c %o %3d%%", 2, std::size_t{7}, 'a', 8, true), "+2 7 a 10   1%");
  for (const double x : {0.0, -0.0, 1e-5, 123456.5, 1234567.0, -2.5e-300, 100.0}) {
    char expected[200];
    std::snprintf(expected, sizeof expected, "%12g %12.4e %8.3f %e", x, x, x, x);
    EXPECT_EQ(sformat("%12g %12.4e %8.3f %e", x, x, x, x), expected);
  }
}

TEST(Names, EqualTextsStayOneNameWhileTheTableGrows) {
  Names names;
  std::vector<Name> first;
  for (int i = 0; i < 40000; ++i) first.push_back(names.string_hsave(std::to_string(i)));
  for (int i = 0; i < 40000; ++i) ASSERT_TRUE(names.string_hsave(std::to_string(i)) == first[i]);
  EXPECT_FALSE(first[1] == first[2]);
}

TEST(HashTable, SplitsOneBucketWheneverTheKeysPerBucketExceedFive) {
  std::deque<std::string> keys;
  HashTable<int> table;
  for (int n = 1; n <= 4000; ++n) {
    table.enter(keys.emplace_back(std::to_string(n - 1)), n - 1);
    // Integer division, as the load test does: the first split comes with the 1536th key.
    const std::size_t expected = n < 1536 ? 256U : static_cast<std::size_t>(n / 6 + 1);
    ASSERT_EQ(table.bucket_count(), expected) << n;
  }
  EXPECT_EQ(table.enter("17", -1), 17);
  EXPECT_EQ(table.key_count(), 4000U);
  EXPECT_EQ(table.find("4000"), nullptr);
  EXPECT_EQ(HashTable<int>(300).bucket_count(), 512U);
  EXPECT_EQ(HashTable<int>(3000).bucket_count(), 4096U);
}

TEST(HashTable, FindsWhatAMapFindsAfterManySplits) {
  std::mt19937 random(20261229);
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<int> letter(' ', '~');
  std::deque<std::string> keys;
  std::map<std::string, int, std::less<>> expected;
  HashTable<int> table;
  for (int i = 0; i < 60000; ++i) {
    std::string key(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : key) c = static_cast<char>(letter(random));
    const int first = expected.try_emplace(key, i).first->second;
    ASSERT_EQ(table.enter(keys.emplace_back(key), i), first);
  }
  EXPECT_EQ(table.key_count(), expected.size());
  EXPECT_GE(table.bucket_count() * 6, expected.size());
  for (const auto& [key, data] : expected) ASSERT_EQ(*table.find(key), data) << key;
  for (int i = 0; i < 1000; ++i) {
    const std::string absent = "~" + std::to_string(i) + "~absent~";
    if (!expected.contains(absent)) {
      ASSERT_EQ(table.find(absent), nullptr);
    }
  }
}

}  // namespace
}  // namespace lumivo
