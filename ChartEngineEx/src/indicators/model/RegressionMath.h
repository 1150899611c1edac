#pragma once
// The least-squares line over a window of bars: the window's sums and the values the regression
// kinds take from them. The routines keep the sums running from window to window; the real
// time sums the newest window afresh, which gives the same doubles while every sum is a whole
// number below 2^53.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "IndicatorMath.h"

namespace regression_math {

struct Sums {
    double t = 0;
    double y = 0;
    double ty = 0;
    double tt = 0;
    double yy = 0;
    void Add(double ti, double yi, double sign) {
        t += sign * ti;
        y += sign * yi;
        ty += sign * ti * yi;
        tt += sign * ti * ti;
        yy += sign * yi * yi;
    }
};

inline double Slope(const Sums& s, double p) {
    return (p * s.ty - s.t * s.y) / (p * s.tt - s.t * s.t);
}

// The line's value at the window's newest bar (abscissa t).
inline int32_t Lri(const Sums& s, double t, double p) {
    const double b = Slope(s, p);
    const double a = (s.y - b * s.t) / p;
    return indicator_math::RoundAway(a + b * t);
}

inline int32_t Lrs(const Sums& s, double p) {
    return indicator_math::RoundAway(Slope(s, p));
}

// The line one bar ahead of the window's newest bar.
inline int32_t Tsf(const Sums& s, double t, double p) {
    const double b = Slope(s, p);
    const double a = (s.y - b * s.t) / p;
    return indicator_math::RoundAway(a + b * t + b);
}

// False for a window whose prices do not vary (no coefficient of determination).
inline bool Rsquared(const Sums& s, double p, int32_t& value) {
    const double spreadY = s.yy - s.y * s.y / p;
    const double spreadT = s.tt - s.t * s.t / p;
    const double product = spreadY * spreadT;
    if (!(spreadY > 0) || product == 0) {
        return false;
    }
    const double covariance = s.ty - s.t * s.y / p;
    value = indicator_math::RoundAway(covariance * covariance / product * 100.0);
    return true;
}

inline int32_t StandardError(const Sums& s, double p) {
    const double u = p * s.ty - s.y * s.t;
    const double v = p * s.yy - s.y * s.y - u * u / (p * s.tt - s.t * s.t);
    return indicator_math::RoundAway(std::sqrt(std::max(v, 0.0) / ((p - 2) * p)) * 100.0);
}

}  // namespace regression_math
