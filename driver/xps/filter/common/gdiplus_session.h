// A GDI+ session for the life of a filter object: started by the
// constructor, shut down by the destructor. A failed start-up leaves the
// object usable; status tells.
#pragma once

#include <platform/gdiplus.h>

class CXDGdiplusSession {
 public:
  CXDGdiplusSession();
  virtual ~CXDGdiplusSession();
  CXDGdiplusSession(const CXDGdiplusSession&) = delete;
  CXDGdiplusSession& operator=(const CXDGdiplusSession&) = delete;

  // GdiplusNotInitialized when no session is held, else what start-up gave.
  Gdiplus::Status status() const { return status_; }
  ULONG_PTR token() const { return token_; }

 private:
  ULONG_PTR token_ = 0;
  Gdiplus::Status status_ = Gdiplus::GdiplusNotInitialized;
};
