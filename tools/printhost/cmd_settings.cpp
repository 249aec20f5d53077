// printhost settings show PRINTER [--defaults] and printhost device-caps
// PRINTER DC_NAME: the DEVMODE a user is given and the device capabilities,
// as a program asks the print system for them (DocumentPropertiesW and
// DeviceCapabilitiesW, which the driver's UI plug-in answers); --defaults
// shows the record uiproc's DEVMODE procedures reset to.
// printhost settings export|import|default PRINTER FILE: the settings file
// entry points of uiproc, called as a set-up tool calls them; settings
// personal|fix PRINTER FILE: its INI imports of a user's personal
// information and of the printer's fixed settings.
#include "commands.h"
#include "settings_show.h"

#include <common/tables/model_info.h>
#include <common/rules/oemdev_fields.h>
#include <common/records/oemdev_record.h>
#include <common/peers/uiproc_calls.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/codepage.h>
#include <platform/devmode.h>
#include <platform/loader.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <cstring>
#include <iomanip>
#include <sstream>
#include <iostream>
#include <memory>
#include <vector>

namespace printhost {
namespace {

// Shows a printer's settings, moves them to and from files and queries its capabilities. Some
// requests go through the print system with an opened printer; the others load uiproc from the
// driver directory and call its exports directly. Settings travel as a byte vector holding a
// DEVMODE with the driver's record behind it, and an empty vector means there are none to be had.
// Whatever the source, show_settings checks the bytes before it prints them. The functions outside
// the unnamed namespace can be used by other commands, as print does with user_devmode.
UniqueHModule load_uiproc() {
  auto dir = platform::driver_dir();
  if (!dir) return UniqueHModule();
  return UniqueHModule(LoadLibraryW(platform::os_path(*dir / "uiproc.so").c_str()));
}

// A DEVMODE of the public fields and a settings record, as uiproc resets it.
std::vector<std::byte> default_devmode(std::u16string_view printer_name) {
  // The library object has to live until the last call through it, as the function pointers lead
  // into the loaded module. A missing entry shows up as a null pointer and yields the empty
  // vector.
  const peers::uiproc::Library uiproc(load_uiproc());
  auto reset = uiproc->Prc_ResetDocDMode;
  if (!reset) return {};
  // One zeroed block holds the public structure and, straight after it, the settings record;
  // dmSize and dmDriverExtra below describe exactly this layout and must change with it.
  std::vector<std::byte> bytes(sizeof(DEVMODEW) + kOemDevSize);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(kOemDevSize);
  // A string_view need not end in a null, so the name is copied before c_str() goes to the driver.
  const std::u16string name(printer_name);
  auto* record = reinterpret_cast<OEMDEV*>(bytes.data() + sizeof(DEVMODEW));
  reset(dm, record, nullptr, name.c_str());
  return bytes;
}

// The name is kept beside the handle because DocumentPropertiesW is given both and
// DeviceCapabilitiesW goes by name alone.
struct OpenedPrinter {
  std::u16string name;
  UniquePrinter handle;
};

// On failure the message is already printed and *rc holds the exit status to return; on success
// *rc is left untouched.
std::optional<OpenedPrinter> open_printer(const std::string& utf8, int* rc) {
  OpenedPrinter p;
  if (!platform::utf8_to_utf16_strict(utf8, p.name)) {
    *rc = fail("the name is not UTF-8");
    return std::nullopt;
  }
  if (!OpenPrinterW(p.name.c_str(), p.handle.put(), nullptr)) {
    *rc = fail("no such printer");
    return std::nullopt;
  }
  return p;
}

// The qualified name is needed: inside the unnamed namespace this overload hides the two-argument
// function from a plain call.
std::vector<std::byte> user_devmode(const OpenedPrinter& p) { return printhost::user_devmode(p.handle.get(), p.name); }

// The public fields, one "field = value" line each, before the record's.
std::string public_lines(const DEVMODEW& dm) {
  std::ostringstream out;
  // The name fields are fixed arrays that may be filled to the last character with no null, so the
  // whole array is passed on with its length.
  const auto text = [](std::span<const char16_t> fixed) { return platform::to_utf8(platform::from_fixed(fixed)); };
  // dmFields is a set of bits and is printed as eight hex digits, so 3 reads 0x00000003. The
  // switch back to decimal right after it matters, since the base would otherwise stick for all
  // later fields.
  out << "dmDeviceName = " << text(dm.dmDeviceName) << "\n"
      << "dmSpecVersion = " << dm.dmSpecVersion << "\n"
      << "dmDriverVersion = " << dm.dmDriverVersion << "\n"
      << "dmSize = " << dm.dmSize << "\n"
      << "dmDriverExtra = " << dm.dmDriverExtra << "\n"
      << "dmFields = 0x" << std::hex << std::setw(8) << std::setfill('0') << dm.dmFields << std::dec << "\n"
      << "dmOrientation = " << dm.dmOrientation << "\n"
      << "dmPaperSize = " << dm.dmPaperSize << "\n"
      << "dmPaperLength = " << dm.dmPaperLength << "\n"
      << "dmPaperWidth = " << dm.dmPaperWidth << "\n"
      << "dmScale = " << dm.dmScale << "\n"
      << "dmCopies = " << dm.dmCopies << "\n"
      << "dmDefaultSource = " << dm.dmDefaultSource << "\n"
      << "dmPrintQuality = " << dm.dmPrintQuality << "\n"
      << "dmColor = " << dm.dmColor << "\n"
      << "dmDuplex = " << dm.dmDuplex << "\n"
      << "dmYResolution = " << dm.dmYResolution << "\n"
      << "dmTTOption = " << dm.dmTTOption << "\n"
      << "dmCollate = " << dm.dmCollate << "\n"
      << "dmFormName = " << text(dm.dmFormName) << "\n"
      << "dmNup = " << dm.dmNup << "\n"
      << "dmICMMethod = " << dm.dmICMMethod << "\n"
      << "dmICMIntent = " << dm.dmICMIntent << "\n"
      << "dmMediaType = " << dm.dmMediaType << "\n"
      << "dmDitherType = " << dm.dmDitherType << "\n";
  return out.str();
}

using Uiproc = peers::uiproc::Calls;

// The five settings exports share one type.
struct SettingVerb {
  const char* verb;
  // A pointer to a member of the call table, not to a function: the verb table can be a constant,
  // and the real address is looked up once the library is loaded.
  peers::uiproc::SPRINST_SettingExportFn Uiproc::*call;
};
constexpr SettingVerb kSettingVerbs[] = {{"export", &Uiproc::SPRINST_SettingExport},
                                         {"import", &Uiproc::SPRINST_SettingImport},
                                         {"default", &Uiproc::SPRINST_DefaultSetting},
                                         {"personal", &Uiproc::SPRINST_PersonalInfoImport},
                                         {"fix", &Uiproc::SPRINST_FixSetting}};

// Null means the word is none of the transfer verbs, as for "show"; run_settings then goes on to
// its own check.
const SettingVerb* setting_verb(const std::string& verb) {
  for (const SettingVerb& v : kSettingVerbs)
    if (verb == v.verb) return &v;
  return nullptr;
}

// settings VERB PRINTER FILE through uiproc's exports, which take ANSI
// names; a failure prints the code and its text and exits with it.
int run_setting_transfer(const SettingVerb& setting, const std::string& printer, const std::string& file) {
  const std::string verb = setting.verb;
  std::u16string wide_printer, wide_file;
  if (!platform::utf8_to_utf16_strict(printer, wide_printer) || !platform::utf8_to_utf16_strict(file, wide_file))
    return fail("the arguments are not UTF-8");
  // Shared by both conversions below, so one test afterwards covers the printer name and the file
  // name.
  BOOL lost = FALSE;
  const auto ansi = [&](const std::u16string& text) {
    BOOL used = FALSE;
    // The length -1 makes the count include the terminating null: "Lab" gives 4. A failed
    // conversion gives 0, and the buffer below still gets one byte, which leaves an empty string.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, &used);
    std::string out(static_cast<size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), size, nullptr, &used);
    // The conversion sets used when it had to put a substitute for a character. Such a name could
    // point at a different printer or file, so the command refuses it instead of calling the
    // driver.
    lost = lost || used;
    // Drops the terminating null that the conversion wrote into the string, so "Lab" goes from 4
    // back to 3 characters.
    out.resize(std::strlen(out.c_str()));
    return out;
  };
  const std::string ansi_printer = ansi(wide_printer), ansi_file = ansi(wide_file);
  if (lost) return fail("the printer name or file has characters the ANSI code page lacks");
  const peers::uiproc::Library uiproc(load_uiproc());
  // Reads the entry that the verb's member pointer selects from the loaded library's table. It is
  // null when the export is not there, which is tested before the call.
  auto call = uiproc.calls().*setting.call;
  // Fetched before the transfer and required as well, so that a failure code can be put into
  // words.
  auto message = uiproc->SPRINST_GetErrorMsg;
  if (!call || !message) return fail("the driver's uiproc.so cannot be loaded");
  const int code = call(ansi_printer.c_str(), ansi_file.c_str());
  if (code != 0) {
    // The driver's text is in a multibyte code page, so it goes through UTF-16 on its way to the
    // UTF-8 output.
    std::cerr << "printhost: settings " << verb << ": " << code << " "
              << platform::to_utf8(platform::mb_to_wide(message(code))) << "\n";
    return code;
  }
  return 0;
}

int run_settings(const Args& args) {
  // The transfer verbs are tried first and only with exactly three arguments. "show P X" has three
  // too, but matches no verb and falls through to the usage message.
  if (args.positional.size() == 3)
    if (const SettingVerb* verb = setting_verb(args.positional[0]))
      return run_setting_transfer(*verb, args.positional[1], args.positional[2]);
  if (args.positional.size() != 2 || args.positional[0] != "show")
    return fail("usage: settings show PRINTER [--defaults] | settings export|import|default|personal|fix PRINTER FILE");
  int rc = 0;
  auto p = open_printer(args.positional[1], &rc);
  if (!p) return rc;
  // The printer is opened even for --defaults, which uses only its name, so an unknown printer is
  // refused in both cases.
  std::vector<std::byte> devmode = args.flag("--defaults") ? default_devmode(p->name) : user_devmode(*p);
  if (devmode.empty()) return fail("the printer gives no settings");
  return show_settings(devmode);
}

// Describes how to read one capability's answer. item_bytes is the distance from one item to the
// next and has to match what DeviceCapabilitiesW writes, or the items after the first are read
// from the wrong place.
struct CapName {
  const char* name;
  WORD code;
  size_t item_bytes;  // bytes per answer item; 0: a single value
  enum Kind { kNumber, kWords, kDwords, kPoints, kNames, kPairs } kind;
};
// Names are fixed fields of UTF-16 units, two bytes each: 48 bytes hold 24 and 128 hold 64. An
// entry of kind kNumber has size 0, because the return value is itself the answer.
constexpr CapName kCaps[] = {
    {"DC_FIELDS", DC_FIELDS, 0, CapName::kNumber},
    {"DC_PAPERS", DC_PAPERS, 2, CapName::kWords},
    {"DC_PAPERSIZE", DC_PAPERSIZE, 8, CapName::kPoints},
    {"DC_MINEXTENT", DC_MINEXTENT, 0, CapName::kNumber},
    {"DC_MAXEXTENT", DC_MAXEXTENT, 0, CapName::kNumber},
    {"DC_BINS", DC_BINS, 2, CapName::kWords},
    {"DC_DUPLEX", DC_DUPLEX, 0, CapName::kNumber},
    {"DC_SIZE", DC_SIZE, 0, CapName::kNumber},
    {"DC_EXTRA", DC_EXTRA, 0, CapName::kNumber},
    {"DC_VERSION", DC_VERSION, 0, CapName::kNumber},
    {"DC_DRIVER", DC_DRIVER, 0, CapName::kNumber},
    {"DC_BINNAMES", DC_BINNAMES, 48, CapName::kNames},
    {"DC_ENUMRESOLUTIONS", DC_ENUMRESOLUTIONS, 8, CapName::kPairs},
    {"DC_TRUETYPE", DC_TRUETYPE, 0, CapName::kNumber},
    {"DC_PAPERNAMES", DC_PAPERNAMES, 128, CapName::kNames},
    {"DC_ORIENTATION", DC_ORIENTATION, 0, CapName::kNumber},
    {"DC_COPIES", DC_COPIES, 0, CapName::kNumber},
    {"DC_COLLATE", DC_COLLATE, 0, CapName::kNumber},
    {"DC_PRINTRATE", DC_PRINTRATE, 0, CapName::kNumber},
    {"DC_PRINTRATEUNIT", DC_PRINTRATEUNIT, 0, CapName::kNumber},
    {"DC_MEDIAREADY", DC_MEDIAREADY, 128, CapName::kNames},
    {"DC_STAPLE", DC_STAPLE, 0, CapName::kNumber},
    {"DC_PRINTRATEPPM", DC_PRINTRATEPPM, 0, CapName::kNumber},
    {"DC_COLORDEVICE", DC_COLORDEVICE, 0, CapName::kNumber},
    {"DC_MEDIATYPENAMES", DC_MEDIATYPENAMES, 128, CapName::kNames},
    {"DC_MEDIATYPES", DC_MEDIATYPES, 4, CapName::kDwords},
};

// Copies each item out with memcpy, because it arrives as raw bytes with no type of its own.
// kNumber has no items, and run_device_caps returns before it would get here with one.
void print_item(const CapName& cap, const std::byte* item) {
  switch (cap.kind) {
    case CapName::kWords: {
      WORD w;
      std::memcpy(&w, item, sizeof w);
      std::cout << w;
      break;
    }
    case CapName::kDwords: {
      DWORD d;
      std::memcpy(&d, item, sizeof d);
      std::cout << d;
      break;
    }
    case CapName::kPoints:
    case CapName::kPairs: {
      // Points and pairs have the same layout, two LONGs in a row: width and height of a paper, or
      // horizontal and vertical resolution.
      LONG xy[2];
      std::memcpy(xy, item, sizeof xy);
      std::cout << xy[0] << " " << xy[1];
      break;
    }
    case CapName::kNames: {
      // The element count is in characters, half the byte size; from_fixed then copes with a name
      // that fills its field and has no null.
      std::vector<char16_t> text(cap.item_bytes / 2);
      std::memcpy(text.data(), item, cap.item_bytes);
      std::cout << platform::to_utf8(platform::from_fixed(std::span<const char16_t>(text)));
      break;
    }
    case CapName::kNumber: break;
  }
  std::cout << "\n";
}

int run_device_caps(const Args& args) {
  if (args.positional.size() != 2) return fail("usage: device-caps PRINTER DC_NAME");
  const CapName* cap = nullptr;
  for (const CapName& c : kCaps)
    if (args.positional[1] == c.name) cap = &c;
  if (!cap) {
    std::string names;
    for (const CapName& c : kCaps) names += std::string(names.empty() ? "" : " ") + c.name;
    return fail("unknown capability " + args.positional[1] + "; one of: " + names);
  }
  int rc = 0;
  auto p = open_printer(args.positional[0], &rc);
  if (!p) return rc;
  // Without an output buffer the call returns the value itself or the number of items, depending
  // on the capability.
  const int count = DeviceCapabilitiesW(p->name.c_str(), nullptr, cap->code, nullptr, nullptr);
  std::cout << count << "\n";
  // A single value is complete once printed, and a count of 0 or a negative answer has no list to
  // follow. The exit status comes from the stream, so output that could not be written gives 1.
  if (cap->kind == CapName::kNumber || count <= 0) return std::cout ? 0 : 1;
  // DWORD-sized items keep the buffer aligned for the answers' records.
  std::vector<uint32_t> words((static_cast<size_t>(count) * cap->item_bytes + 3) / 4);
  // The buffer was rounded up to whole words: three items of 2 bytes need 6, and (6 + 3) / 4 = 2
  // words provide 8. The byte pointer lets the loop below step by item_bytes.
  auto* out = reinterpret_cast<std::byte*>(words.data());
  // The buffer was sized from the first answer, so a different count now means the list no longer
  // fits what was asked for and it is not printed.
  if (DeviceCapabilitiesW(p->name.c_str(), nullptr, cap->code, reinterpret_cast<LPWSTR>(out), nullptr) != count)
    return fail("the capability answers disagree");
  for (int i = 0; i < count; ++i) print_item(*cap, out + static_cast<size_t>(i) * cap->item_bytes);
  return std::cout ? 0 : 1;
}

}  // namespace

