/*
 * Turns the text of the key file into a CipherKeys and answers lookups in it. read_cipher_keys
 * fetches the bytes and passes them to parse_cipher_keys, which works line by line and gives up at
 * the first bad one, so a caller gets either complete tables or an error. check_row keeps the rows
 * of one id together and the end row last, and find_row depends on both. Lookups hand out
 * references or pointers into the tables, which stay valid only while those tables live unchanged.
 */
#include <common/credentials/cipher_keys.h>

#include <platform/crypto.h>
#include <platform/files.h>
#include <platform/text.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace {

constexpr int32_t kEndId = -1;
constexpr size_t kMaxKeyFileBytes = 64 * 1024;

Error line_error(size_t line, std::string_view reason) {
  return Error::win32(ERROR_INVALID_DATA, "cipherkeys.conf:" + std::to_string(line) + ": " + std::string(reason));
}

// Splits on spaces and tabs; the views point into the wiped file buffer.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave start at the end of the line; without this test they would add an
    // empty field, and the parser calls front() on the first field.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

bool parse_id(std::string_view text, int32_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars stops at the first character that does not fit, so "12x" fails the end test and a
  // value beyond int32_t fails through ec. A leading '-' is accepted, which the end row needs; a
  // '+' is not.
  return ec == std::errc() && end == text.data() + text.size();
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// On false, out may already hold the first bytes of the key, so the caller wipes it on that path
// too.
bool parse_des_key(std::string_view text, std::array<uint8_t, kDesKeyBytes>& out) {
  if (text.size() != 2 * kDesKeyBytes) return false;
  for (size_t i = 0; i < kDesKeyBytes; ++i) {
    const int hi = hex_digit(text[2 * i]), lo = hex_digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The first digit is the high half: "3f" gives 3 << 4 | 15 = 63.
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

bool parse_passphrase(std::string_view text, std::array<uint8_t, kPassphraseBytes>& out) {
  if (text.size() != kPassphraseBytes) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; })) return false;
  std::copy(text.begin(), text.end(), out.begin());
  return true;
}

// The state of one table while its rows are read.
struct TableState {
  bool closed = false;
  bool any = false;
  int32_t last_id = 0;
  std::vector<int32_t> ids_done;
};

// Rows of one key id must stand together, or a lookup would stop at the
// first group and miss the rest; nothing may follow the end row.
std::string_view check_row(TableState& t, int32_t key_id, int32_t model_id) {
  if (t.closed) return "row after the table's end row";
  if (key_id == kEndId) {
    if (model_id != kEndId) return "end row needs model id -1";
    t.closed = true;
    return {};
  }
  if (!t.any || key_id != t.last_id) {
    // For ids 5, 5, 7, 5 the step to 7 files 5 as done, so the last 5 is found here and refused.
    if (std::find(t.ids_done.begin(), t.ids_done.end(), key_id) != t.ids_done.end())
      return "rows of one key id must stand together";
    if (t.any) t.ids_done.push_back(t.last_id);
  }
  t.any = true;
  t.last_id = key_id;
  return {};
}

template <class Row>
const Row& find_row(const std::vector<Row>& rows, int32_t key_id, int32_t model_id) {
  // back() needs at least one row, so an empty table must not get here; a parsed table has its end
  // row.
  const Row& end = rows.back();
  auto it = std::find_if(rows.begin(), rows.end() - 1, [&](const Row& r) { return r.nKeyId == key_id; });
  if (it == rows.end() - 1) return end;
  if (model_id == 0) return *it;
  // Stops at the first row of another id, which is enough only because check_row refused split
  // groups.
  for (; it != rows.end() - 1 && it->nKeyId == key_id; ++it)
    if (it->nModelId == model_id) return *it;
  return end;
}

}  // namespace

CipherKeys& CipherKeys::operator=(CipherKeys&& o) noexcept {
  if (this != &o) {
    // Wiped first, because the vector moves below would release the old rows with their key bytes
    // intact.
    wipe();
    des = std::move(o.des);
    aes = std::move(o.aes);
    default_passphrase = o.default_passphrase;
    snmp_community = std::move(o.snmp_community);
    aes_codes = std::move(o.aes_codes);
    des_codes = std::move(o.des_codes);
    // The passphrase array was copied, not moved, so the source still holds it until this call.
    o.wipe();
  }
  return *this;
}

void CipherKeys::wipe() {
  // Bytes are overwritten before clear(), which empties the vectors and would leave nothing to
  // loop over.
  for (auto& r : des) platform::wipe(r.key);
  for (auto& r : aes) platform::wipe(r.passphrase);
  platform::wipe(default_passphrase);
  platform::wipe(snmp_community.data(), snmp_community.size());
  snmp_community.clear();
  des.clear();
  aes.clear();
  aes_codes.clear();
  des_codes.clear();
}

