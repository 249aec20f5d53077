/*
 * Keeps the start-up result and the token, which GdiplusShutdown needs to end the session that
 * GdiplusStartup began.
 */
#include "gdiplus_session.h"

CXDGdiplusSession::CXDGdiplusSession() {
  Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, nothing suppressed
  status_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr);
}

CXDGdiplusSession::~CXDGdiplusSession() {
  Gdiplus::GdiplusShutdown(token_);
  token_ = 0;
  status_ = Gdiplus::GdiplusNotInitialized;
}
