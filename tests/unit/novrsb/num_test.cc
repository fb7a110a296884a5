#include <gtest/gtest.h>

#include <cmath>

#include "novrsb.h"

struct CutCase {
  double in;
  int digits;
  double out;
};

class NumRound : public testing::TestWithParam<CutCase> {};

// The printers take the whole part with RcmNumRound(q, 0) and print the rest
// as a remainder, so the cut must go toward zero, never to the nearest.
TEST_P(NumRound, CutsTowardZero) {
  CutCase c = GetParam();
  double v = c.in;
  EXPECT_EQ(0, RcmNumRound(&v, c.digits));
  EXPECT_DOUBLE_EQ(c.out, v) << c.in << " to " << c.digits;
  EXPECT_DOUBLE_EQ(c.out, RcmNumRound(c.in, c.digits));
}

INSTANTIATE_TEST_SUITE_P(Cases, NumRound,
                         testing::Values(CutCase{1234.567, 0, 1234}, CutCase{1234.5, 0, 1234},
                                         CutCase{-1234.56, 0, -1234}, CutCase{0.999, 0, 0},
                                         CutCase{-0.999, 0, 0}, CutCase{4.35 * 100, 0, 435},
                                         CutCase{123456789012.9, 0, 123456789012}, CutCase{1.239, 2, 1.23},
                                         CutCase{-1.239, 2, -1.23}, CutCase{1.15, 2, 1.15},
                                         CutCase{98765, -3, 98000}));

TEST(NumRound, KeepsTheSignOfANegativeFraction) {
  double v = -0.4;
  RcmNumRound(&v, 0);
  EXPECT_EQ(0.0, v);
  EXPECT_TRUE(std::signbit(v));  // "%.0f" then prints "-0", as the export expects
}

TEST(NumArith, ResultsAndAliasing) {
  double a = 1200.5, b = 0.5, r = 0;
  EXPECT_EQ(0, RcmNumAdd(&a, &b, &r));
  EXPECT_EQ(1201.0, r);
  EXPECT_EQ(0, RcmNumSub(&a, &b, &a));  // r may be a
  EXPECT_EQ(1200.0, a);
  EXPECT_EQ(0, RcmNumMul(&a, &b, &b));  // or b
  EXPECT_EQ(600.0, b);
  EXPECT_EQ(0, RcmNumDiv(&a, &b, &r));
  EXPECT_EQ(2.0, r);
}

TEST(NumArith, DivisionByZeroFailsAndClearsTheResult) {
  double a = 10, zero = RcmNumSet(0), r = 99;
  EXPECT_NE(0, RcmNumDiv(&a, &zero, &r));
  EXPECT_EQ(0.0, r);
  double big = 1e308, ten = 10;
  r = 5;
  EXPECT_NE(0, RcmNumMul(&big, &ten, &r));  // overflow is a failure too
  EXPECT_EQ(0.0, r);
}

TEST(NumCmpAndToLong, SignsAndWholeParts) {
  double a = -3, b = 2;
  EXPECT_LT(RcmNumCmp(&a, &b), 0);
  EXPECT_GT(RcmNumCmp(&b, &a), 0);
  EXPECT_EQ(0, RcmNumCmp(b, 2.0));
  EXPECT_EQ(0, RcmNumCmp(-0.0, 0.0));
  EXPECT_EQ(-34L, RcmNumToLong(-34.7));
  double r = 12345 - 123.0 * 100;  // the hundredths remainder of 123.45
  EXPECT_EQ(45L, RcmNumToLong(&r));
  EXPECT_EQ(0L, RcmNumToLong(std::nan("")));
}
