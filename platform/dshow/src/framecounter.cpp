#include "dshow/framecounter.h"

HRESULT FrameCounter::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = riid == IID_IUnknown || riid == IID_ISampleGrabberCB ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
}

HRESULT FrameCounter::SampleCB(double sampleTime, IMediaSample*)
{
    {
        std::lock_guard lock(mutex_);
        if (sampleTime < from_) return S_OK;
        ++frames_;
    }
    arrived_.notify_all();
    return S_OK;
}

void FrameCounter::CountFrom(double seconds)
{
    std::lock_guard lock(mutex_);
    from_ = seconds;
}

long FrameCounter::Frames() const
{
    std::lock_guard lock(mutex_);
    return frames_;
}

bool FrameCounter::WaitBeyond(long seen, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return frames_ > seen; });
}
