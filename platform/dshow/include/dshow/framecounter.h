#pragma once
// A sample-grabber callback that counts the pictures passing the grabber, and
// lets another thread wait, for a bounded time, until one more has come.
#include "dshow/export.h"
#include "dshow/qedit.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

class DSHOW_API FrameCounter final : public ISampleGrabberCB {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    // Lives as long as its owner, which closes the graph that calls it first.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE SampleCB(double sampleTime, IMediaSample* sample) override;
    HRESULT STDMETHODCALLTYPE BufferCB(double, BYTE*, LONG) override { return S_OK; }

    // Pictures that start before `seconds` (in the stream's time since its last
    // seek) are not counted: the one a seek lands in may begin before the place.
    void CountFrom(double seconds);
    long Frames() const;
    // True once more than `seen` pictures have come, waiting at most `limit` for it.
    bool WaitBeyond(long seen, std::chrono::milliseconds limit) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    long frames_ = 0;
    double from_ = -1e300;
};
