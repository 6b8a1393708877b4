#include "engine/steps/ResampleWeights.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

// Each kernel is written as FreeImage evaluates it, operation for operation:
// the weights must come out as the same doubles for the sums to agree.
constexpr double kPi = 3.1415926535897932384626433832795;

double Box(double x) { return std::fabs(x) <= 0.5 ? 1.0 : 0.0; }

double Bilinear(double x) {
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

// Mitchell and Netravali's cubic with b = c = 1/3.
double Bicubic(double x) {
    const double b = 1 / static_cast<double>(3);
    const double c = 1 / static_cast<double>(3);
    const double p0 = (6 - 2 * b) / 6;
    const double p2 = (-18 + 12 * b + 6 * c) / 6;
    const double p3 = (12 - 9 * b - 6 * c) / 6;
    const double q0 = (8 * b + 24 * c) / 6;
    const double q1 = (-12 * b - 48 * c) / 6;
    const double q2 = (6 * b + 30 * c) / 6;
    const double q3 = (-b - 6 * c) / 6;
    x = std::fabs(x);
    if (x < 1) return p0 + x * x * (p2 + x * p3);
    if (x < 2) return q0 + x * (q1 + x * (q2 + x * q3));
    return 0;
}

double CatmullRom(double x) {
    if (x < -2) return 0;
    if (x < -1) return 0.5 * (4 + x * (8 + x * (5 + x)));
    if (x < 0) return 0.5 * (2 + x * x * (-5 - 3 * x));
    if (x < 1) return 0.5 * (2 + x * x * (-5 + 3 * x));
    if (x < 2) return 0.5 * (4 + x * (-8 + x * (5 - x)));
    return 0;
}

double Sinc(double x) {
    if (x == 0) return 1;
    x *= kPi;
    return std::sin(x) / x;
}

double Lanczos3(double x) {
    x = std::fabs(x);
    return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
}

double Bspline(double x) {
    x = std::fabs(x);
    if (x < 1) return (4 + x * x * (-6 + 3 * x)) / 6;
    if (x < 2) {
        const double t = 2 - x;
        return t * t * t / 6;
    }
    return 0;
}

struct Kernel {
    double (*at)(double);
    double support;
};

Kernel KernelOf(FREE_IMAGE_FILTER filter) {
    switch (filter) {
    case FILTER_BOX: return {Box, 0.5};
    case FILTER_BILINEAR: return {Bilinear, 1};
    case FILTER_BSPLINE: return {Bspline, 2};
    case FILTER_CATMULLROM: return {CatmullRom, 2};
    case FILTER_LANCZOS3: return {Lanczos3, 3};
    case FILTER_BICUBIC: break;
    }
    return {Bicubic, 2};
}

}  // namespace

ResampleWeights::ResampleWeights(FREE_IMAGE_FILTER filter, unsigned sourceSize, unsigned targetSize) {
    const Kernel kernel = KernelOf(filter);
    const double scale = static_cast<double>(targetSize) / static_cast<double>(sourceSize);
    // Shrinking widens the kernel over the source by the ratio and lowers it
    // to match; enlarging keeps it as it is.
    const double width = scale < 1.0 ? kernel.support / scale : kernel.support;
    const double heightScale = scale < 1.0 ? scale : 1.0;
    window_ = std::min(2 * static_cast<unsigned>(std::ceil(width)) + 1, sourceSize);
    const double offset = 0.5 / scale;

    left_.resize(targetSize);
    start_.resize(targetSize + 1);
    weights_.reserve(static_cast<size_t>(targetSize) * std::min(window_, 64u));
    std::vector<double> line;
    for (unsigned u = 0; u < targetSize; ++u) {
        const double centre = static_cast<double>(u) / scale + offset;
        const int left = std::max(0, static_cast<int>(centre - width + 0.5));
        const int right = std::min(static_cast<int>(centre + width + 0.5), static_cast<int>(sourceSize));
        line.clear();
        double total = 0;
        for (int i = left; i < right; ++i) {
            const double weight = heightScale * kernel.at(heightScale * (static_cast<double>(i) + 0.5 - centre));
            line.push_back(weight);
            total += weight;
        }
        // Near the edges part of the kernel falls outside: what is left is
        // scaled back up to a sum of one.
        if (total > 0 && total != 1)
            for (double& weight : line) weight /= total;
        while (!line.empty() && line.back() == 0) line.pop_back();
        left_[u] = static_cast<unsigned>(left);
        start_[u] = weights_.size();
        weights_.insert(weights_.end(), line.begin(), line.end());
    }
    start_[targetSize] = weights_.size();
}

}  // namespace tolvane
