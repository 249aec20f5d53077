// String literals of the model text: decoding into the three encodings the
// files use (ANSI bytes, UTF-16 texts, UTF-8 command texts) and writing them
// back so that they decode to the same bytes.
//
// Escapes: \\ \" \n \r \t \0, \xHH (one byte, or one UTF-16 unit in a UTF-16
// text), \uHHHH (one UTF-16 unit; in UTF-8 texts the code point). Sources are
// UTF-8; ANSI texts take ASCII only, anything else as \xHH.
#pragma once

#include "source.h"

#include <string>

namespace vpdc {

std::string decode_ansi(const Token& t);
std::u16string decode_wide(const Token& t);
std::string decode_utf8(const Token& t);
std::string decode_bytes(const Token& t);  // x"0a 0b": hex digit pairs, spaces allowed

// A quoted literal for each encoding.
std::string quote_ansi(const std::string& bytes);
std::string quote_wide(const std::u16string& text);
std::string quote_utf8(const std::string& bytes);
std::string quote_bytes(const std::string& bytes);

// A word that can stand without quotes (and means the same as quoted).
bool is_plain_word(const std::string& s);

}  // namespace vpdc
