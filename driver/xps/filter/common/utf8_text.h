// The UTF-8 form of a CXDString, as part streams take their text.
#pragma once

#include <cstdint>
#include <memory>

#include "xd_string.h"

class CXDUtf8Text {
 public:
  // The source is borrowed; null throws CXDException(E_POINTER).
  explicit CXDUtf8Text(CXDString* source);
  virtual ~CXDUtf8Text() = default;
  CXDUtf8Text(const CXDUtf8Text&) = delete;
  CXDUtf8Text& operator=(const CXDUtf8Text&) = delete;

  // Converts the source's characters (no terminator) and hands out the bytes,
  // valid until the next Convert or the converter's end. An empty text (or
  // one that does not convert) is E_FAIL.
  HRESULT Convert(const uint8_t** bytes, uint32_t* count);

 private:
  CXDString* source_;
  std::unique_ptr<char[]> utf8_;
};
