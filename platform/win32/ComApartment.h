#pragma once

#include "platform/api/WinError.h"

namespace lw::platform::win32 {

/// COM for the calling thread for as long as the object lives (the workers are plain threads
/// that never started COM themselves).
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool started_ = false;
};

/// A failed HRESULT as the platform's result: the Windows code when it wraps one, otherwise the
/// HRESULT's own bits.
WinError FromHresult(long hresult);

/// Releases a COM interface pointer when it goes out of scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (pointer_) pointer_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* operator->() const { return pointer_; }
  T* get() const { return pointer_; }
  T** out() { return &pointer_; }
  void** outVoid() { return reinterpret_cast<void**>(&pointer_); }

 private:
  T* pointer_ = nullptr;
};

}  // namespace lw::platform::win32
