// The job values a placeholder names: each name with the form it is valid
// in and its formatter, and the helpers the values share with the entry
// rules (trays and media, binding, the output paper, chapter pages).
#pragma once

#include "value_text.h"

#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>

#include <platform/print_oem.h>
#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct JobCall;

struct ValueRequest {
  const JobCall& call;  // the export call the value is written for
  const DEVOBJ* context;
  void* reserved;
  bool api;
  bool utf8;
  size_t limit;
  // The value is enciphered before it is written: a secret goes to the
  // cipher exactly as stored, not made inert.
  bool enciphered = false;
  // The placeholder's name as written (a name may carry a suffix).
  std::string_view name = {};
};

enum class ValueForm { Settings, Api };
// A formatter writes at most the request's limit bytes and returns the
// result code (1, or 0 for an unreadable source).
using ValueFormatter = int (*)(const ValueRequest&, std::string&);
struct ValueName {
  std::string_view name;
  ValueForm form;
  ValueFormatter put;
};
// The value of that name, or null: the exact name, or a name that carries
// a numeric suffix ("PPSIndex7").
const ValueName* FindValueName(std::string_view name);

// Model switches by index: 0 BookletPrint, 1 ImageShiftPrint, 2 FCoverPrint,
// 3 BCoverPrint, 4 OHPPrint, 5 the separator page done by the driver, 6
// AccountTrackSetting, 7 MultiDepartmentMng, 8 the separator page switch;
// any other index 1.
int GetModelFeatureFlag(const ModelInfo* model, int index);

// The digits of text read from its end, each by the power of ten of its
// place; a character whose low four bits are above 9 adds nothing. More than
// ten places are no number (0).
uint32_t DigitsToNumber(std::string_view text);

// The pages of a chapter text ("5,1-3,3"): the listed pages and ranges
// merged, ascending, comma-separated, as many as fit size - 1 bytes. Pages
// run from 1 to 9999; an entry outside that range is left out.
std::string ChapterPageList(std::u16string_view chapter, size_t size);
constexpr int32_t kMaxChapterPage = 9999;

// The orientation of the physical sheet a job prints on.
int32_t GetJobSheetOrientation(const ModelInfo* model, int32_t orientation, const OEMDEV& record);
// The binding position of the settings: nBinding, or the automatic edge.
int32_t GetJobBindingPosition(const ModelInfo* model, const OEMDEV& record);

// The model paper of the job's output and its id: dmPaperSize, or 256 for a
// user paper or a server form, else the entry of nPaperSize.
const PaperInfo* GetOutputPaperEntry(const ModelInfo* model, const OEMDEV& record, const DEVMODEW* devmode,
                                     int32_t* paper_id);
// The paper is one the user defines (user size 256, user papers 512-522,
// server forms with bit 12).
bool IsUserDefinedPaper(int32_t paper_id);

// The output paper's size and margins (0.1 mm), from the booklet sheet, the
// document's paper or the output paper setting.
bool GetJobOutputPaperSize(const ModelInfo* model, const OEMDEV& record, SIZE* size, RECT* margins);
bool IsOriginalSizeOutput(const ModelInfo* model, const OEMDEV& record);
// Whether the second feed flag of the effective output paper is set; true
// for papers the user defines and papers without entry.
bool IsOutputPaperFlagged(const ModelInfo* model, const OEMDEV& record);
// The index of the resolution row of byResolution; none when the list has
// no such row.
std::optional<size_t> FindResolutionIndex(const ModelInfo* model, const OEMDEV& record);

// The current media type of the job (nMediaType, or the current tray's with
// MediaTypeDetail on); none for a tray without entry.
std::optional<int32_t> CurrentMediaType(const ModelInfo* model, const OEMDEV& record);

// The thread user's name, or the job owner's for the system account; UTF-8
// or the ANSI code page. Empty when neither is known.
std::string GetJobUserName(HANDLE printer, DWORD job, bool utf8);
// The owner of the job (job information level 2), at most 259 characters.
std::u16string GetJobOwnerName(HANDLE printer, DWORD job);
