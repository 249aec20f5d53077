// The PrintTicket host: the print system's half of the conversations with a
// driver's PrintTicket provider (see print_ticket.h).
#include <platform/print_ticket.h>

#include <platform/bstr.h>
#include <platform/comptr.h>
#include <platform/le.h>
#include <platform/loader.h>
#include <platform/memory.h>
#include <platform/print_oem.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

namespace ps = print_schema;

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

// The plug-in's record starts with its size, signature and version.
constexpr size_t kPrivateHeader = 12;

// Formats the code as eight hex digits for the error texts below: E_FAIL becomes "0x80004005".
// That takes 11 characters with the terminator, so 16 are enough.
std::string hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

// Asks the spooler for the path of the driver's configuration DLL, the module that open() loads.
// The result is a copy, because the string inside DRIVER_INFO_2W lies in the local buffer.
Result<std::u16string> config_file(HANDLE printer) {
  DWORD needed = 0;
  // This call is expected to fail: with no buffer it only reports the size. Its result is
  // therefore ignored, and a size still at zero marks the real failure.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed == 0) return Error::win32(GetLastError(), "print ticket host: the printer has no driver");
  // The elements are uint64_t so that the storage is aligned for the pointers in DRIVER_INFO_2W.
  // The extra element makes up for the division rounding down: 100 bytes give 13 elements, or 104
  // bytes.
  std::vector<uint64_t> buffer(needed / sizeof(uint64_t) + 1);
  if (!GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed))
    return Error::win32(GetLastError(), "print ticket host: the printer's driver cannot be read");
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (!info->pConfigFile || !*info->pConfigFile)
    return Error{E_FAIL, "print ticket host: the printer's driver has no configuration file"};
  return std::u16string(info->pConfigFile);
}

// A DEVMODE taken apart: a private copy of its bytes (the provider writes
// into it), the public size and where the plug-in's record lies.
struct DevmodeParts {
  std::vector<std::byte> bytes;
  size_t public_size = 0;
  // An offset from the start of bytes, not a pointer, so it still holds after the struct is moved.
  size_t private_at = 0;
  size_t private_size = 0;

  DEVMODEW* devmode() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  void* record() { return bytes.data() + private_at; }
  // Copies only the part of the public area that DEVMODEW describes. The bytes must hold at least
  // that much, which take_apart() checks.
  DEVMODEW public_fields() const {
    DEVMODEW dm;
    std::memcpy(&dm, bytes.data(), sizeof dm);
    return dm;
  }
  // Overwrites the fixed DEVMODEW part alone: a longer public area and the driver's private area
  // keep their bytes.
  void set_public_fields(const DEVMODEW& dm) { std::memcpy(bytes.data(), &dm, sizeof dm); }
};

// Checks the sizes a DEVMODE claims against the bytes given, finds the plug-in's record in the
// driver's private area and copies the whole. Both conversions start here, so neither hands the
// provider the caller's own buffer.
Result<DevmodeParts> take_apart(std::span<const std::byte> devmode) {
  if (devmode.size() < sizeof(DEVMODEW)) return Error{E_INVALIDARG, "print ticket host: the DEVMODE is too short"};
  // The two sizes are copied out with memcpy because the span promises no alignment.
  WORD size = 0, extra = 0;
  std::memcpy(&size, devmode.data() + offsetof(DEVMODEW, dmSize), sizeof size);
  std::memcpy(&extra, devmode.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  // A public area longer than DEVMODEW is accepted. Bytes past the two claimed sizes are accepted
  // too, but are left out of the copy.
  if (size < sizeof(DEVMODEW) || size_t(size) + extra > devmode.size())
    return Error{E_INVALIDARG, "print ticket host: the DEVMODE's sizes do not fit its bytes"};
  DevmodeParts parts;
  parts.public_size = size;
  // The first block whose size reaches exactly to the end of the area.
  const std::byte* area = devmode.data() + size;
  // Tries every byte offset, since the record need not be aligned. With a private area of 100
  // bytes, a record at offset 40 must start with the size 60. An area shorter than the 12-byte
  // header never enters the loop.
  for (size_t at = 0; at + kPrivateHeader <= extra; ++at) {
    if (load_le<uint32_t>(area + at) != extra - at) continue;
    parts.private_at = size + at;
    parts.private_size = extra - at;
    break;
  }
  // A record that was found has at least 12 bytes, so zero can only mean that none matched.
  if (parts.private_size == 0) return Error{E_INVALIDARG, "print ticket host: the DEVMODE holds no plug-in record"};
  parts.bytes.assign(devmode.begin(), devmode.begin() + size + extra);
  return parts;
}

std::u16string document_text(const xml::Document& doc) { return doc.xml(); }

// Copies by writing the document out as text and parsing it again, so changes made to the copy do
// not reach the original.
Result<xml::Document> copy_of(const xml::Document& doc) {
  xml::Document copy = xml::Document::create();
  if (auto s = copy.loadXML(document_text(doc)); !s) return s.error();
  return copy;
}

}  // namespace

