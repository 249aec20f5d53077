// Item texts and value placeholders of the job-command templates.
//
// An item text is stored quoted, with escapes (\" \\ \n \r \xHH, a backslash
// before any other character keeps that character); inside it a value
// placeholder "%s{[API](Name),maxlen,codeset,cipher}" stands for a job value.
// A value is cut to maxlen bytes (and the 2,048-byte value buffer), given in
// UTF-8 or in the ANSI code page.
//
// Values come from two kinds of source. Texts of the model data may carry
// the printer's line breaks: two backslashes in them become CR LF. Texts of
// the job and of the user (document, job, user and host names, e-mail
// address, access number) must never end the job command they stand in or
// start another: their control characters become blanks, a double quote an
// apostrophe, and backslashes stay as they are.
#pragma once

#include <common/records/job_record.h>
#include <common/records/oemdev_record.h>

#include <platform/print_oem.h>
#include <platform/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

constexpr size_t kValueBufferBytes = 2048;
constexpr size_t kItemTextBytes = 2048;

// The text between the quotes with its escapes resolved, at most capacity
// bytes; the quotes are not part of it and a NUL or an unescaped quote ends
// it. Nullopt for a text that ends inside an escape (a lone backslash, "\x"
// with fewer than two characters), which would otherwise read past its end.
// "\x" followed by characters that are not hexadecimal gives a NUL byte.
std::optional<std::string> UnquoteItemText(std::string_view source, size_t capacity);

enum class ValueOrigin {
  Model,  // model data texts and numbers: "\\" becomes CR LF
  Job,    // texts of the job and the user: made inert
};

// Control characters to blanks, double quotes to apostrophes.
std::u16string InertJobText(std::u16string_view text);
std::string InertJobText(std::string_view text);

// An ANSI source put as a value of at most limit bytes, in UTF-8 when utf8
// is set (cut on a character boundary), else as it is.
std::string PutValueText(std::string_view source, bool utf8, size_t limit, ValueOrigin origin);
// A wide source put the same way (converted to UTF-8 or the ANSI code page).
std::string PutWideValueText(std::u16string_view source, bool utf8, size_t limit, ValueOrigin origin);

enum class CipherSwitch : BYTE { None = 0, Des = 1, Aes = 2 };

struct PlaceholderValue {
  int result = 1;  // 1 success, 0 failure
  std::string value;
  CipherSwitch cipher = CipherSwitch::None;
  // Set when the value must not be written even though it is empty: a value
  // that asked for encipherment and could not be enciphered.
  bool must_fail = false;
};

struct JobCall;

// The placeholder at the first "%" of text (the rest of the item follows
// it), expanded with the values of the call and its context. A text without a
// placeholder there gives an empty value with result 1; a malformed one an
// empty value with result 0.
PlaceholderValue ExpandValuePlaceholder(const JobCall& call, const DEVOBJ* context, void* reserved, std::string_view text,
                                        size_t buffer_size = kValueBufferBytes);

// The settings record of a call context, or null.
const OEMDEV* context_oemdev(const DEVOBJ* context);