// The first call, with no buffer and mode 0, returns the size of the whole DEVMODE including the
// driver's private part; the second fills a buffer of that size. A failure of either gives the
// empty vector.
std::vector<std::byte> user_devmode(HANDLE printer, std::u16string_view printer_name) {
  const std::u16string name(printer_name);
  const LONG size = DocumentPropertiesW(nullptr, printer, name.c_str(), nullptr, nullptr, 0);
  // The cast keeps the comparison signed. A negative error result would otherwise turn into a huge
  // unsigned number and pass as a size.
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) return {};
  std::vector<std::byte> bytes(static_cast<size_t>(size));
  if (DocumentPropertiesW(nullptr, printer, name.c_str(), reinterpret_cast<DEVMODEW*>(bytes.data()), nullptr,
                          DM_OUT_BUFFER) != IDOK)
    return {};
  return bytes;
}

// The model of the root's driver, whose papers a record may name; null when
// its model data cannot be read.
std::unique_ptr<ModelInfo> driver_model() {
  // Each failure ends in null without a message, since show_settings passes a null model on to the
  // formatting and prints the settings regardless.
  auto dir = platform::driver_dir();
  if (!dir) return nullptr;
  auto reader = VPD_OpenFile(platform::os_path(*dir / "devproc.VPD"));
  if (!reader) return nullptr;
  return BuildModelInfo(*reader->get(), ModelInfoOptions{ModelInfoVariant::Peer, std::nullopt});
}