struct PrintTicketHost::State {
  // Declared first, freed last: the provider's code lives in it.
  UniqueHModule library;
  ComPtr<IPrintOemPrintTicketProvider> provider;
  // A plain handle: destroying the state does not close it.
  HANDLE printer = nullptr;
  // The first namespace the provider names when it is bound to the printer. It is not empty once
  // open() has succeeded.
  std::u16string device_namespace;
};

// The special members are defined here because unique_ptr needs the complete State to destroy it.
// A host that has been moved from holds no state and must not be called.
PrintTicketHost::PrintTicketHost(std::unique_ptr<State> state) : s_(std::move(state)) {}
PrintTicketHost::PrintTicketHost(PrintTicketHost&&) noexcept = default;
PrintTicketHost& PrintTicketHost::operator=(PrintTicketHost&&) noexcept = default;
PrintTicketHost::~PrintTicketHost() = default;

const std::u16string& PrintTicketHost::device_namespace() const { return s_->device_namespace; }

// Loads the driver's configuration DLL, gets the provider from its class factory, checks for
// version 1 and binds the printer. An early return drops the state, which releases the provider
// before it unloads the library.
Result<PrintTicketHost> PrintTicketHost::open(HANDLE printer) {
  if (!printer) return Error::win32(ERROR_INVALID_HANDLE, "print ticket host: no printer");
  auto config = config_file(printer);
  if (!config) return config.error();
  auto state = std::make_unique<State>();
  state->printer = printer;
  state->library.reset(LoadLibraryW(config->c_str()));
  if (!state->library)
    return Error::win32(GetLastError(), "print ticket host: cannot load " + to_utf8(*config));
  // The class object comes straight from the DLL's own export, so the plug-in needs no COM
  // registration.
  auto get_class_object = GetProcAddressAs<GetClassObjectFn>(state->library.get(), "DllGetClassObject");
  if (!get_class_object)
    return Error{E_NOINTERFACE, "print ticket host: " + to_utf8(*config) + " has no DllGetClassObject"};
  // Declared after state, so an early return releases the factory while its library is still
  // loaded.
  ComPtr<IClassFactory> factory;
  HRESULT hr = get_class_object(CLSID_PlugInPTProvider, IID_IClassFactory, reinterpret_cast<void**>(factory.put()));
  if (FAILED(hr)) return Error{hr, "print ticket host: the plug-in has no class factory (" + hex(hr) + ")"};
  hr = factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider,
                               reinterpret_cast<void**>(state->provider.put()));
  // Success without an object counts as failure too, and is reported as E_NOINTERFACE.
  if (FAILED(hr) || !state->provider)
    return Error{FAILED(hr) ? hr : E_NOINTERFACE,
                 "print ticket host: the plug-in has no PrintTicket provider (" + hex(hr) + ")"};

  INT* versions = nullptr;
  INT count = 0;
  hr = state->provider->GetSupportedVersions(printer, &versions, &count);
  bool version_one = false;
  for (INT i = 0; SUCCEEDED(hr) && versions && i < count; ++i) version_one |= versions[i] == 1;
  // The provider allocates the array and the host frees it. This is done before the version check
  // so that no return leaks it; a null pointer is allowed here.
  CoTaskMemFree(versions);
  if (!version_one) return Error{E_NOTIMPL, "print ticket host: the provider does not speak version 1"};

  DWORD options = 0;
  BSTR* namespaces = nullptr;
  // The variable still holds the number of versions, so it is cleared before it counts namespaces.
  count = 0;
  hr = state->provider->BindPrinter(printer, 1, &options, &count, &namespaces);
  if (SUCCEEDED(hr) && namespaces && count > 0 && namespaces[0]) state->device_namespace = namespaces[0];
  // The strings and then their array are freed before the result is looked at, so a provider that
  // fails after filling them leaks nothing. The namespace kept above is already a copy.
  for (INT i = 0; namespaces && i < count; ++i) SysFreeString(namespaces[i]);
  CoTaskMemFree(namespaces);
  if (FAILED(hr)) return Error{hr, "print ticket host: the provider refused the printer (" + hex(hr) + ")"};
  if (state->device_namespace.empty())
    return Error{E_FAIL, "print ticket host: the provider named no device namespace"};
  return PrintTicketHost(std::move(state));
}

