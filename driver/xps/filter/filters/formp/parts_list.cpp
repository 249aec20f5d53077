#include "parts_list.h"

#include <platform/codepage.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "com_helpers.h"

PartsListReader::PartsListReader(CXDZipReader* zip) : zip_(zip), buffer_(new char[kBufferSize]) {}

HRESULT PartsListReader::ReadLine(std::string* line) {
  if (!line) return E_POINTER;
  line->clear();
  for (;;) {
    const char* start = buffer_.get() + pos_;
    if (const void* lf = std::memchr(start, '\n', filled_ - pos_)) {
      size_t length = static_cast<const char*>(lf) - start;
      pos_ += length + 1;
      if (length && start[length - 1] == '\r') --length;
      line->assign(start, length);
      return S_OK;
    }
    if (at_end_) {
      // A last line without its line end still counts.
      if (pos_ == filled_) return S_FALSE;
      line->assign(start, filled_ - pos_);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      pos_ = filled_;
      return S_OK;
    }
    std::memmove(buffer_.get(), start, filled_ - pos_);
    filled_ -= pos_;
    pos_ = 0;
    const size_t capacity = kBufferSize - 1;  // room for the terminator
    if (filled_ == capacity) return E_FAIL;  // a line longer than the buffer
    ULONG got = 0;
    if (FAILED(zip_->Read(buffer_.get() + filled_, static_cast<ULONG>(capacity - filled_), &got))) return E_FAIL;
    if (got == 0) at_end_ = true;
    filled_ += got;
  }
}

long PartsListReader::ParseCountLine(std::string_view line) {
  constexpr std::string_view kCount = "count=";
  if (line.size() < kCount.size()) return 0;
  for (size_t i = 0; i < kCount.size(); ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))) != kCount[i]) return 0;
  long count = 0;
  const auto digits = line.substr(kCount.size());
  if (std::from_chars(digits.data(), digits.data() + digits.size(), count).ec != std::errc()) return 0;
  return count;
}

bool PartsListReader::ParseEntryLine(std::string_view line, FormPartEntry* entry) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const size_t first = line.find(',', equals + 1);
  if (first == std::string_view::npos) return false;
  const size_t second = line.find(',', first + 1);
  if (second == std::string_view::npos) return false;
  const auto kind = line.substr(first + 1, second - first - 1);
  int32_t value = 0;
  if (std::from_chars(kind.data(), kind.data() + kind.size(), value).ec != std::errc()) value = 0;
  entry->bstrName = bstr_or_throw(platform::mb_to_wide(line.substr(equals + 1, first - equals - 1), CP_ACP));
  entry->nKind = value;
  entry->bstrContentType = bstr_or_throw(platform::mb_to_wide(line.substr(second + 1), CP_ACP));
  return true;
}

HRESULT ReadFormPartsList(CXDZipReader* zip, std::vector<FormPartEntry>* parts) {
  if (!zip || !parts) return E_POINTER;
  BOOL found = FALSE;
  if (FAILED(zip->Locate(kFormPartsEntry, &found))) return E_FAIL;
  if (!found) return S_OK;  // a form without parts of its own
  if (FAILED(zip->OpenEntry())) return E_FAIL;
  PartsListReader lines(zip);
  std::string line;
  HRESULT hr = lines.ReadLine(&line);
  if (FAILED(hr)) return hr;
  // Every part listed must be an entry of its own: no more lines are read
  // than the archive has entries (a small archive could otherwise list
  // millions of parts, and each would be kept).
  const uint64_t count =
      std::min<uint64_t>(hr == S_OK ? uint64_t(std::max(0L, PartsListReader::ParseCountLine(line))) : 0,
                         zip->EntryCount());
  for (uint64_t i = 0; i < count; ++i) {
    hr = lines.ReadLine(&line);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) break;  // fewer lines than counted: the list ends there
    FormPartEntry entry;
    if (!PartsListReader::ParseEntryLine(line, &entry)) continue;
    if (entry.bstrName.length() == 0 || entry.bstrContentType.length() == 0) continue;
    // No part has a name or type that long (the reader's checks refuse such
    // a name anyway): nothing of the kind is kept.
    if (entry.bstrName.length() > kMaxFormPartName || entry.bstrContentType.length() > kMaxFormPartContentType)
      return E_FAIL;
    parts->push_back(std::move(entry));
  }
  return zip->CloseEntry();
}

