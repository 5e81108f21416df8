#pragma once

#include "EnableFade.h"
#include "Smoothing.h"

/** Gain-stage type 2: a filter network around a soft clipper. The driven signal is high-passed
    (HP1), high-passed again with a large gain (HP2) into the clipper, and the clipped path is
    summed with the HP1 signal before a second-order low-pass (LP2). All three filters are bilinear
    transforms at K = 2 x rate without prewarping. */
class RcClipper
{
public:
    static constexpr double inputGain = 20.0;
    static constexpr double sumGain = 0.25;
    static constexpr double outputGain = 0.5;

    static constexpr double hp1Corner = 98.0392156862745;        // rad/s, 1 / 0.0102 s
    static constexpr double hp2Gain = 117.23404255319149;
    static constexpr double hp2Corner = 4526.935264825714;       // rad/s
    // LP2 = (n1 s + n0) / (s^2 + d1 s + d0)
    static constexpr double lp2N1 = 6197.488907769281;
    static constexpr double lp2N0 = 8581996.687349278;
    static constexpr double lp2D1 = 7124.044180118946;
    static constexpr double lp2D0 = 9440196.356084207;

    static constexpr double clipThreshold = 0.595;
    static constexpr double clipLimit = 0.7;
    // SC's outer pieces: 0.354025 = 0.595^2 and 0.49 = 2 x 0.595 - 0.7 make them meet the line
    // with slope 1 and tend to +-0.7.
    static constexpr double clipSquare = 0.354025;
    static constexpr double clipPole = 0.49;

    RcClipper() noexcept;

    /** The oversampled rate F x fs; takes effect at the next updateRcClipper. */
    void setRate (double oversampledRate) noexcept { rate = oversampledRate; }
    void updateRcClipper() noexcept;

    /** SC: linear within +-0.595, then bending towards +-0.7 with slope 1 at the joins. */
    static double softClip (double u) noexcept;

    void process (const double* x, double* out, int numSamples, double enableCoefficient) noexcept;
    /** The same as process over numSamples base-rate samples each followed by factor - 1 zeros,
        to within rounding, writing only the result of each base-rate sample; highPassBefore[i]
        receives HP1's state from just before base-rate sample i. */
    void processKept (const double* driven, double* out, int numSamples, int factor, double enableCoefficient,
                      double* highPassBefore) noexcept;
    /** While idle: HP1 alone (it is linear and needs no clipper), with its state before each
        base-rate sample. A sample and its factor - 1 zeros fold into one step, s = A s + B x, which
        matches the sample-by-sample run to the last bits or so. Call prepareTracking first. */
    void trackHighPass (const double* driven, int numSamples, double* highPassBefore) noexcept;
    /** The folded step for the oversampling factor; after every updateRcClipper. */
    void prepareTracking (int factor) noexcept;
    /** Runs the whole network over one base-rate sample and its zeros without producing output. */
    void advance (double driven, int factor) noexcept;
    /** Clears HP2 and LP2, the parts that are rebuilt from a replay; HP1 is kept. */
    void clearLoopState() noexcept { hp2.state = lp2.s1 = lp2.s2 = 0.0; }
    double getHighPassState() const noexcept { return hp1.state; }
    void setHighPassState (double state) noexcept { hp1.state = state; }
    /** Largest pole magnitude of HP2 and LP2, per oversampled sample: how slowly a difference in
        their states fades. */
    double decayPerSample() const noexcept { return slowestPole; }
    /** What decayPerSample() becomes at an oversampled rate, once updateRcClipper has run. */
    static double decayPerSampleAt (double oversampledRate) noexcept;
    void reset() noexcept;

    EnableFade enable;

private:
    /** y = b0 x + s; s = a y + b1 x */
    struct FirstOrder
    {
        double b0 = 0.0, b1 = 0.0, a = 0.0;
        double state = 0.0;

        double process (double x) noexcept
        {
            const double y = b0 * x + state;
            state = a * y + b1 * x;
            return y;
        }
    };

    /** y = b0 x + s1; s1 = c1 y + b1 x + s2; s2 = c2 y + b2 x */
    struct SecondOrder
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, c1 = 0.0, c2 = 0.0;
        double s1 = 0.0, s2 = 0.0;

