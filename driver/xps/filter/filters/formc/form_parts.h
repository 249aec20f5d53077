// The form's parts while a page is captured: the map from each resource
// part's name in the job to its archive entry (FormPartMap), the lines of
// "parts.txt" made from it, and the entry names themselves.
#pragma once

#include <platform/bstr.h>
#include <platform/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "form_file.h"
#include "form_job.h"

class FormPartMap {
 public:
  // job: the capture's settings, read by the markup handlers; borrowed.
  explicit FormPartMap(const FormJobInfo* job) : job_(job) {}

  // Copies entry in under its bstrUri (compared exactly, case included). A
  // name already present keeps its first entry; the call still succeeds.
  HRESULT Add(const FormPartEntry& entry);
  // A new copy of the entry name of a part of the job; E_INVALIDARG for a
  // name that is not in the map.
  HRESULT GetName(std::u16string_view uri, BSTR* name) const;
  bool Contains(std::u16string_view uri) const;
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const FormJobInfo* job() const { return job_; }
  // In the order the parts were added: the order of "parts.txt".
  const std::vector<FormPartEntry>& entries() const { return entries_; }

 private:
  // h = h * 33 + c over the UTF-16 units, from 0.
  struct UriHash {
    size_t operator()(const std::u16string& s) const;
  };

  const FormJobInfo* job_;
  std::vector<FormPartEntry> entries_;
  std::unordered_map<std::u16string, size_t, UriHash> index_;
};

// The lines of "parts.txt" as wide text: "Count=%ld\r\n", then per entry
// "%ld=%ws,%d,%ws\r\n" (line number from 1, entry name, kind, content type).
class FormPartListCursor {
 public:
  explicit FormPartListCursor(const FormPartMap& map) : map_(map) {}
  std::u16string WritePartsCountLine() const;
  // The next entry line into *line; false (and no text) once every entry
  // has had its line.
  bool WritePartsEntryLine(std::u16string* line);

 private:
  const FormPartMap& map_;
  int32_t next_line_ = 1;
};

// The entry name of a resource part of the job: the base name
// "ZQ<filter>_GP_<time>_<ticks>_<n>" (n counts every name this library made)
// followed by the extension of the part's own name, or, for an obfuscated
// font, by "/" and the part's own file name and extension, so that the font's
// key (its file name) survives. E_INVALIDARG for a part name whose folder,
// file name or extension is longer than 255 characters, or whose name would
// not be a safe entry name.
HRESULT MakeFormPartName(const WCHAR* filter_name, std::u16string_view part_name, bool obfuscated, BSTR* out);
