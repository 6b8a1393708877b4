#pragma once
// The contributions of source samples to each sample of a resampled line, with
// the kernels, supports and edge handling of FreeImage's resampler, so that our
// resampler gives its results.

#include <FreeImage.h>

#include <cstddef>
#include <vector>

namespace tolvane {

class ResampleWeights {
public:
    // The weights for a line of sourceSize samples resampled to targetSize;
    // filter is one of the six FREE_IMAGE_FILTER values.
    ResampleWeights(FREE_IMAGE_FILTER filter, unsigned sourceSize, unsigned targetSize);

    unsigned Size() const { return static_cast<unsigned>(left_.size()); }
    // Output u sums Count(u) source samples from Left(u) on, weighted by Weights(u).
    unsigned Left(unsigned u) const { return left_[u]; }
    unsigned Count(unsigned u) const { return static_cast<unsigned>(start_[u + 1] - start_[u]); }
    const double* Weights(unsigned u) const { return weights_.data() + start_[u]; }
    // No output reaches further than this many source samples from its Left.
    unsigned Window() const { return window_; }

private:
    std::vector<unsigned> left_;
    std::vector<size_t> start_;
    std::vector<double> weights_;
    unsigned window_ = 0;
};

}  // namespace tolvane
