// Number routines on 8-byte amounts. Results 0 ok, nonzero on failure, and
// then the result variable holds 0.0.
#include <cfloat>
#include <cmath>
#include <limits>

#include "novrsb.h"

namespace {

int finish(double v, double* r) {
  if (!std::isfinite(v)) {
    *r = 0.0;
    return RCM_NUM_RANGE;
  }
  *r = v;
  return 0;
}

// A value within a few units in the last place of a whole number is taken as that number, so
// that 4.35 * 100 (434.99999999999994) cuts to 435 and not 434.
double snap(double v) {
  double n = std::nearbyint(v);
  if (n != v && std::fabs(v - n) <= 16 * DBL_EPSILON * std::fmax(1.0, std::fabs(v)))
    return std::copysign(n, v);
  return v;
}

}  // namespace

int RcmNumAdd(const double* a, const double* b, double* r) {
  return finish(*a + *b, r);
}
int RcmNumSub(const double* a, const double* b, double* r) {
  return finish(*a - *b, r);
}
int RcmNumMul(const double* a, const double* b, double* r) {
  return finish(*a * *b, r);
}

int RcmNumDiv(const double* a, const double* b, double* r) {
  if (*b == 0.0) {
    *r = 0.0;
    return RCM_NUM_ZERODIV;
  }
  return finish(*a / *b, r);
}

double RcmNumSet(double value) {
  return value;
}

int RcmNumCmp(double a, double b) {
  return a < b ? -1 : a > b ? 1 : 0;
}
int RcmNumCmp(const double* a, const double* b) {
  return RcmNumCmp(*a, *b);
}

long RcmNumToLong(double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(snap(v));
  if (v >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
  if (v <= static_cast<double>(std::numeric_limits<long>::min())) return std::numeric_limits<long>::min();
  return static_cast<long>(v);
}
long RcmNumToLong(const double* v) {
  return RcmNumToLong(*v);
}

double RcmNumRound(double v, int digits) {
  if (!std::isfinite(v)) return v;
  if (digits == 0) return std::trunc(snap(v));
  if (digits > 15 || digits < -15) return digits > 0 ? v : std::copysign(0.0, v);
  double scale = std::pow(10.0, digits);
  double t = std::trunc(snap(v * scale)) / scale;
  return std::copysign(t, v);
}

int RcmNumRound(double* v, int digits) {
  *v = RcmNumRound(*v, digits);
  return 0;
}