// Turns a DEVMODE into a ticket. The public features go in first, then the provider completes the
// same document. It works on the copied DEVMODE, so anything it writes there is dropped on return.
Result<xml::Document> PrintTicketHost::ticket(std::span<const std::byte> devmode) {
  auto parts = take_apart(devmode);
  if (!parts) return parts.error();
  xml::Document doc = base_print_schema_document(u"PrintTicket", s_->device_namespace);
  write_public_features(doc, parts->public_fields());
  const HRESULT hr = s_->provider->ConvertDevModeToPrintTicket(
      static_cast<ULONG>(parts->bytes.size()), parts->devmode(), static_cast<ULONG>(parts->private_size),
      parts->record(), &doc);
  if (FAILED(hr)) return Error{hr, "print ticket host: the provider refused the settings (" + hex(hr) + ")"};
  return doc;
}

// Merges a ticket into a DEVMODE and returns the new bytes; the given DEVMODE supplies whatever
// the ticket leaves open. The result is dmSize plus dmDriverExtra bytes long, which may be less
// than the input.
Result<std::vector<std::byte>> PrintTicketHost::settings(const xml::Document& ticket,
                                                         std::span<const std::byte> devmode) {
  const xml::Node root = ticket.documentElement();
  // The root is compared by namespace and local name, so a ticket may use a prefix other than psf.
  if (!root || root.namespaceURI() != ps::kFramework || root.baseName() != u"PrintTicket")
    return Error{E_INVALIDARG, "print ticket host: the document is no PrintTicket"};
  auto parts = take_apart(devmode);
  if (!parts) return parts.error();
  // The provider normalises the ticket it reads: the caller's stays as it is.
  auto copy = copy_of(ticket);
  if (!copy) return copy.error();
  const HRESULT hr = s_->provider->ConvertPrintTicketToDevMode(
      &*copy, static_cast<ULONG>(parts->bytes.size()), parts->devmode(), static_cast<ULONG>(parts->private_size),
      parts->record());
  if (FAILED(hr)) return Error{hr, "print ticket host: the provider refused the ticket (" + hex(hr) + ")"};
  // Read only after the provider has run, so that its changes to the public fields survive. The
  // standard features of the ticket it normalised are then laid over them and win where both set a
  // field.
  DEVMODEW dm = parts->public_fields();
  read_public_features(*copy, dm);
  parts->set_public_fields(dm);
  // A member is not moved implicitly on return; without the move the whole buffer would be copied.
  return std::move(parts->bytes);
}

Result<xml::Document> PrintTicketHost::capabilities(const xml::Document* ticket) {
  xml::Document caps = base_print_schema_document(u"PrintCapabilities", s_->device_namespace);
  // Lives outside the if block because the provider is handed its address further down. It stays
  // empty when the caller gives no ticket, and the provider then gets a null pointer.
  std::optional<xml::Document> copy;
  if (ticket) {
    auto c = copy_of(*ticket);
    if (!c) return c.error();
    copy = std::move(*c);
  }
  const HRESULT hr = s_->provider->CompletePrintCapabilities(copy ? &*copy : nullptr, &caps);
  if (FAILED(hr)) return Error{hr, "print ticket host: the provider gave no capabilities (" + hex(hr) + ")"};
  return caps;
}

xml::Document base_print_schema_document(std::u16string_view root, std::u16string_view device_namespace) {
  xml::Document doc = xml::Document::create();
  // The declared prefixes matter beyond the element names: the features written later carry psk:
  // and xsd: inside attribute values, and reading them back looks the prefixes up on the root.
  const std::u16string text = u"<psf:" + std::u16string(root) + u" xmlns:psf=\"" + std::u16string(ps::kFramework) +
                              u"\" xmlns:psk=\"" + std::u16string(ps::kKeywords) + u"\" xmlns:xsi=\"" +
                              std::u16string(ps::kSchemaInstance) + u"\" xmlns:xsd=\"" +
                              std::u16string(ps::kSchema) + u"\" xmlns:" + std::u16string(ps::kDevicePrefix) +
                              u"=\"" + to_utf16(xml::escape_attribute(to_utf8(device_namespace))) +
                              u"\" version=\"1\"/>";
  // Only the device namespace comes from outside, escaped above.
  (void)doc.loadXML(text);
  return doc;
}

}  // namespace platform