Result<CipherKeys> parse_cipher_keys(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  CipherKeys keys;
  TableState des, aes;
  bool have_default = false;
  size_t line_no = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline runs to the end of the text; pos then passes the size and the
    // loop ends.
    if (end == text.npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto f = fields_of(line);
    // Only a '#' that opens the first field makes a comment; "default" with a passphrase and a
    // separate "#note" has three fields and is refused.
    if (f.empty() || f[0].front() == '#') continue;
    if (f[0] == "default") {
      if (f.size() != 2) return line_error(line_no, "default takes one passphrase");
      if (have_default) return line_error(line_no, "second default");
      if (!parse_passphrase(f[1], keys.default_passphrase))
        return line_error(line_no, "passphrase must be 20 printable characters");
      have_default = true;
      continue;
    }
    if (f[0] == "snmp-community") {
      if (f.size() != 2) return line_error(line_no, "snmp-community takes one text");
      if (!keys.snmp_community.empty()) return line_error(line_no, "second snmp-community");
      if (f[1].size() > kMaxCommunityChars || !std::all_of(f[1].begin(), f[1].end(), [](char c) { return c > ' ' && c < 0x7F; }))
        return line_error(line_no, "community must be 1 to 63 printable characters");
      keys.snmp_community = f[1];
      continue;
    }
    if (f[0] == "aes-code" || f[0] == "des-code") {
      const bool aes_code = f[0] == "aes-code";
      auto& codes = aes_code ? keys.aes_codes : keys.des_codes;
      if (f.size() != 4) return line_error(line_no, "code row needs KIND NAME KEYID MODELID");
      // Tested before the row is added: with 35 aes-code rows the 36th still passes, and the 37th
      // is refused.
      if (codes.size() >= (aes_code ? kAesKeyCodeRows : kDesKeyCodeRows))
        return line_error(line_no, aes_code ? "more than 36 aes-code rows" : "more than 23 des-code rows");
      if (f[1].size() > kKeyCodeChars || !std::all_of(f[1].begin(), f[1].end(), [](char c) { return c > ' ' && c < 0x7F; }))
        return line_error(line_no, "code name must be 1 to 15 printable characters");
      EncKeyCodeRow row{std::string(f[1]), 0, 0};
      if (!parse_id(f[2], row.nKeyId) || !parse_id(f[3], row.nModelId))
        return line_error(line_no, "key id and model id must be whole numbers");
      codes.push_back(std::move(row));
      continue;
    }
    const bool is_des = f[0] == "des";
    if (!is_des && f[0] != "aes") return line_error(line_no, "unknown row kind");
    if (f.size() != 4) return line_error(line_no, "row needs KIND KEYID MODELID KEY");
    int32_t key_id = 0, model_id = 0;
    if (!parse_id(f[1], key_id) || !parse_id(f[2], model_id)) return line_error(line_no, "key id and model id must be whole numbers");
    if (const auto why = check_row(is_des ? des : aes, key_id, model_id); !why.empty())
      return line_error(line_no, why);
    if (is_des) {
      // The end row takes this path as well: its key is checked and stored like the others, since
      // a failed lookup returns it.
      DesKeyRow row{key_id, model_id, {}};
      if (!parse_des_key(f[3], row.key)) {
        platform::wipe(row.key);
        return line_error(line_no, "DES key must be 16 hexadecimal digits");
      }
      if (!platform::crypto::des_key_usable(row.key)) {
        platform::wipe(row.key);
        return line_error(line_no, "weak DES key");
      }
      keys.des.push_back(row);
      platform::wipe(row.key);
    } else {
      AesKeyRow row{key_id, model_id, {}};
      // No wipe is needed on failure: parse_passphrase writes nothing until the text has passed
      // its checks.
      if (!parse_passphrase(f[3], row.passphrase)) return line_error(line_no, "passphrase must be 20 printable characters");
      keys.aes.push_back(row);
      platform::wipe(row.passphrase);
    }
  }
  // A missing part shows only after the last line, so these errors carry the last line's number,
  // or 0 for an empty text.
  if (!des.closed) return line_error(line_no, "des table has no end row (-1 -1)");
  if (!aes.closed) return line_error(line_no, "aes table has no end row (-1 -1)");
  if (!have_default) return line_error(line_no, "no default passphrase");
  return keys;
}

Result<CipherKeys> read_cipher_keys(const std::filesystem::path& path) {
  auto bytes = platform::read_private_file(path, kMaxKeyFileBytes);
  if (!bytes) return Error(bytes.error().code, "cipherkeys.conf: " + bytes.error().message);
  // The views made while parsing point into bytes, which outlives the call; what the tables keep
  // is copied.
  return parse_cipher_keys(bytes->span());
}

const DesKeyRow& DesFindKeyEntry(const CipherKeys& keys, int32_t key_id, int32_t model_id) {
  return find_row(keys.des, key_id, model_id);
}

const AesKeyRow& AesFindKeyEntry(const CipherKeys& keys, int32_t key_id, int32_t model_id) {
  return find_row(keys.aes, key_id, model_id);
}

// Duplicate names are not refused by the parser, so the earlier row in the file wins.
const EncKeyCodeRow* FindEncKeyCode(const std::vector<EncKeyCodeRow>& codes, std::string_view code) {
  auto it = std::find_if(codes.begin(), codes.end(),
                         [&](const EncKeyCodeRow& r) { return platform::iequals_ascii(r.szCode, code); });
  return it == codes.end() ? nullptr : &*it;
}
