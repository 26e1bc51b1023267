/*
 * Checks that numbers are read strictly and written so that they read back unchanged, with a
 * decimal point whatever the process locale says.
 */
#include "engine/base/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using engine::ParseDouble;
using engine::ParseNumber;
using engine::ShortestText;

TEST(Numbers, ParseDoubleTakesWholeDecimalTextOnly) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1.5", true, 1.5}, {"-2", true, -2},  {"1e-3", true, 1e-3}, {".25", true, 0.25}, {"0", true, 0},
      {"", false, 0},     {" 1", false, 0},  {"1 ", false, 0},     {"+1", false, 0},    {"1x", false, 0},
      {"0x10", false, 0}, {"1,5", false, 0}, {"1e999", false, 0},  {"abc", false, 0},   {"-", false, 0},
  };
  for (const Case& c : cases) {
    // 42 is not among the expected values, so a parser that writes to its output before failing is
    // caught.
    double out = 42;
    EXPECT_EQ(ParseDouble(c.text, out), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(out, c.ok ? c.value : 42) << c.text;  // untouched on failure
  }
}

TEST(Numbers, ParseNumberReadsIntegersAndFloats) {
  int i = 0;
  EXPECT_TRUE(ParseNumber("1280", i));
  EXPECT_EQ(i, 1280);
  EXPECT_FALSE(ParseNumber("12.5", i));
  // The value does not fit a 32-bit int and must be refused, not cut down.
  EXPECT_FALSE(ParseNumber("99999999999", i));
  float f = 0;
  EXPECT_TRUE(ParseNumber("0.016", f));
  EXPECT_FLOAT_EQ(f, 0.016f);
}

TEST(Numbers, ShortestTextReadsBackAsTheSameFloat) {
  EXPECT_EQ(ShortestText(5), "5");
  EXPECT_EQ(ShortestText(7.5f), "7.5");
  EXPECT_EQ(ShortestText(0.1f), "0.1");
  EXPECT_EQ(ShortestText(-30), "-30");
  for (float v : {1.0f / 3, 123456.789f, 1e-7f, std::numeric_limits<float>::max()}) {
    float back = 0;
    ASSERT_TRUE(ParseNumber(ShortestText(v), back)) << ShortestText(v);
    // Compared exactly, not with FLOAT_EQ: the text must carry enough digits to give the same
    // float, also for 1/3 and the largest value.
    EXPECT_EQ(back, v);
  }
}

TEST(Numbers, DecimalPointWhateverTheLocale) {
  // A process whose locale writes decimal commas still reads and writes points.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma here";
  double d = 0;
  bool ok = ParseDouble("2.5", d);
  std::string text = ShortestText(2.5f);
  // The locale is process-wide, so results are collected first and "C" is restored before any
  // check.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_TRUE(ok);
  EXPECT_DOUBLE_EQ(d, 2.5);
  EXPECT_EQ(text, "2.5");
}
