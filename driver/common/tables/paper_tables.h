// The model's papers, output papers and media types, built from the model data
// into tables of ModelInfo. Every row begins with the head of the option rows
// (cbSize, keyword, number, flags, icon, display name), so code that needs only
// keywords and numbers walks these tables like any option table.
#pragma once

#include <common/modeldata/vpd_reader.h>
#include <common/records/paper_rows.h>

#include <platform/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct ModelInfo;

// The paper and output paper tables (their end rows carry cbSize), and the
// media type table (240-byte rows: the entry's number and text). Each also
// fills what ModelInfo keeps beside it: the "UserPaper" entry (its keyword in
// any case) gives the user paper limits.
void LoadPaperTable(const VpdReader& reader, ModelInfo* info);
void LoadOutPaperTable(const VpdReader& reader, ModelInfo* info);
void LoadMediaTypeTable(const VpdReader& reader, ModelInfo* info);

struct DefaultPaper {
  int32_t nPaperId = 0;
  VpdPaperEntry entry{};
};
// The "PaperSize" entry with that keyword (ignoring case, at most 127
// characters of it count), else the section's default entry. Nullopt when the
// section is absent, has no default entry or cannot be read.
std::optional<DefaultPaper> ReadDefaultPaperSize(const VpdReader& reader, const ModelInfo* info,
                                                 std::optional<std::string_view> keyword);

// The model's papers in table order, up to the first entry without a paper
// id; empty without a model record.
std::span<const PaperInfo> ModelPapers(const ModelInfo* model);
