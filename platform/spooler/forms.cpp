// Forms of the print server: the built-in paper sizes, then the user forms
// (one REG_BINARY value each under Print\Forms, in the order they were added).
#include "info_packer.h"
#include "printer_store.h"

#include <platform/boundary.h>
#include <platform/le.h>
#include <platform/security.h>
#include <platform/text.h>

#include <cstring>

namespace platform::spooler {
namespace {

// One shape for built-in and stored forms, so listing, lookup and the name check can walk a single
// list. A4 has cx 210000, which is 210 mm.
struct Form {
  std::u16string name;
  DWORD flags = FORM_USER;
  LONG cx = 0, cy = 0;  // 0.001 mm
  RECT area{};
};

// The stored value of a user form: size and imageable area in 0.001 mm.
struct StoredForm {
  Le<int32_t> cx, cy, left, top, right, bottom;
  Le<uint32_t> flags;
};
// These checks pin the bytes kept in the store: seven 4-byte fields make 28. form_of skips a value
// of another length, so a layout of a different size would make the forms already stored disappear
// from the list.
static_assert(sizeof(StoredForm) == 28);
static_assert(offsetof(StoredForm, left) == 8);
static_assert(offsetof(StoredForm, flags) == 24);

// Sizes are in 0.001 mm: Letter is 215900 wide, which is 215.9 mm or 8.5 inches.
struct Builtin {
  const char16_t* name;
  LONG cx, cy;
};
// In the order of their paper ids (Letter = 1 ...), as the OS lists them.
constexpr Builtin kBuiltins[] = {
    {u"Letter", 215900, 279400},        {u"Letter Small", 215900, 279400}, {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},        {u"Legal", 215900, 355600},        {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},     {u"A3", 297000, 420000},           {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},      {u"A5", 148000, 210000},           {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},      {u"Folio", 215900, 330200},        {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},         {u"11x17", 279400, 431800},        {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},    {u"Envelope #10", 104775, 241300}, {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},   {u"Envelope Monarch", 98425, 190500}, {u"A6", 105000, 148000},
};

std::vector<Form> builtin_forms() {
  std::vector<Form> out;
  for (const auto& b : kBuiltins) out.push_back({b.name, FORM_BUILTIN, b.cx, b.cy, RECT{0, 0, b.cx, b.cy}});
  return out;
}

std::optional<Form> form_of(const RegValue& v) {
  if (v.data.size() != sizeof(StoredForm)) return std::nullopt;  // not ours: skipped, never misread
  StoredForm s;
  std::memcpy(&s, v.data.data(), sizeof s);
  // The name comes from the registry value's own name, not from its data. The stored flags are not
  // consulted: whatever is read from the store is a user form.
  return Form{v.name, FORM_USER, s.cx, s.cy, RECT{s.left, s.top, s.right, s.bottom}};
}

RegValue value_of(const Form& f) {
  StoredForm s;
  s.cx = f.cx;
  s.cy = f.cy;
  s.left = f.area.left;
  s.top = f.area.top;
  s.right = f.area.right;
  s.bottom = f.area.bottom;
  s.flags = FORM_USER;
  const auto* p = reinterpret_cast<const std::byte*>(&s);
  return {f.name, REG_BINARY, std::vector<std::byte>(p, p + sizeof s)};
}

// Built-ins go first, so a lookup that takes the first match meets them before user forms. It
// works in a read as well as in a write, which lets AddFormW check names inside its own write.
Result<std::vector<Form>> all_forms(Txn& txn) {
  auto out = builtin_forms();
  auto key = print_subkey(txn, u"Forms", false);
  if (!key) {
    // No Forms key simply means there are no user forms; the built-in list is then the whole
    // answer.
    if (key.error().win32_code() == ERROR_FILE_NOT_FOUND) return out;
    return key.error();
  }
  auto values = txn.values(*key);
  if (!values) return values.error();
  for (const auto& v : *values)
    if (auto f = form_of(v)) out.push_back(std::move(*f));
  return out;
}

// at is the byte offset of the record in the block; the second of several starts at
// sizeof(FORM_INFO_1W). The name itself is appended behind all the records.
void pack_form(InfoPacker& pk, size_t at, const Form& f) {
  pk.put<DWORD>(at + offsetof(FORM_INFO_1W, Flags), f.flags);
  pk.str(at + offsetof(FORM_INFO_1W, pName), std::u16string_view(f.name));
  pk.put<SIZEL>(at + offsetof(FORM_INFO_1W, Size), SIZEL{f.cx, f.cy});
  pk.put<RECTL>(at + offsetof(FORM_INFO_1W, ImageableArea), f.area);
}

// Forms belong to the server: changing them needs administrator access on
// the handle (printer or server) and an administrator.
Status check_form_writer(HANDLE h) {
  auto obj = handle_of(h);
  if (!obj) return obj.error();
  if (!((*obj)->access & (PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER)))
    return Error::win32(ERROR_ACCESS_DENIED, "forms: the handle lacks administrator access");
  return {};
}

// The handle only has to be valid: it does not affect which forms come back, since the list
// belongs to the server.
Result<std::vector<Form>> read_forms(HANDLE printer) {
  auto obj = handle_of(printer);
  if (!obj) return obj.error();
  std::vector<Form> forms;
  const Status s = store::Store::read(actor(), [&](Txn& txn) -> Status {
    auto all = all_forms(txn);
    if (!all) return all.error();
    forms = std::move(*all);
    return {};
  });
  if (!s) return s.error();
  return forms;
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  return win32_guard([&]() -> BOOL {
    if (!needed || !returned) return fail(ERROR_INVALID_PARAMETER);
    *returned = 0;
    if (level != 1) return fail(ERROR_INVALID_LEVEL);
    auto forms = read_forms(printer);
    if (!forms) return fail(forms.error());
    // The records take n * sizeof(FORM_INFO_1W) bytes at the front, and that part must be sized
    // before the first name is appended. With no user forms n is 24, the built-ins.
    InfoPacker pk(forms->size() * sizeof(FORM_INFO_1W));
    for (size_t i = 0; i < forms->size(); ++i) pack_form(pk, i * sizeof(FORM_INFO_1W), (*forms)[i]);
    // A short buffer leaves returned at 0 while needed already holds the full size.
    if (!pk.copy_out(buffer, size, needed)) return FALSE;
    *returned = static_cast<DWORD>(forms->size());
    return TRUE;
  });
}

BOOL GetFormW(HANDLE printer, LPCWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return win32_guard([&]() -> BOOL {
    if (!name || !needed) return fail(ERROR_INVALID_PARAMETER);
    if (level != 1) return fail(ERROR_INVALID_LEVEL);
    auto forms = read_forms(printer);
    if (!forms) return fail(forms.error());
    for (const auto& f : *forms) {
      if (!platform::iequals(f.name, name)) continue;
      InfoPacker pk(sizeof(FORM_INFO_1W));
      pack_form(pk, 0, f);
      return pk.copy_out(buffer, size, needed);
    }
    return fail(ERROR_INVALID_FORM_NAME);
  });
}

BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE info) {
  return win32_guard([&]() -> BOOL {
    if (level != 1) return fail(ERROR_INVALID_LEVEL);
    if (!info) return fail(ERROR_INVALID_PARAMETER);
    if (auto s = check_form_writer(printer); !s) return fail(s.error());
    const auto* in = reinterpret_cast<const FORM_INFO_1W*>(info);
    Form f;
    f.name = in->pName ? std::u16string(in->pName) : std::u16string();
    if (f.name.empty() || f.name.size() > 63 || f.name.find(u'\\') != f.name.npos) return fail(ERROR_INVALID_FORM_NAME);
    f.cx = in->Size.cx;
    f.cy = in->Size.cy;
    f.area = in->ImageableArea;
    // The rule is 0 <= left < right <= cx, and the same from top to bottom. On a form 210000 wide
    // an area from 0 to 210000 passes, right 210001 fails, and so does left equal to right.
    if (f.cx <= 0 || f.cy <= 0 || f.area.left < 0 || f.area.top < 0 || f.area.left >= f.area.right ||
        f.area.top >= f.area.bottom || f.area.right > f.cx || f.area.bottom > f.cy)
      return fail(ERROR_INVALID_FORM_SIZE);
    // The name check and the new value share one write, so the list that was checked is the one
    // the form is added to. Built-in names count as taken too. The caller's Flags are never read.
    const Status s = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
      auto all = all_forms(txn);
      if (!all) return all.error();
      for (const auto& existing : *all)
        if (platform::iequals(existing.name, f.name))
          return Error::win32(ERROR_FILE_EXISTS, "forms: the name is taken");
      auto key = print_subkey(txn, u"Forms", true);
      if (!key) return key.error();
      return txn.put_value(*key, value_of(f));
    });
    return s ? TRUE : fail(s.error());
  });
}

BOOL DeleteFormW(HANDLE printer, LPCWSTR name) {
  return win32_guard([&]() -> BOOL {
    if (!name || !*name) return fail(ERROR_INVALID_PARAMETER);
    if (auto s = check_form_writer(printer); !s) return fail(s.error());
    // Built-in forms live in the table and not in the store, so there is nothing to remove; they
    // get ERROR_INVALID_PARAMETER, while an unknown name gets ERROR_INVALID_FORM_NAME.
    for (const auto& b : kBuiltins)
      if (platform::iequals(b.name, name)) return fail(ERROR_INVALID_PARAMETER);
    const Status s = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
      auto key = print_subkey(txn, u"Forms", false);
      if (!key) return Error::win32(ERROR_INVALID_FORM_NAME, "forms: no such form");
      auto removed = txn.remove_value(*key, name);
      // Only a missing value is turned into a form error; other failures reach the caller as they
      // are.
      if (!removed && removed.error().win32_code() == ERROR_FILE_NOT_FOUND)
        return Error::win32(ERROR_INVALID_FORM_NAME, "forms: no such form");
      return removed;
    });
    return s ? TRUE : fail(s.error());
  });
}