        double process (double x) noexcept
        {
            const double y = b0 * x + s1;
            s1 = c1 * y + b1 * x + s2;
            s2 = c2 * y + b2 * x;
            return y;
        }
    };

    /** The kept-sample path: each filter's next state straight from its last one,
        s' = a s + (a b0 + b1) x, rather than through its output, so one multiply-add leads from one
        sample to the next instead of two. The same states up to rounding. In a local, so that they
        stay in registers. */
    struct KeptPath
    {
        double feed1, feed2, lowFeed1, lowFeed2; // a b0 + b1 of HP1 and HP2; c1 b0 + b1, c2 b0 + b2 of LP2
        double s1, s2, l1, l2;                  // HP1, HP2, LP2's two
    };
    /** The filters' coefficients at a rate; their states are left as they are. */
    static void design (double oversampledRate, FirstOrder& highPass1, FirstOrder& highPass2, SecondOrder& lowPass2) noexcept;
    static double slowestOf (const FirstOrder& highPass2, const SecondOrder& lowPass2) noexcept;

    KeptPath keptPath() const noexcept;
    double step (KeptPath& path, double driven) const noexcept;
    void keepStates (const KeptPath& path) noexcept;

    double processSample (double x) noexcept
    {
        const double t = hp1.process (inputGain * x);
        const double u = softClip (hp2.process (t));
        return outputGain * lp2.process (sumGain * (u + t));
    }

    double rate = 384000.0;
    double slowestPole = 1.0;
    double trackedDecay = 1.0, trackedInput = 0.0; // A and B of the folded step
    FirstOrder hp1, hp2;
    SecondOrder lp2;
};

inline double RcClipper::softClip (double u) noexcept
{
    if (u > clipThreshold)
        return (clipLimit * u - clipSquare) / (u - clipPole);
    if (u < -clipThreshold)
        return (-clipLimit * u - clipSquare) / (u + clipPole);
    return u;
}

inline RcClipper::KeptPath RcClipper::keptPath() const noexcept
{
    // a b0 + b1 with b1 = -b0 is b0 (a - 1), where nothing cancels.
    return { hp1.b0 * (hp1.a - 1.0), hp2.b0 * (hp2.a - 1.0), lp2.c1 * lp2.b0 + lp2.b1, lp2.c2 * lp2.b0 + lp2.b2,
             hp1.state, hp2.state, lp2.s1, lp2.s2 };
}

inline double RcClipper::step (KeptPath& path, double driven) const noexcept
{
    const double x = inputGain * driven;
    const double t = hp1.b0 * x + path.s1;
    path.s1 = hp1.a * path.s1 + path.feed1 * x;
    const double h = hp2.b0 * t + path.s2;
    path.s2 = hp2.a * path.s2 + path.feed2 * t;
    const double v = sumGain * (softClip (h) + t);
    const double y = lp2.b0 * v + path.l1;
    const double nextL1 = lp2.c1 * path.l1 + (path.l2 + path.lowFeed1 * v);
    path.l2 = lp2.c2 * path.l1 + path.lowFeed2 * v;
    path.l1 = nextL1;
    return outputGain * y;
}

inline void RcClipper::keepStates (const KeptPath& path) noexcept
{
    hp1.state = path.s1;
    hp2.state = path.s2;
    lp2.s1 = path.l1;
    lp2.s2 = path.l2;
}

inline void RcClipper::processKept (const double* driven, double* out, int numSamples, int factor, double enableCoefficient,
                             double* highPassBefore) noexcept
{
    enable.glide (enableCoefficient);
    auto path = keptPath();
    for (int i = 0; i < numSamples; ++i)
    {
        highPassBefore[i] = path.s1;
        out[i] = enable.mix (step (path, driven[i]), driven[i]);
        for (int zero = 1; zero < factor; ++zero)
            step (path, 0.0);
    }

    denormalGuard (path.s1);
    denormalGuard (path.s2);
    denormalGuard (path.l1);
    denormalGuard (path.l2);
    keepStates (path);
}

inline void RcClipper::trackHighPass (const double* driven, int numSamples, double* highPassBefore) noexcept
{
    double state = hp1.state;
    for (int i = 0; i < numSamples; ++i)
    {
        highPassBefore[i] = state;
        state = trackedDecay * state + trackedInput * driven[i];
    }
    hp1.state = state;
    denormalGuard (hp1.state);
}

inline void RcClipper::advance (double driven, int factor) noexcept
{
    // As processKept runs it, so that a replay lands where running all along would have.
    auto path = keptPath();
    step (path, driven);
    for (int zero = 1; zero < factor; ++zero)
        step (path, 0.0);
    keepStates (path);
}
