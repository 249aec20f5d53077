// Favourites as they arrive from outside: a favourite file (first byte 0,
// then the file's bytes: UTF-8, a byte-order mark or none) or a stored
// favourite stream (first byte 1, then headers and UTF-16 bodies back to
// back, as printer data and the user's key hold them, walked as a sheet
// loads it). Each favourite is read as an apply reads it (every recall item,
// the lists too, over the default record) and judged by the check an apply
// makes; then the settings are written into a ticket through the platform's
// DOM. Whatever the bytes: the ticket's text reads back as XML, and a
// favourite the check takes keeps every text of its record in the ticket
// unchanged.
#include <easyset_store.h>
#include <setting_data.h>
#include <setting_doc.h>
#include <uiproc_tables.h>

#include <common/records/record_text.h>
#include <common/rules/oemdev_fields.h>
#include <common/tables/loaded_model.h>

#include <platform/codepage.h>
#include <platform/registry.h>
#include <platform/utf8.h>
#include <platform/xml_dom.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using platform::xml::Document;

class ByteStream : public platform::ValueStream {
 public:
  explicit ByteStream(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t size() const override { return bytes_.size(); }
  bool read(size_t offset, void* out, size_t n) override {
    if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
    if (n) std::memcpy(out, bytes_.data() + offset, n);
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
};

// The texts of the record as the ticket carries them: every text field.
std::vector<std::u16string> record_texts(const OEMDEV& record) {
  std::vector<std::u16string> out;
  const auto* bytes = reinterpret_cast<const char*>(&record);
  for (const OemField& field : oemdev_fields()) {
    if (field.type == OemFieldType::Wide) {
      out.push_back(read_wide_field({reinterpret_cast<const Le<char16_t>*>(bytes + field.offset), field.size / 2}));
    } else if (field.type == OemFieldType::Ansi) {
      out.push_back(platform::mb_to_wide(read_ansi_field({bytes + field.offset, field.size}), field.code_page));
    }
  }
  return out;
}

// Each text as a value of a ticket's parameter, then the ticket read back
// from its text.
void write_ticket(const std::vector<std::u16string>& texts, bool accepted) {
  Document doc = Document::create();
  if (!doc.loadXML(u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                   u"printschemaframework\" version=\"1\"/>"))
    std::abort();
  auto root = doc.documentElement();
  for (const std::u16string& text : texts) {
    auto init = doc.createElement(u"psf:ParameterInit");
    auto value = doc.createElement(u"psf:Value");
    auto content = doc.createTextNode(text);
    if (!init || !value || !content || !init->setAttribute(u"name", text) || !value->appendChild(*content) ||
        !init->appendChild(*value) || !root.appendChild(*init))
      std::abort();
  }
  // Read back as the ticket holds it: a text's leading and trailing white
  // space (a line end a favourite's text may end with) is the text's own, not
  // layout a reader may trim.
  Document back = Document::create();
  back.put_preserveWhiteSpace(true);
  // Never an ill-formed ticket, whatever the texts hold.
  if (!back.loadXML(doc.xml())) std::abort();
  if (!accepted) return;
  // A record the check takes loses nothing on its way into the ticket.
  auto values = back.documentElement().childNodes();
  for (size_t i = 0; i < texts.size(); ++i)
    if (values.item(static_cast<long>(i)).text() != texts[i]) std::abort();
}

void apply_and_write(const SettingHeader& stored, SettingDoc* doc) {
  SettingHeader header = stored;
  std::fill(std::begin(header.byRestore), std::end(header.byRestore), BYTE{1});
  auto record = std::make_unique<OEMDEV>(default_oemdev());
  const std::unique_ptr<SettingData> data = CreateSettingsFromEasySetDoc(nullptr, header, doc, record.get());
  if (!data) return;  // refused as it is read
  const bool accepted = EasySet_RefusedSettings(*record, data.get()).empty();
  write_ticket(record_texts(*record), accepted);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The model's papers judge the records as the driver's would.
  LoadedModel model;
  model.load(platform::to_utf16(PRINTHOST_MODEL_FILE), {ModelInfoVariant::Peer, 1});
  if (model) set_uiproc_model_info(std::move(model.info));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  if (data[0] == 0) {
    std::string_view utf8(reinterpret_cast<const char*>(rest.data()), rest.size());
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
    std::u16string text;
    if (utf8.empty() || !platform::utf8_to_utf16_strict(utf8, text)) return 0;
    UniqueSettingDoc doc(SetDoc_ParseText(text.c_str(), static_cast<DWORD>(text.size())));
    if (!doc.get()) return 0;
    SettingHeader header{};
    std::memcpy(header.magic, kSettingMagic, sizeof header.magic);
    if (!SetDoc_DriverInfo(FALSE, doc.get(), nullptr, nullptr, &header, nullptr)) return 0;
    apply_and_write(header, doc.get());
    return 0;
  }
  EasySetList list;
  ByteStream stream(rest);
  EasySet_AppendStream(stream, TRUE, &list);
  for (const EasySetNode* node = list.pHead; node; node = node->pNext) {
    UniqueSettingDoc doc(SetDoc_ParseText(node->body, node->header.dwBodySize.get() / sizeof(char16_t)));
    if (doc.get()) apply_and_write(node->header, doc.get());
  }
  EasySet_FreeList(&list);
  return 0;
}
