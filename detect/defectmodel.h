#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

// The learned model of one defect region: either a grey-level envelope (mode 0) that a good
// pixel lies within, or the template crops themselves (mode 2, amplify 4), of which the one
// closest to the frame decides.
class DefectModel
{
public:
    enum Mode { EnvelopeMode = 0, BestTemplateMode = 2 };

    static constexpr int kCannyLow = 100;
    static constexpr int kCannyHigh = 150;
    static constexpr int kBestTemplateAmplify = 4;

    void reset();
    // Starts a model for a region whose valid pixels are the nonzero ones of valid.
    void initialise(const cv::Mat &valid);
    // Adds the region's crop of one template (8-bit grey, the size of valid).
    void addTemplate(const cv::Mat &crop);
    // Builds the envelope (or keeps the crops for mode 2) with sensitivity s and the system's
    // amplify a; the model is ready afterwards.
    void finish(int sensitivity, int amplify);

    bool isReady() const { return m_ready; }
    Mode mode() const { return m_mode; }
    cv::Size size() const { return m_valid.size(); }
    // Envelope of mode 0; 0 and 0 outside the valid pixels.
    const cv::Mat &low() const { return m_low; }
    const cv::Mat &high() const { return m_high; }

    // Marks in work (8-bit, 255) every valid pixel of image that lies outside the model and
    // answers whether there is any. A model that is not ready, or was built for a region of
    // another size, marks nothing.
    bool compare(const cv::Mat &image, cv::Mat &work) const;

private:
    struct Envelope
    {
        // Outside the valid pixels the bounds are 0..255, so that one range test per pixel
        // judges exactly the valid ones.
        cv::Mat low;
        cv::Mat high;
    };

    static Envelope judgingEnvelope(const cv::Mat &low, const cv::Mat &high, const cv::Mat &valid);
    void finishEnvelope(int sensitivity, int amplify);
    bool outside(const cv::Mat &image, const Envelope &envelope, cv::Mat &inside) const;

    bool m_ready = false;
    Mode m_mode = EnvelopeMode;
    cv::Mat m_valid;
    cv::Mat m_low;
    cv::Mat m_high;
    std::vector<cv::Mat> m_crops;
    // Mode 0: one envelope; mode 2: one per template crop (crop -/+ tolerance).
    std::vector<Envelope> m_envelopes;
    mutable cv::Mat m_scratch;
};
