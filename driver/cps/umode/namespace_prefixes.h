// The namespace placeholders of the template items and the prefixes a call
// replaces them by: those its document declares. Every call collects its
// own table; none is kept between calls.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The six namespace tokens, in the order they are replaced: the Corvid one
// first, whose prefix is never looked up.
enum class NsToken { Corvid, Keywords, Framework, SchemaInstance, Schema, Devmode, Count };
inline constexpr std::u16string_view kNsTokens[] = {
    u"%s{NS(zqpse)}", u"%s{NS(mspsk)}", u"%s{NS(mspsf)}", u"%s{NS(w3xsi)}", u"%s{NS(w3xs)}", u"%s{NS(zqpsd)}",
};
static_assert(std::size(kNsTokens) == size_t(NsToken::Count));

// One call's prefixes ("psf:"), null when unknown.
using NamespacePrefixTable = std::array<std::optional<std::u16string>, size_t(NsToken::Count)>;