// Works on a copy of its own, so the caller's bytes are not touched, and the copy has to outlive
// the record pointer taken from it.
int show_settings(std::span<const std::byte> devmode) {
  std::vector<std::byte> copy(devmode.begin(), devmode.end());
  // The order matters: devmode_size reads the header, so the bytes must first be enough for one.
  // Then the size the header claims must fit the bytes present; a header that claims 100 bytes
  // more than were given is refused.
  if (copy.size() < sizeof(DEVMODEW) || platform::devmode_size(reinterpret_cast<DEVMODEW*>(copy.data())) > copy.size())
    return fail("the printer's settings are no DEVMODE");
  auto* dm = reinterpret_cast<DEVMODEW*>(copy.data());
  const OEMDEV* record = FindOEMDevPtr(dm);
  if (!record) return fail("the printer's settings hold no settings record of this driver");
  const auto model = driver_model();
  std::cout << public_lines(*dm) << format_oemdev_lines(*record, model.get());
  return std::cout ? 0 : 1;
}

// The option list is empty because --defaults takes no value and is read with args.flag.
PRINTHOST_COMMAND("settings", "show PRINTER [--defaults] | export|import|default|personal|fix PRINTER FILE",
                  "the settings record the user is given (--defaults: the driver's defaults) as field = value "
                  "lines; a settings file exported from, imported into or stored as the default data of the "
                  "printer through uiproc; an INI file of the user's personal information ([PersonalInfo]) or "
                  "of the printer's fixed settings ([FixSetting]) brought in (on failure: the code and its "
                  "text, exit status the code)",
                  {}, run_settings);
PRINTHOST_COMMAND("device-caps", "PRINTER DC_NAME", "a device capability of the printer: the count, then the list",
                  {}, run_device_caps);

}  // namespace printhost
