// Writing template items into a ticket's text: the namespace placeholders
// and their prefix table, the escaping of values, and the writer of one item
// (the "/OMIT" rule) with the expansion of a named item list.
#pragma once

#include "cmd_templates.h"
#include "namespace_prefixes.h"
#include "value_text.h"

#include <print_schema_doc.h>

#include <platform/com.h>

#include <span>
#include <string>
#include <string_view>

struct JobCall;

// Looks the five declared prefixes up on the document's root into prefixes;
// a namespace the root does not declare keeps its entry. The Corvid entry
// becomes "zq:" when it is null or empty. The result of the last lookup.
HRESULT CollectNamespacePrefixes(CXDPrintSchemaDoc& doc, NamespacePrefixTable& prefixes);
std::u16string ExpandNamespacePlaceholders(const NamespacePrefixTable& prefixes, std::u16string_view text);
std::u16string StripNamespacePlaceholders(std::u16string_view text);
// The same on a UTF-8 text (a stored item text), giving UTF-8: the form in
// which the splices compare texts with the ticket's, whose stream view
// speaks UTF-8.
std::string ExpandNamespacePlaceholdersUtf8(const NamespacePrefixTable& prefixes, std::string_view text);

// & < > escaped; characters XML cannot carry dropped.
std::u16string EscapeTemplateValue(std::u16string_view text);
std::u16string CutAccelerator(std::u16string_view text);

// The private Corvid declaration that a splice adds to the root start tag,
// closing it: " xmlns:zq=\"URI\">".
std::string CorvidDeclaration();

// Writes one unquoted, expanded item text (its placeholders expanded with the
// call's values and prefixes, values escaped) to the stream. 1 for success, also for an empty item or one the
// "/OMIT" rule drops; 0 when a value failed, the output would pass 4,096
// bytes or a placeholder has no "}"; nothing is written then.
int WriteTemplateItem(const JobCall& call, const DEVOBJ* context, void* reserved, std::string_view item_text, IStream* stream);

// The item named name of one entry: its text is a comma list of item names
// of the entry, whose texts are joined, their namespace tokens replaced, and
// written with WriteTemplateItem. A list of 512 bytes or more, more than 50
// names or a join of 2,048 bytes or more give an empty item (1, nothing
// written); so does an absent name.
int ExpandTemplateItem(const JobCall& call, const DEVOBJ* context, void* reserved, std::span<const CmdTemplateItem> items,
                       std::string_view name, IStream* stream);

constexpr size_t kMaxListBytes = 512;
constexpr size_t kMaxListNames = 50;
constexpr size_t kMaxJoinBytes = 2048;
constexpr size_t kItemOutputBytes = 4096;

// Splits a comma list, skipping empty names.
std::vector<std::string_view> split_names(std::string_view list);
