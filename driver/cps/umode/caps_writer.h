// The PrintCapabilities writer: the "PC_" items of the start-command
// templates expanded into the capabilities document, with their own small
// placeholder language (namespace prefixes, parameter ranges, paper sizes,
// display names, media attributes), option blocks repeated once per option
// of a model feature and numbered groups repeated a given number of times.
#pragma once

#include "cmd_templates.h"
#include "namespace_prefixes.h"

#include <common/ptmodel/model_data.h>

#include <platform/com.h>
#include <platform/types.h>
#include <platform/xml_dom.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The model's number of edit lines: FeatureSetting "PPS_LVEditLines" read
// as a decimal number, 0 when the model does not say. The lookup's result.
HRESULT GetEditLineCount(const CModelData& model, uint32_t* count);

// Limits of one item and of a numbered group.
constexpr size_t kCapsItemTextBytes = 1024;
constexpr size_t kCapsValueBytes = 1024;
constexpr size_t kCapsOutputBytes = 2048;
constexpr size_t kCapsPlaceholderPartChars = 31;
constexpr size_t kCapsGroupAffixChars = 1023;
constexpr size_t kCapsGroupBodyChars = 10239;
constexpr size_t kCapsNumberedCopyBytes = 2048;

// One capabilities call: the model object it reads, the printer whose
// default paper gives the imageable area, the prefixes of its document and
// the stream it writes to.
class CapsWriter {
 public:
  CapsWriter(CModelData& model, HANDLE printer, const NamespacePrefixTable& prefixes, IStream* out);

  // Every entry of the start-command templates, in order; S_OK or the
  // failure of a write, which ends the writing.
  HRESULT WriteEntries(std::span<const CmdTemplateEntry> entries);

  // One placeholder, text starting at its "%": 1 when a value was produced
  // (possibly empty), 0 when it is malformed, a part of it is longer than 31
  // characters, or it only loaded an option list.
  int EvaluateCapsPlaceholder(std::string_view text, std::string& value);

  // The repeat count of an entry: the edit lines for "Embeded_2" (20 when
  // the model gives none), else its "MAX" item before any "PC_01" item; 0
  // for a plain entry.
  uint32_t RepeatCount(const CmdTemplateEntry& entry) const;

 private:
  struct Position {
    size_t entry = 0;
    size_t item = 0;
  };
  struct Expanded {
    bool dropped = false;
    std::string text;
  };

  HRESULT write_plain(size_t entry, std::span<const CmdTemplateItem> items);
  HRESULT write_repeated(size_t entry, std::span<const CmdTemplateItem> items, uint32_t count);
  HRESULT write_numbered_group(std::span<const CmdTemplateItem> group, uint32_t count);
  // Expands, writes and closes or replays a block; sets replay to the item
  // to go on with when the block goes round again.
  HRESULT write_item(std::string_view raw, Position restart, std::optional<size_t>& replay);
  Expanded expand(std::string_view unquoted, bool blocks, Position restart);
  void option_block_step(std::string& value, Position restart);
  void close_block();
  HRESULT write(std::string_view text);

  bool load_options(std::string_view feature);
  void set_tray_values(std::string_view feature);
  std::string display_text(std::string_view feature, std::string_view option);
  std::string media_attribute(std::string_view attribute) const;
  std::string parameter_value(std::string_view name, std::string_view which) const;
  std::string paper_size(bool width) const;

  CModelData& model_;
  HANDLE printer_;
  const NamespacePrefixTable& prefixes_;
  IStream* out_;
  const PaperRecordList* papers_ = nullptr;

  ModelOptionList options_;
  size_t cursor_ = 0;
  bool block_open_ = false;
  bool option_started_ = false;
  Position restart_;
  ModelOptionList names_;
  std::string current_option_;
  std::string current_display_;
  size_t current_entry_ = 0;
  bool too_long_ = false;  // the last placeholder had a part over 31 characters
};

// OutputPC_StartCommand's work: S_FALSE without the templates, E_POINTER
// without a document; the failure of the stream view's seek, read or head
// write leaves the capabilities as they were.
HRESULT WriteCapabilities(platform::xml::Document* capabilities, HANDLE printer);
